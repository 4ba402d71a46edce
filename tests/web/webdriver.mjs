// For an engine whose driver speaks only W3C WebDriver (WebKitGTK's WebKitWebDriver): the part of
// puppeteer's Browser and Page that the web suite uses, over selenium-webdriver. Input goes
// through WebDriver's actions, which the browser turns into real events; a page is a session of
// its own. What WebDriver cannot do (a script before the page's, headers, request and console
// events) is made up after load where it can be and said in engines.mjs where it cannot.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import net from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

import { PNG } from 'pngjs';
import { Builder, Button, By, Key, Origin } from 'selenium-webdriver';

const buttons = { left: Button.LEFT, middle: Button.MIDDLE, right: Button.RIGHT };
const keys = {
  Enter: Key.ENTER, Escape: Key.ESCAPE, Tab: Key.TAB, Shift: Key.SHIFT, Control: Key.CONTROL,
  Alt: Key.ALT, Backspace: Key.BACK_SPACE, Delete: Key.DELETE, ArrowLeft: Key.ARROW_LEFT,
  ArrowRight: Key.ARROW_RIGHT, ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, Home: Key.HOME,
  End: Key.END, F5: Key.F5, F6: Key.F6, F11: Key.F11,
};
const key = (name) => keys[name] ?? name;

function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The console and uncaught errors, kept in the page from when this runs: from the start of a page
// served with it in its head (driver.mjs, servePage), else once the page's own scripts have run.
export function listen() {
  if (window.driverConsole) return;
  window.driverConsole = [];
  for (const type of ['log', 'warn', 'error']) {
    const own = console[type].bind(console);
    console[type] = (...args) => {
      window.driverConsole.push({ type, text: args.join(' '), error: false });
      own(...args);
    };
  }
  window.addEventListener('error', (event) => {
    window.driverConsole.push({ type: 'error', text: event.message, error: true });
  });
  window.addEventListener('unhandledrejection', (event) => {
    window.driverConsole.push({ type: 'error', text: String(event.reason), error: true });
  });
}

class Mouse {
  constructor(page) {
    this.page = page;
    this.at = { x: 0, y: 0 };
  }

  async move(x, y, { steps = 1 } = {}) {
    const from = this.at;
    for (let i = 1; i <= steps; i += 1) {
      const to = { x: from.x + ((x - from.x) * i) / steps, y: from.y + ((y - from.y) * i) / steps };
      await this.page.act((a) => a.move({ x: Math.round(to.x), y: Math.round(to.y), origin: Origin.VIEWPORT }));
    }
    this.at = { x, y };
  }

  down({ button = 'left' } = {}) {
    return this.page.act((a) => a.press(buttons[button]));
  }

  up({ button = 'left' } = {}) {
    return this.page.act((a) => a.release(buttons[button]));
  }

  // Lets go of every button and key the session holds, as WebDriver's release of actions does.
  reset() {
    return this.page.driver.actions().clear();
  }
}

class Keyboard {
  constructor(page) {
    this.page = page;
  }

  down(name) {
    return this.page.act((a) => a.keyDown(key(name)));
  }

  up(name) {
    return this.page.act((a) => a.keyUp(key(name)));
  }

  press(name) {
    return this.page.act((a) => a.keyDown(key(name)).keyUp(key(name)));
  }
}

class Page {
  constructor(driver, engine) {
    this.driver = driver;
    this.engine = engine;
    this.listeners = { console: [], pageerror: [], request: [] };
    this.mouse = new Mouse(this);
    this.keyboard = new Keyboard(this);
    this.address = '';
  }

  on(type, listener) {
    this.listeners[type].push(listener);
  }

  async act(build) {
    await build(this.driver.actions({ async: true })).perform();
  }

  async setViewport({ width, height }) {
    // The window's own bars take some of its height: the page gets what is left.
    await this.driver.manage().window().setRect({ width, height });
  }

  // Run once the page's own scripts have: this engine runs none before them.
  async evaluateOnNewDocument(script) {
    this.scripts = [...(this.scripts ?? []), script];
  }

  async goto(url) {
    await this.driver.get(url);
    this.address = url;
    for (const [i, script] of [listen, ...(this.scripts ?? [])].entries()) {
      await this.runOnce(`driverScript${i}`, script);
    }
    return null;
  }

  // WebKitWebDriver (2.54, under load) may answer a script with "Could not parse script result",
  // whether the script ran or not: each script marks that it ran, so that asking again runs it
  // once at most.
  async runOnce(mark, script) {
    const once = `if (!window.${mark}) { window.${mark} = true; (${script})(); }`;
    for (let attempt = 1; ; attempt += 1) {
      try {
        return await this.driver.executeScript(once);
      } catch (error) {
        if (attempt === 3 || !/Could not parse script result/.test(error.message)) throw error;
      }
    }
  }

  // Runs the function in the page, and hands what the page's console and errors said since the
  // last look to the listeners: one script a look. WebKitWebDriver (2.54, under load) may answer a
  // script with "Could not parse script result" whether it ran or not: the page keeps each look's
  // outcome, as JSON, under the look's number until the next look, so that asking again reads it
  // rather than run the function twice.
  async evaluate(fn, ...args) {
    this.looks = (this.looks ?? 0) + 1;
    const script = `const looks = window.driverLooks = window.driverLooks || {};
      for (const done of Object.keys(looks)) if (+done < ${this.looks}) delete looks[done];
      if (!(${this.looks} in looks)) {
        looks[${this.looks}] = Promise.resolve((${fn}).apply(null, arguments))
          .then((result) => JSON.stringify([result ?? null, (window.driverConsole || []).splice(0)]));
      }
      return looks[${this.looks}];`;
    let outcome;
    for (let attempt = 1; ; attempt += 1) {
      try {
        outcome = await this.driver.executeScript(script, ...args);
        break;
      } catch (error) {
        if (attempt === 3 || !/Could not parse script result/.test(error.message)) throw error;
      }
    }
    const [result, said] = JSON.parse(outcome);
    for (const entry of said) {
      if (entry.error) {
        this.listeners.pageerror.forEach((l) => l({ message: entry.text }));
      } else {
        this.listeners.console.forEach((l) => l({ type: () => entry.type, text: () => entry.text }));
      }
    }
    return result;
  }

  $eval(selector, fn, ...args) {
    return this.evaluate(`(selector, ...rest) => (${fn})(document.querySelector(selector), ...rest)`,
      selector, ...args);
  }

  async waitForFunction(fn, { timeout = 30000 } = {}) {
    const deadline = Date.now() + timeout;
    while (!(await this.evaluate(fn))) {
      if (Date.now() > deadline) throw new Error(`waiting for ${fn} timed out`);
      await sleep(50);
    }
  }

  // Until the page is another than the one last gone to: the navigation may well be over before
  // a first look.
  async waitForNavigation({ timeout = 30000 } = {}) {
    const from = this.address;
    const deadline = Date.now() + timeout;
    for (;;) {
      const now = await this.driver.getCurrentUrl();
      if (now !== from) {
        this.address = now;
        return;
      }
      if (Date.now() > deadline) throw new Error('no navigation');
      await sleep(50);
    }
  }

  url() {
    return this.address;
  }

  title() {
    return this.driver.getTitle();
  }

  focus(selector) {
    return this.$eval(selector, (element) => element.focus());
  }

  // WebKitWebDriver (2.54, under load) may refuse a click on a control the page has just made or
  // shown, and not yet laid out, as not interactable: it is asked again, the control brought into
  // the middle of the view first, until it is laid out. A refused click may have been made all the
  // same (a fold was seen closed again: page.test.mjs presses a fold until it is as asked). Where
  // the control never is laid out, the error says where it and the view were.
  async click(selector) {
    const deadline = Date.now() + 20000;
    for (;;) {
      try {
        await (await this.driver.findElement(By.css(selector))).click();
        return;
      } catch (error) {
        if (error.name !== 'ElementNotInteractableError') throw error;
        const where = await this.$eval(selector, (element) => {
          const box = element.getBoundingClientRect();
          const seen = { box: [box.x, box.y, box.width, box.height].map(Math.round),
            view: [innerWidth, innerHeight, scrollX, scrollY],
            hidden: element.checkVisibility ? !element.checkVisibility() : null };
          element.scrollIntoView({ block: 'center' });
          return seen;
        });
        if (Date.now() > deadline) {
          error.message += ` (${selector}: ${JSON.stringify(where)})`;
          throw error;
        }
        await sleep(100);
      }
    }
  }

  // The viewport's picture, cut to the clip: element screenshots of a canvas come out black.
  async screenshot({ clip }) {
    const whole = PNG.sync.read(Buffer.from(await this.driver.takeScreenshot(), 'base64'));
    const cut = new PNG({ width: Math.round(clip.width), height: Math.round(clip.height) });
    PNG.bitblt(whole, cut, Math.round(clip.x), Math.round(clip.y), cut.width, cut.height, 0, 0);
    return PNG.sync.write(cut);
  }

  async close() {
    await this.driver.quit();
  }
}

// The session's commands sent one after another: WebKitWebDriver (2.54) given a second while a
// click waits for the page it opens (a look at the address, say) can leave both waiting for ever.
function oneAtATime(driver) {
  const execute = driver.execute.bind(driver);
  let last = Promise.resolve();
  driver.execute = (command) => {
    const result = last.then(() => execute(command));
    last = result.catch(() => {});
    return result;
  };
  return driver;
}

// The driver's server and, through it, one browser session a page.
export async function launchWebDriver(engine, options, display) {
  const port = await freePort();
  const server = spawn(options.driver, [`--port=${port}`, '--host=127.0.0.1'],
    { env: { ...process.env, ...options.env, DISPLAY: display }, stdio: 'ignore' });
  const url = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 20000;
  for (;;) {
    try {
      if ((await fetch(`${url}/status`)).ok) break;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) throw new Error(`${options.driver} did not start`);
    await sleep(100);
  }
  return {
    // The driver waits for ever on a browser that did not start: a session that is not there
    // within a minute is an error, not a suite that never ends.
    async newPage() {
      const session = new Builder().usingServer(url).withCapabilities(options.capabilities).build();
      session.catch(() => {}); // a failure after the minute, when no one waits for it any more
      let timer;
      const late = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`${options.driver} started no browser`)), 60000);
      });
      try {
        return new Page(oneAtATime(await Promise.race([session, late])), engine);
      } finally {
        clearTimeout(timer);
      }
    },
    async close() {
      server.kill();
      await once(server, 'exit');
    },
  };
}

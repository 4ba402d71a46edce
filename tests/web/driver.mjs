// The web suite's driver: a browser of `engines.mjs` opens the built page from a loopback server
// and drives it as a user does, with real pointer, touch and key input through the browser's
// automation protocol. Pictures are what the page shows, read back from screenshots of the canvas.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

import { serve } from '../../scripts/web-server.mjs';
import { startXvfb } from './engines.mjs';
import { launchWebDriver, listen } from './webdriver.mjs';

export const site = process.env.WEB_SITE;
export const referenceDir = process.env.WEB_REFERENCE;

// A locale of the language (such as fr-FR), compiled from the system's sources into a folder of
// the suite's, for an engine that takes its reader's language from its locale: LANG and LOCPATH
// for the browser's environment.
const locales = new Map();
export function compiledLocale(language) {
  const name = `${language.replace('-', '_')}.UTF-8`;
  if (!locales.has(name)) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'web-locale-'));
    process.once('exit', () => fs.rmSync(dir, { recursive: true, force: true }));
    execFileSync('localedef', ['-i', name.split('.')[0], '-f', 'UTF-8', path.join(dir, name)]);
    locales.set(name, dir);
  }
  return { LANG: name, LOCPATH: locales.get(name) };
}

// The engine's browser, on an X server of its own where it needs one, for a reader of these
// languages, the first preferred, or for a program page of the layer's (engines.mjs).
export async function launch(engine, { webgl = true, languages = ['en-US', 'en'], program = false } = {}) {
  const locale = engine.languagesFromLocale ? compiledLocale(languages[0]) : null;
  const x = engine.needsX ? await startXvfb() : null;
  try {
    const options = engine.launch({ webgl, display: x?.display, languages, locale, program });
    const browser = engine.webDriver
      ? await launchWebDriver(engine, options, x?.display)
      : await puppeteer.launch(options);
    const close = browser.close.bind(browser);
    browser.close = async () => {
      await close();
      await x?.close();
    };
    return browser;
  } catch (error) {
    await x?.close();
    throw error;
  }
}

// The built page served as a host serves it, for the engine. Where the driver runs no script
// before the page's own, each page served starts with the suite's console listener, a script of
// the same origin as the page's (so its policy lets it run), so that what the page says as it
// loads is heard too.
// A copy of the page's folder, without its compressed copies, in a new temporary folder named
// from `prefix`: for a case that changes or adds to it. The case removes it.
export function copySite(dir, prefix) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  for (const name of fs.readdirSync(dir)) {
    if (!/\.(gz|br)$/.test(name)) fs.copyFileSync(path.join(dir, name), path.join(copy, name));
  }
  return copy;
}

export async function servePage(dir, engine) {
  if (engine.seesLoad) return serve(dir);
  const copy = copySite(dir, 'listened-site-');
  fs.writeFileSync(path.join(copy, 'driver-listen.js'), `(${listen})();\n`);
  for (const name of fs.readdirSync(copy).filter((n) => n.endsWith('.html'))) {
    const page = path.join(copy, name);
    fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('<head>', '<head>\n<script src="driver-listen.js"></script>'));
  }
  const server = await serve(copy);
  const close = server.close.bind(server);
  server.close = async () => {
    await close();
    fs.rmSync(copy, { recursive: true, force: true });
  };
  return server;
}

// Counts the animation frames and timers the page asks for and keeps the browser's own for the
// driver's waits; records what the policy refuses and where presses land. Runs before any of the
// page's scripts.
function instrument() {
  const ownFrame = window.requestAnimationFrame.bind(window);
  window.driverFrame = ownFrame;
  window.framesAsked = 0;
  window.requestAnimationFrame = (callback) => {
    window.framesAsked += 1;
    return ownFrame(callback);
  };
  window.timersAsked = 0;
  for (const name of ['setTimeout', 'setInterval']) {
    const own = window[name].bind(window);
    window[name] = (...args) => {
      window.timersAsked += 1;
      return own(...args);
    };
  }
  // The frames asked for once the program has ended.
  new MutationObserver(() => {
    if (document.body?.classList.contains('ended') && window.framesAtEnd === undefined) {
      window.framesAtEnd = window.framesAsked;
    }
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['class'] });
  window.addEventListener('pointerdown', (event) => {
    window.lastPointer = event.pointerId;
    window.lastPress = { x: event.clientX, y: event.clientY };
  }, true);
  window.addEventListener('pointermove', (event) => {
    window.lastMove = { x: event.clientX, y: event.clientY };
  }, true);
  window.addEventListener('pointerup', (event) => {
    window.lastRelease = { x: event.clientX, y: event.clientY };
  }, true);
  // Which keys the page let the browser have, as a listener after the page's own sees them.
  window.keysCancelled = {};
  window.addEventListener('keydown', (event) => { window.keysCancelled[event.key] = event.defaultPrevented; });
  window.refused = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    window.refused.push(`${event.violatedDirective} ${event.blockedURI}`);
  });
  // Whether the page cancelled a menu, as a listener after the page's own sees it.
  window.menus = [];
  window.addEventListener('contextmenu', (event) => window.menus.push(event.defaultPrevented));
  // When the page first drew: what it fetched before then held its first frame up.
  // An engine with WebGL turned off may have no WebGL at all.
  const drawElements = window.WebGLRenderingContext?.prototype.drawElements;
  if (drawElements) {
    WebGLRenderingContext.prototype.drawElements = function drawn(...args) {
      window.firstDrawAt ??= performance.now();
      return drawElements.apply(this, args);
    };
  }
}
// The policy the page's documentation promises that it runs under, as it states it.
export function promisedPolicy() {
  const readme = fs.readFileSync(new URL('../../docs/web.md', import.meta.url), 'utf8').replace(/\s+/g, ' ');
  const promised = readme.match(/Content-Security-Policy a careful host may send, `([^`]+)`/);
  if (!promised) throw new Error('docs/web.md states no policy');
  return promised[1];
}

export function readPng(path) {
  return PNG.sync.read(fs.readFileSync(path));
}

export function reference(name) {
  return readPng(`${referenceDir}/${name}.png`);
}

// Per channel, the mean difference (in steps of 255), and the share of pixels that differ by
// more than a few steps in any channel; without the last `aside` rows where they are not the
// picture's.
export function difference(a, b, aside = 0) {
  if (a.width !== b.width || a.height !== b.height) {
    return { size: `${a.width}x${a.height} against ${b.width}x${b.height}`, mean: [255, 255, 255], share: 1 };
  }
  const mean = [0, 0, 0];
  let differing = 0;
  const pixels = a.width * (a.height - aside);
  for (let i = 0; i < pixels; i += 1) {
    let most = 0;
    for (let c = 0; c < 3; c += 1) {
      const d = Math.abs(a.data[4 * i + c] - b.data[4 * i + c]);
      mean[c] += d / pixels;
      most = Math.max(most, d);
    }
    differing += most > 3 ? 1 : 0;
  }
  return { mean, share: differing / pixels };
}

// The same picture as far as the engine draws it as the native program does (engines.mjs,
// pictures): no more than a share of the pixels off by more than a few steps (edges the two
// rasterisers cut differently) and each channel's mean difference within a bound. A picture
// averaged down from a screen's own pixels has the edges blurred over a few percent of its pixels
// more (up to 6.8% seen); a pose 30 degrees off differs over a quarter of them. WEB_PICTURES_SEEN
// names a file to add the figures of each picture found alike to, for measuring them.
export function alike(a, b, engine) {
  const allowed = a.averaged ? engine.pictures.averaged : engine.pictures;
  const d = difference(a, b, engine.pictures.lastRowsAside);
  const same = d.share <= allowed.share && d.mean.every((m) => m <= allowed.mean);
  if (process.env.WEB_PICTURES_SEEN && same) {
    fs.appendFileSync(process.env.WEB_PICTURES_SEEN, `${JSON.stringify({ engine: engine.key,
      share: d.share, mean: Math.max(...d.mean), averaged: !!a.averaged, size: `${a.width}x${a.height}` })}\n`);
  }
  return same;
}

export function describe(a, b, engine) {
  const d = difference(a, b, engine?.pictures.lastRowsAside);
  return d.size ?? `mean difference ${d.mean.map((m) => m.toFixed(2)).join('/')}, ` +
    `${(100 * d.share).toFixed(2)}% of pixels differ`;
}

// The model drawn flat: every pixel the background or the flat model colour.
export function allFlat(shot) {
  const background = [204, 204, 204];
  const flat = [128, 51, 153];
  const near = (i, c) => c.every((v, k) => Math.abs(shot.data[i + k] - v) <= 3);
  for (let i = 0; i < shot.width * shot.height * 4; i += 4) {
    if (!near(i, background) && !near(i, flat)) {
      return false;
    }
  }
  return true;
}

// A picture taken at `scale` device pixels a CSS pixel, at one pixel a CSS pixel: each the mean
// of the device pixels it covers.
function toCssPixels(png, scale) {
  if (scale === 1) return png;
  const out = new PNG({ width: Math.round(png.width / scale), height: Math.round(png.height / scale) });
  for (let y = 0; y < out.height; y += 1) {
    for (let x = 0; x < out.width; x += 1) {
      for (let c = 0; c < 4; c += 1) {
        let sum = 0;
        for (let dy = 0; dy < scale; dy += 1) {
          for (let dx = 0; dx < scale; dx += 1) {
            sum += png.data[4 * ((y * scale + dy) * png.width + x * scale + dx) + c];
          }
        }
        out.data[4 * (y * out.width + x) + c] = Math.round(sum / (scale * scale));
      }
    }
  }
  return out;
}

// One page of the viewer, opened fresh, with what its console and requests said.
// CSS pixels an arrow key on the window's grip resizes it by.
const gripStep = 10;

export class Viewer {
  static async open(engine, browser, url, { scale = 1, touch = false, width = 900, height = 700 } = {}) {
    const page = await browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: scale, hasTouch: touch });
    const viewer = new Viewer(engine, page, scale);
    Viewer.opened.add(viewer);
    await page.evaluateOnNewDocument(instrument);
    viewer.response = await page.goto(url);
    viewer.origin = await viewer.canvasBox();
    return viewer;
  }

  constructor(engine, page, scale) {
    this.engine = engine;
    this.page = page;
    this.scale = scale;
    this.messages = [];
    this.requests = [];
    this.errors = [];
    page.on('console', (message) => this.messages.push({ type: message.type(), text: message.text() }));
    page.on('pageerror', (error) => {
      if (!engine.ownErrors?.test(error.message)) this.errors.push(error.message);
    });
    page.on('request', (request) => this.requests.push(request.url()));
  }

  async canvasBox() {
    return this.box('#viewer');
  }

  // Where an element is on the page, in CSS pixels.
  box(selector) {
    return this.page.$eval(selector, (element) => {
      const r = element.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
  }

  // The canvas pixel under the point where the last press, move or release landed (`lastPress`,
  // `lastMove`, `lastRelease`), as GLUT gives it: "x, y" from the canvas's top left.
  pixelOf(which) {
    return this.page.evaluate((name) => {
      const canvas = document.getElementById('viewer');
      const r = canvas.getBoundingClientRect();
      const at = window[name];
      return `${Math.floor((at.x - r.left) * canvas.width / r.width)}, ${Math.floor((at.y - r.top) * canvas.height / r.height)}`;
    }, which);
  }

  canvasSize() {
    return this.page.$eval('#viewer', (canvas) => [canvas.width, canvas.height]);
  }

  // What the canvas shows (or another element, by its selector), at one pixel per CSS pixel.
  // Taken of the page as it is laid out: a screenshot beyond the viewport lays the page out again
  // at another size for a moment, which the program sees as its window resized (to no width, in
  // Chromium).
  async picture(selector = '#viewer') {
    const box = await this.box(selector);
    const scale = this.engine.screenshotsAtCssPixels ? { scale: 1 / this.scale } : {};
    const png = await this.page.screenshot({
      clip: { x: box.x, y: box.y, width: box.width, height: box.height, ...scale },
      captureBeyondViewport: false,
    });
    const shot = PNG.sync.read(Buffer.from(png));
    const factor = Math.round(shot.width / box.width);
    const css = toCssPixels(shot, factor);
    css.averaged = factor > 1;
    return css;
  }

  // Two of the browser's own frames: a frame the program asked for is then drawn and shown.
  async settle() {
    await this.page.evaluate(() => new Promise((done) => driverFrame(() => driverFrame(done))));
  }

  // Pictures until `wanted` holds of one, or the timeout passes; the last either way.
  async waitForPicture(wanted, timeout = 5000) {
    const deadline = Date.now() + timeout;
    for (;;) {
      await this.settle();
      const shot = await this.picture();
      if (wanted(shot) || Date.now() > deadline) {
        return shot;
      }
      await sleep(20);
    }
  }

  // The page's controls, fetched once its first frame is shown, have come: the grip takes the
  // focus.
  controlsCome() {
    return this.page.waitForFunction(() => document.getElementById('grip').tabIndex === 0, { timeout: 10000 });
  }

  // The calls panel, fetched on its first opening, has come.
  callsCome() {
    return this.page.waitForFunction(() => document.getElementById('call-log') !== null, { timeout: 10000 });
  }

  // The key pressed `times` times on the canvas in one task, a burst the browser hands over
  // before its next frame.
  keysInOneTask(key, times) {
    return this.page.evaluate((name, count) => {
      const canvas = document.getElementById('viewer');
      for (let i = 0; i < count; i += 1) {
        canvas.dispatchEvent(new KeyboardEvent('keydown', { key: name, code: name, bubbles: true, cancelable: true }));
      }
    }, key, times);
  }

  framesAsked() {
    return this.page.evaluate(() => window.framesAsked);
  }

  timersAsked() {
    return this.page.evaluate(() => window.timersAsked);
  }

  pane() {
    return this.page.$eval('#console', (pane) => pane.textContent);
  }

  status() {
    return this.page.$eval('#status', (status) => status.textContent);
  }

  // Whether a user sees the element: laid out, on the page's first screen, and the topmost
  // thing at its middle, so neither clipped away, hidden nor covered.
  seen(selector) {
    return this.page.$eval(selector, (element) => {
      const r = element.getBoundingClientRect();
      const style = getComputedStyle(element);
      if (r.width < 1 || r.height < 1 || style.visibility !== 'visible' || Number(style.opacity) === 0 ||
          r.bottom > innerHeight || r.right > innerWidth || r.top < 0 || r.left < 0) {
        return false;
      }
      const top = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
      return top === element || element.contains(top);
    });
  }

  // The canvas's role, name and value for assistive technology. The DevTools protocol's tree
  // leaves a slider's value text empty, which the engine's own tree for screen readers has (the
  // screen reader's case hears it): the value is read from its attribute.
  async canvasAccessibility() {
    const value = await this.page.$eval('#viewer', (canvas) => canvas.getAttribute('aria-valuetext'));
    if (this.engine.accessibilityTree) {
      const canvas = await this.page.$('#viewer');
      const node = await this.page.accessibility.snapshot({ root: canvas, interestingOnly: false });
      return { role: node?.role, name: node?.name, value };
    }
    return this.page.$eval('#viewer', (canvas) => ({
      role: canvas.getAttribute('role'), name: canvas.getAttribute('aria-label'), value: canvas.getAttribute('aria-valuetext'),
    }));
  }

  focused() {
    return this.page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);
  }

  // Mouse input at canvas pixels from its top left (where it was, once it is gone), as real
  // input events.
  move(x, y) {
    return this.page.mouse.move(this.origin.x + x, this.origin.y + y);
  }

  async press(x, y, button = 'left') {
    await this.move(x, y);
    await this.page.mouse.down({ button });
  }

  async release(x, y, button = 'left') {
    await this.move(x, y);
    await this.page.mouse.up({ button });
  }

  // From (x0, y0) to (x1, y1) in steps of at most `step` pixels, the button held.
  async moveInSteps(x0, y0, x1, y1, step = 3) {
    for (const [x, y] of steps(x0, y0, x1, y1, step)) {
      await this.move(x, y);
    }
  }

  async drag(x0, y0, x1, y1, button = 'left') {
    await this.press(x0, y0, button);
    await this.moveInSteps(x0, y0, x1, y1);
    await this.release(x1, y1, button);
  }

  // A finger on the touch screen from (x0, y0) to (x1, y1), in canvas pixels; returns the touch
  // still down when `lift` is false.
  async touchDrag(x0, y0, x1, y1, { lift = true } = {}) {
    const finger = await this.page.touchscreen.touchStart(this.origin.x + x0, this.origin.y + y0);
    for (const [x, y] of steps(x0, y0, x1, y1, 3)) {
      await finger.move(this.origin.x + x, this.origin.y + y);
    }
    if (lift) {
      await finger.end();
    }
    return finger;
  }

  // A finger from (x0, y0) to (x1, y1) whose touch the browser then takes for a gesture of its
  // own and cancels (engines.mjs: cancelsTouch).
  async touchDragCancelled(x0, y0, x1, y1) {
    const cdp = await this.page.createCDPSession();
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map(([x, y]) => ({ x: this.origin.x + x, y: this.origin.y + y })),
    });
    await touch('touchStart', [[x0, y0]]);
    for (const point of steps(x0, y0, x1, y1, 3)) {
      await touch('touchMove', [point]);
    }
    await touch('touchCancel', []);
    await cdp.detach();
  }

  key(name) {
    return this.page.keyboard.press(name);
  }

  // The window resized by the grip at its corner, with the mouse, as a user resizes it.
  async resizeBy(dx, dy) {
    const grip = await this.box('#grip');
    const at = { x: grip.x + grip.width / 2, y: grip.y + grip.height / 2 };
    await this.page.mouse.move(at.x, at.y);
    await this.page.mouse.down();
    await this.page.mouse.move(at.x + dx, at.y + dy, { steps: 10 });
    await this.settle();
    await this.page.mouse.up();
  }

  // The window resized by its grip's arrow keys, as a keyboard user resizes it: a press a step.
  async resizeByKeys(dx, dy) {
    await this.page.focus('#grip');
    for (const [d, less, more] of [[dx, 'ArrowLeft', 'ArrowRight'], [dy, 'ArrowUp', 'ArrowDown']]) {
      for (let i = 0; i < Math.abs(d) / gripStep; i += 1) await this.key(d < 0 ? less : more);
    }
    await this.settle();
  }

  // The whole of what the page shows, as a PNG file for a person to look at.
  async screenshotTo(file) {
    const { width, height } = await this.page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
    fs.writeFileSync(file, await this.page.screenshot({
      clip: { x: 0, y: 0, width, height }, captureBeyondViewport: false,
    }));
  }

  // With a last look first: a driver that hears the console only when it looks hears the rest.
  async close() {
    Viewer.opened.delete(this);
    await this.page.evaluate(() => 0).catch(() => {});
    await this.page.close();
  }

  // The pages a case left open, as one that failed does.
  static opened = new Set();

  static closeAll() {
    return Promise.all([...Viewer.opened].map((viewer) => viewer.close()));
  }
}

// The points of a straight move, at most `step` pixels apart on each axis, the start left out.
function steps(x0, y0, x1, y1, step) {
  const points = [];
  let x = x0;
  let y = y0;
  const towards = (from, to) => (to > from ? Math.min(to, from + step) : Math.max(to, from - step));
  while (x !== x1 || y !== y1) {
    x = towards(x, x1);
    y = towards(y, y1);
    points.push([x, y]);
  }
  return points;
}

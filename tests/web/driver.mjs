// The web suite's driver: Debian's Chromium, headless, drawing WebGL through SwiftShader, opens
// the built page from a loopback server and drives it as a user does, with input through the
// DevTools protocol. Pictures are what the page shows, read back as screenshots of the canvas.
import fs from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';

import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

export const site = process.env.WEB_SITE;
export const referenceDir = process.env.WEB_REFERENCE;
const chromium = process.env.CHROMIUM ?? '/usr/bin/chromium';

// Without the background-networking flags, Chromium keeps trying hosts a closed network refuses.
export function launch({ webgl = true } = {}) {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: [
      '--no-sandbox', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...(webgl ? [] : ['--disable-webgl']),
    ],
  });
}

// Counts the animation frames the page asks for and keeps the browser's own for the driver's
// waits; records what the policy refuses. Runs before any of the page's scripts.
function instrument() {
  const ownFrame = window.requestAnimationFrame.bind(window);
  window.driverFrame = ownFrame;
  window.framesAsked = 0;
  window.requestAnimationFrame = (callback) => {
    window.framesAsked += 1;
    return ownFrame(callback);
  };
  window.refused = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    window.refused.push(`${event.violatedDirective} ${event.blockedURI}`);
  });
}

export function readPng(path) {
  return PNG.sync.read(fs.readFileSync(path));
}

export function reference(name) {
  return readPng(`${referenceDir}/${name}.png`);
}

// Per channel, the mean difference (in steps of 255), and the share of pixels that differ by
// more than a few steps in any channel.
export function difference(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    return { size: `${a.width}x${a.height} against ${b.width}x${b.height}`, mean: [255, 255, 255], share: 1 };
  }
  const mean = [0, 0, 0];
  let differing = 0;
  const pixels = a.width * a.height;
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

// The same picture within 1%: each channel's mean difference within 1% of full scale, and no more
// than 1% of the pixels off by more than a few steps (edges the two rasterisers cut differently).
export function alike(a, b) {
  const d = difference(a, b);
  return d.share <= 0.01 && d.mean.every((m) => m <= 2.55);
}

export function describe(a, b) {
  const d = difference(a, b);
  return d.size ?? `mean difference ${d.mean.map((m) => m.toFixed(2)).join('/')}, ` +
    `${(100 * d.share).toFixed(2)}% of pixels differ`;
}

// The corner of the canvas that the box's resize grip is drawn over, in pixels.
const grip = 16;

// The model drawn flat: every pixel the background or the flat model colour, but under the grip.
export function allFlat(shot) {
  const background = [204, 204, 204];
  const flat = [128, 51, 153];
  const near = (i, c) => c.every((v, k) => Math.abs(shot.data[i + k] - v) <= 3);
  for (let y = 0; y < shot.height; y += 1) {
    for (let x = 0; x < shot.width; x += 1) {
      const i = 4 * (y * shot.width + x);
      const underGrip = x >= shot.width - grip && y >= shot.height - grip;
      if (!underGrip && !near(i, background) && !near(i, flat)) {
        return false;
      }
    }
  }
  return true;
}

// One page of the viewer, opened fresh, with what its console and requests said.
export class Viewer {
  static async open(browser, url, { scale = 1 } = {}) {
    const page = await browser.newPage();
    await page.setViewport({ width: 900, height: 700, deviceScaleFactor: scale });
    const viewer = new Viewer(page);
    await page.evaluateOnNewDocument(instrument);
    viewer.response = await page.goto(url);
    viewer.origin = await viewer.canvasBox();
    return viewer;
  }

  constructor(page) {
    this.page = page;
    this.messages = [];
    this.requests = [];
    this.errors = [];
    page.on('console', (message) => this.messages.push({ type: message.type(), text: message.text() }));
    page.on('pageerror', (error) => this.errors.push(error.message));
    page.on('request', (request) => this.requests.push(request.url()));
  }

  async client() {
    this.cdp ??= await this.page.createCDPSession();
    return this.cdp;
  }

  async canvasBox() {
    return (await this.page.$('#viewer')).boundingBox();
  }

  // What the canvas shows, at one pixel per CSS pixel.
  async picture() {
    const box = await this.canvasBox();
    const scale = 1 / this.page.viewport().deviceScaleFactor;
    const png = await this.page.screenshot({
      clip: { x: box.x, y: box.y, width: box.width, height: box.height, scale },
    });
    return PNG.sync.read(Buffer.from(png));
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

  framesAsked() {
    return this.page.evaluate(() => window.framesAsked);
  }

  pane() {
    return this.page.$eval('#console', (pane) => pane.textContent);
  }

  status() {
    return this.page.$eval('#status', (status) => status.textContent);
  }

  // Mouse input at canvas pixels from its top left (where it was, once it is gone), as real
  // input events.
  async mouse(type, x, y, button = 'none', buttons = 0) {
    await (await this.client()).send('Input.dispatchMouseEvent', {
      type, x: this.origin.x + x, y: this.origin.y + y, button, buttons,
      clickCount: type === 'mouseMoved' ? 0 : 1,
    });
  }

  press(x, y, button = 'left') {
    return this.mouse('mousePressed', x, y, button, button === 'left' ? 1 : 2);
  }

  release(x, y, button = 'left') {
    return this.mouse('mouseReleased', x, y, button, 0);
  }

  // From (x0, y0) to (x1, y1) in steps of at most `step` pixels, the button held.
  async moveInSteps(x0, y0, x1, y1, button = 'left', step = 3) {
    let x = x0;
    let y = y0;
    const towards = (from, to) => (to > from ? Math.min(to, from + step) : Math.max(to, from - step));
    while (x !== x1 || y !== y1) {
      x = towards(x, x1);
      y = towards(y, y1);
      await this.mouse('mouseMoved', x, y, button, button === 'left' ? 1 : 2);
    }
  }

  async drag(x0, y0, x1, y1, button = 'left') {
    await this.press(x0, y0, button);
    await this.moveInSteps(x0, y0, x1, y1, button);
    await this.release(x1, y1, button);
  }

  key(name) {
    return this.page.keyboard.press(name);
  }

  close() {
    return this.page.close();
  }
}

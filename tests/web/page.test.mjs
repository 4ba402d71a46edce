// End to end in a real browser: the built page served from 127.0.0.1 with the strict policy a
// careful host sends, opened in Debian's Chromium and driven with real mouse and key events.
// Pictures are compared with the native viewer's frames after the same input (WEB_REFERENCE,
// drawn under Xvfb from the same tree). Run by scripts/web.sh test.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { policy, serve } from '../../scripts/web-server.mjs';
import { Viewer, alike, allFlat, describe, launch, reference, site } from './driver.mjs';

const errorLine = 'Attention, erreur OpenGL 1280';
let server;
let browser;

before(async () => {
  assert.ok(site, 'WEB_SITE names the built page (dist/web)');
  server = await serve(site);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A fresh page whose first frame has been drawn as the native viewer draws it.
async function started(options) {
  const viewer = await Viewer.open(browser, server.url, options);
  const first = reference('first');
  viewer.first = await viewer.waitForPicture((shot) => alike(shot, first), 20000);
  assert.ok(alike(viewer.first, first), `first frame: ${describe(viewer.first, first)}`);
  return viewer;
}

async function expectPicture(viewer, wanted, what) {
  const shot = await viewer.waitForPicture((s) => alike(s, wanted));
  assert.ok(alike(shot, wanted), `${what}: ${describe(shot, wanted)}`);
  return shot;
}

// Enter twice, the model seen flat between: every input sent before has then been handled.
async function roundTripThroughEnter(viewer) {
  await viewer.key('Enter');
  const shot = await viewer.waitForPicture(allFlat);
  assert.ok(allFlat(shot), 'Enter did not draw the model flat');
  await viewer.key('Enter');
}

test('the first frame is the native one, titled as the window, with nothing on the pane', async () => {
  const viewer = await started();
  assert.equal(await viewer.page.title(), 'Gestion clavier');
  assert.equal(await viewer.pane(), '');
  assert.ok(viewer.messages.some((m) => m.type === 'warn'), "emscripten's warnings went somewhere");
  assert.deepEqual(viewer.errors, []);
  await viewer.close();
});

const drags = [
  { what: 'a drag of 30 px to the right turns 30 degrees about the vertical axis',
    from: [100, 100], to: [130, 100], frame: 'right30' },
  { what: 'a drag of 20 px down turns 20 degrees about the horizontal axis',
    from: [100, 100], to: [100, 120], frame: 'down20' },
];
for (const drag of drags) {
  test(drag.what, async () => {
    const viewer = await started();
    await viewer.drag(...drag.from, ...drag.to);
    await expectPicture(viewer, reference(drag.frame), drag.frame);
    await viewer.close();
  });
}

test('a burst of moves in one task draws one frame, at the exact pose', async () => {
  const viewer = await started();
  await viewer.press(100, 100);
  await viewer.settle();
  const before = await viewer.framesAsked();
  await viewer.page.evaluate(() => {
    const canvas = document.getElementById('viewer');
    const box = canvas.getBoundingClientRect();
    for (let i = 1; i <= 30; i += 1) {
      canvas.dispatchEvent(new MouseEvent('mousemove', {
        bubbles: true, clientX: box.left + 100 + i, clientY: box.top + 100, buttons: 1,
      }));
    }
  });
  await viewer.release(130, 100);
  await viewer.settle();
  assert.equal(await viewer.framesAsked() - before, 1);
  await expectPicture(viewer, reference('right30'), 'after the burst');
  await viewer.close();
});

test('Enter draws the model flat, and again restores the shading', async () => {
  const viewer = await started();
  await viewer.key('Enter');
  await expectPicture(viewer, reference('flat'), 'flat');
  await viewer.key('Enter');
  await expectPicture(viewer, viewer.first, 'lit again');
  await viewer.close();
});

test('other keys and middle and right drags change nothing', async () => {
  const viewer = await started();
  const keys = ['Space', 'Tab', 'Backspace', 'Delete', 'ArrowLeft', 'ArrowRight', 'ArrowUp',
    'ArrowDown', 'Home', 'End', ...'abcdefghijklmnopqrstuvwxyz0123456789'];
  for (let f = 1; f <= 12; f += 1) {
    keys.push(`F${f}`);
  }
  for (const key of keys) {
    await viewer.key(key);
  }
  await viewer.drag(60, 200, 160, 100, 'middle');
  await viewer.drag(200, 60, 100, 160, 'right');
  await roundTripThroughEnter(viewer);
  await expectPicture(viewer, viewer.first, 'after other keys and drags');
  await viewer.close();
});

test('idle, the page asks for no animation frame and runs no script', async () => {
  const viewer = await started();
  await viewer.settle();
  const cdp = await viewer.client();
  await cdp.send('Performance.enable');
  const scriptTime = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'ScriptDuration').value;
  const frames = await viewer.framesAsked();
  const script = await scriptTime();
  await sleep(2000);
  assert.equal(await viewer.framesAsked(), frames, 'frames asked for with no input');
  assert.ok(await scriptTime() - script < 0.001, 'script run with no input');
  await viewer.close();
});

test('served with the strict policy, it draws and nothing is refused or fetched from elsewhere', async () => {
  const viewer = await started();
  assert.equal(viewer.response.headers()['content-security-policy'], policy);
  await roundTripThroughEnter(viewer);
  assert.deepEqual(await viewer.page.evaluate(() => window.refused), []);
  const elsewhere = viewer.requests.filter((url) => !url.startsWith(server.url));
  assert.deepEqual(elsewhere, []);
  assert.ok(server.requests.includes('/cube-frame-viewer.wasm'));
  await viewer.close();
});

test('a frame that leaves a GL error reports it once, on the pane and in the console', async () => {
  const viewer = await started();
  // A bad enum given to the page's WebGL context, pending when the next frame ends.
  await viewer.page.evaluate(() => document.getElementById('viewer').getContext('webgl').enable(0xbad));
  await viewer.key('Enter');
  await expectPicture(viewer, reference('flat'), 'flat');
  await viewer.key('Enter');
  await expectPicture(viewer, viewer.first, 'lit again');
  assert.equal(await viewer.pane(), `${errorLine}\n`);
  const logged = viewer.messages.filter((m) => m.text === errorLine);
  assert.deepEqual(logged.map((m) => m.type), ['log']);
  await viewer.close();
});

// Hidden mid-drag, the page never sees the button's release: the drag must end anyway, or a later
// drag with another button would turn the model from where the lost one stopped.
test('hiding the page mid-drag ends the drag', async () => {
  const viewer = await started();
  await viewer.press(60, 200);
  await viewer.moveInSteps(60, 200, 105, 200);
  await roundTripThroughEnter(viewer);
  const turned = await viewer.waitForPicture(() => true);
  assert.ok(!alike(turned, viewer.first), 'the drag turned nothing');

  const other = await browser.newPage();
  await other.bringToFront();
  assert.equal(await viewer.page.evaluate(() => document.visibilityState), 'hidden');
  await other.mouse.click(10, 10);
  await viewer.page.bringToFront();
  assert.equal(await viewer.page.evaluate(() => document.visibilityState), 'visible');

  await viewer.drag(60, 100, 160, 150, 'right');
  await roundTripThroughEnter(viewer);
  await expectPicture(viewer, turned, 'after a right drag');
  // A new left drag goes on from there: 45 pixels back to the first picture.
  await viewer.drag(75, 100, 30, 100);
  await expectPicture(viewer, viewer.first, 'turned back');
  await other.close();
  await viewer.close();
});

test('resizing the box by its corner keeps the proportions and redraws at once', async () => {
  const viewer = await started();
  const box = await (await viewer.page.$('#box')).boundingBox();
  const corner = { x: box.x + box.width - 3, y: box.y + box.height - 3 };
  await viewer.page.mouse.move(corner.x, corner.y);
  await viewer.page.mouse.down();
  await viewer.page.mouse.move(corner.x + 250, corner.y, { steps: 10 });
  await viewer.page.mouse.up();
  const size = await viewer.page.$eval('#viewer', (canvas) => [canvas.width, canvas.height]);
  assert.deepEqual(size, [500, 250]);
  await expectPicture(viewer, reference('wide500x250'), 'resized to 500x250');
  await viewer.close();
});

test('one canvas pixel per CSS pixel at any screen density, so a pixel of drag is a degree', async () => {
  const viewer = await started({ scale: 2 });
  assert.deepEqual(await viewer.page.$eval('#viewer', (canvas) => [canvas.width, canvas.height]),
    [250, 250]);
  await viewer.drag(100, 100, 130, 100);
  await expectPicture(viewer, reference('right30'), 'right30 at twice the density');
  await viewer.close();
});

test('Escape ends the program with status 0: it draws and reacts no more, and says so', async () => {
  const viewer = await started();
  await viewer.key('Escape');
  await viewer.page.waitForFunction(() => document.body.classList.contains('ended'));
  assert.match(await viewer.status(), /^cube-frame-viewer ended with status 0\. Reload the page/);
  const frames = await viewer.framesAsked();
  const messages = viewer.messages.length;
  await viewer.key('Enter');
  await viewer.drag(60, 200, 105, 200);
  await viewer.settle();
  assert.equal(await viewer.framesAsked(), frames);
  assert.deepEqual(viewer.messages.slice(messages), []);
  assert.deepEqual(viewer.errors, []);
  await viewer.close();
});

test('without WebGL the page says so in words', async () => {
  const bare = await launch({ webgl: false });
  try {
    const viewer = await Viewer.open(bare, server.url);
    await viewer.page.waitForFunction(() => document.body.classList.contains('ended'));
    assert.match(await viewer.status(), /ended with status 1: WebGL is not available/);
    assert.equal(await viewer.page.$eval('#box', (box) => getComputedStyle(box).display), 'none');
  } finally {
    await bare.close();
  }
});

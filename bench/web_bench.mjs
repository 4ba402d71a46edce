// The web page against a bare one, in each engine of the web suite: time from navigation to the
// end of the first frame, over several alternating loads, and the bytes a browser fetches to show it.
// Usage: node bench/web_bench.mjs SITE [LOADS]   (scripts/bench.sh runs it on dist/web)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

import { serve } from '../scripts/web-server.mjs';
import { launch } from '../tests/web/driver.mjs';
import { selected } from '../tests/web/engines.mjs';

const [site, loads = '15'] = process.argv.slice(2);
const bare = path.join(path.dirname(fileURLToPath(import.meta.url)), 'web');

// Milliseconds from navigation to the end of the first animation frame's callbacks.
function timeFirstFrame() {
  const ownFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => ownFrame((time) => {
    callback(time);
    window.firstFrameDone ??= performance.now();
  });
}

async function firstFrame(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(timeFirstFrame);
  await page.goto(url);
  await page.waitForFunction(() => window.firstFrameDone !== undefined, { timeout: 20000 });
  const ms = await page.evaluate(() => window.firstFrameDone);
  await page.close();
  return ms;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const viewerServer = await serve(site);
const bareServer = await serve(bare);
try {
  // Timed from navigation by a script that runs before the page's own, which WebKit's driver
  // cannot run.
  for (const engine of selected().filter((e) => e.seesLoad)) {
    const browser = await launch(engine);
    try {
      // One load of each first, so that neither pays for the browser's own start.
      await firstFrame(browser, viewerServer.url);
      await firstFrame(browser, bareServer.url);
      const viewer = [];
      const floor = [];
      for (let i = 0; i < Number(loads); i += 1) {
        viewer.push(await firstFrame(browser, viewerServer.url));
        floor.push(await firstFrame(browser, bareServer.url));
      }
      console.log(`${engine.name}: navigation to the first frame, median of ${loads} loads each:`);
      console.log(`  page        ${median(viewer).toFixed(1)} ms`);
      console.log(`  bare page   ${median(floor).toFixed(1)} ms`);
      console.log(`  ratio       ${(median(viewer) / median(floor)).toFixed(2)}`);
    } finally {
      await browser.close();
    }
  }
} finally {
  await viewerServer.close();
  await bareServer.close();
}

console.log('bytes a browser fetches (gzip -9 in brackets):');
let total = 0;
let packed = 0;
for (const name of ['index.html', 'page.css', 'cube-frame-viewer.js', 'cube-frame-viewer.wasm']) {
  const data = fs.readFileSync(path.join(site, name));
  const gz = zlib.gzipSync(data, { level: 9 }).length;
  total += data.length;
  packed += gz;
  console.log(`  ${name.padEnd(24)} ${String(data.length).padStart(7)} (${gz})`);
}
console.log(`  ${'all'.padEnd(24)} ${String(total).padStart(7)} (${packed})`);

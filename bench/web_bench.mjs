// The web page against the two pages of bench/web, in each engine of the web suite: the fastest
// hand-written WebGL page of the same first frame (the limit), and a bare page that only clears a
// context (the floor). Time from navigation to the end of the first animation frame's callbacks,
// over alternating loads, medians, and the bytes a browser fetches to show each.
// Usage: node bench/web_bench.mjs SITE [LOADS]   (scripts/bench.sh runs it on dist/web)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

import { serve } from '../scripts/web-server.mjs';
import { launch } from '../tests/web/driver.mjs';
import { selected } from '../tests/web/engines.mjs';

const [site, loads = '15'] = process.argv.slice(2);
const bench = path.join(path.dirname(fileURLToPath(import.meta.url)), 'web');

// Milliseconds from navigation to the end of the first animation frame's callbacks: the page's
// clock starts at its navigation.
function timeFirstFrame() {
  const ownFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => ownFrame((time) => {
    callback(time);
    window.firstFrameDone ??= performance.now();
  });
}

// Where the driver runs no script before the page's own (WebKit's), each page is served with the
// timer as the first thing it runs, a script of its own origin.
function timedCopy(dir) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'timed-pages-'));
  for (const name of fs.readdirSync(dir).filter((n) => !/\.(gz|br)$/.test(n))) {
    fs.copyFileSync(path.join(dir, name), path.join(copy, name));
  }
  fs.writeFileSync(path.join(copy, 'bench-timer.js'), `(${timeFirstFrame})();\n`);
  for (const page of fs.readdirSync(copy).filter((n) => n.endsWith('.html'))) {
    const file = path.join(copy, page);
    fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replace('<head>', '<head>\n<script src="bench-timer.js"></script>'));
  }
  return copy;
}

async function firstFrame(browser, engine, url) {
  const page = await browser.newPage();
  if (engine.seesLoad) await page.evaluateOnNewDocument(timeFirstFrame);
  await page.goto(url);
  await page.waitForFunction(() => window.firstFrameDone !== undefined, { timeout: 20000 });
  const ms = await page.evaluate(() => window.firstFrameDone);
  await page.close();
  return ms;
}

// The files a page loads, as it names them (the build names them by their content).
const loadedBy = (page) => [...fs.readFileSync(page, 'utf8').matchAll(/(?:href|src)="([^"#:]+)"/g)]
  .map((m) => m[1]).filter((name) => !/\.(html|txt)$/.test(name));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const pages = [
  { name: 'page', dir: site, url: '', files: ['index.html', ...loadedBy(path.join(site, 'index.html'))] },
  { name: 'hand-written', dir: bench, url: 'model.html', files: ['model.html', 'model.js'] },
  // The same, ending its frame with glGetError as the program does: the wait for the GPU.
  { name: 'hand-written, error check', dir: bench, url: 'model.html#getError', files: [] },
  { name: 'bare page', dir: bench, url: '', files: ['index.html', 'bare.js'] },
];

for (const engine of selected()) {
  const copies = engine.seesLoad ? [] : [timedCopy(site), timedCopy(bench)];
  const [siteDir, benchDir] = engine.seesLoad ? [site, bench] : copies;
  const viewerServer = await serve(siteDir);
  const benchServer = await serve(benchDir);
  const urlOf = (page) => (page.dir === site ? viewerServer.url : benchServer.url) + page.url;
  const browser = await launch(engine);
  try {
    // One load of each first, so that none pays for the browser's own start; then the pages in
    // turn, so that the machine's changing load falls on all alike.
    const times = pages.map(() => []);
    for (let i = -1; i < Number(loads); i += 1) {
      for (const [k, page] of pages.entries()) {
        const ms = await firstFrame(browser, engine, urlOf(page));
        if (i >= 0) times[k].push(ms);
      }
    }
    const [viewer, ...others] = times.map(median);
    console.log(`${engine.name}: navigation to the first frame, median of ${loads} loads each:`);
    console.log(`  ${'page'.padEnd(27)} ${viewer.toFixed(1).padStart(6)} ms`);
    for (const [k, ms] of others.entries()) {
      const name = pages[k + 1].name;
      console.log(`  ${name.padEnd(27)} ${ms.toFixed(1).padStart(6)} ms   page / ${name}: ${(viewer / ms).toFixed(2)}`);
    }
  } finally {
    await browser.close();
    await viewerServer.close();
    await benchServer.close();
    for (const copy of copies) fs.rmSync(copy, { recursive: true, force: true });
  }
}

console.log('bytes a browser fetches (gzip -9 in brackets):');
for (const page of pages.filter((p) => p.files.length > 0)) {
  let total = 0;
  let packed = 0;
  for (const name of page.files) {
    const data = fs.readFileSync(path.join(page.dir, name));
    const gz = zlib.gzipSync(data, { level: 9 }).length;
    total += data.length;
    packed += gz;
    console.log(`  ${page.name.padEnd(13)} ${name.padEnd(34)} ${String(data.length).padStart(7)} (${gz})`);
  }
  console.log(`  ${page.name.padEnd(13)} ${'all'.padEnd(34)} ${String(total).padStart(7)} (${packed})`);
}

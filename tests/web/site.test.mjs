// The built page's folder as a static host gets it (WEB_SITE): every file a page loads named by a
// hash of its content, the pages and licences by their own names and naming the others as they
// are now named, a gzip and a brotli copy beside every file that decode to it, what a reader
// fetches at most 40,000 bytes; and the loopback server sends each file as a host should. Run by
// scripts/web.sh test.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';

import { serve } from '../../scripts/web-server.mjs';
import { site } from './driver.mjs';

const copies = /\.(gz|br)$/;
const pages = /\.(html|txt)$/;
let files;
let server;

before(async () => {
  assert.ok(site, 'WEB_SITE names the built page (dist/web)');
  files = fs.readdirSync(site).filter((name) => !copies.test(name)).sort();
  server = await serve(site);
});

after(() => server?.close());

const read = (name) => fs.readFileSync(path.join(site, name));

// What the server sends for a file, as it sends it, and decoded.
function get(name, acceptEncoding) {
  return new Promise((resolve, reject) => {
    http.get(`${server.url}${name}`, { headers: { 'Accept-Encoding': acceptEncoding } }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => {
        const sent = Buffer.concat(chunks);
        const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync }[response.headers['content-encoding']];
        resolve({ status: response.statusCode, headers: response.headers, body: decode ? decode(sent) : sent });
      });
    }).on('error', reject);
  });
}
// What a file names of the folder's files: references in the pages, the script's to its module.
const named = (name) => files.filter((other) => other !== name && read(name).includes(other));

test('every file a page loads is named by a hash of its content, and nothing else is', () => {
  const loaded = files.filter((name) => !pages.test(name));
  assert.deepEqual(loaded.map((name) => name.replace(/\.[0-9a-f]{10}\./, '.*.')).sort(), [
    'cube-frame-viewer.*.js', 'how-it-works.*.svg', 'icon.*.svg', 'page.*.css']);
  for (const name of loaded) {
    const hash = crypto.createHash('sha256').update(read(name)).digest('hex').slice(0, 10);
    assert.equal(name.split('.')[1], hash, `${name} is not named by its content`);
  }
  assert.deepEqual(files.filter((name) => pages.test(name)), ['LICENSE-GLU.txt', 'LICENSE-emscripten.txt',
    'LICENSE.txt', 'how-it-works.html', 'index.html']);
});

test('the pages name the files they load as they are now named, and those files are there', () => {
  const index = read('index.html').toString();
  const referred = [...index.matchAll(/(?:href|src)="([^"#:]+)"/g)].map((m) => m[1]);
  for (const name of referred) {
    assert.ok(files.includes(name), `index.html refers to ${name}, which is not in the folder`);
  }
  const script = files.find((name) => name.endsWith('.js'));
  assert.ok(referred.includes(script), 'index.html names no script');
  // The program's module is inside the script, which fetches nothing.
  assert.deepEqual(named(script), [], 'the script names other files');
  assert.ok(!read(script).includes('cube-frame-viewer.wasm'), 'the script names a module of its own');
  const doc = read('how-it-works.html').toString();
  assert.match(doc, /<h1>How the viewer works<\/h1>/);
  assert.ok(named('how-it-works.html').some((name) => /^how-it-works\.\w+\.svg$/.test(name)),
    'how-it-works.html shows no picture');
  assert.match(index, /href="how-it-works\.html"/);
});

test('beside every file, a gzip and a brotli copy that decode to it', () => {
  for (const name of files) {
    assert.deepEqual(zlib.gunzipSync(read(`${name}.gz`)), read(name), `${name}.gz`);
    assert.deepEqual(zlib.brotliDecompressSync(read(`${name}.br`)), read(name), `${name}.br`);
  }
  const strays = fs.readdirSync(site).filter((name) => copies.test(name) && !files.includes(name.slice(0, -3)));
  assert.deepEqual(strays, [], 'copies of files that are not there');
});

test('what a reader fetches to see the first frame is at most 40,000 bytes', () => {
  const fetched = ['index.html', ...named('index.html').filter((name) => !pages.test(name))];
  const bytes = fetched.reduce((sum, name) => sum + read(name).length, 0);
  assert.ok(bytes <= 40000, `${bytes} bytes: ${fetched.join(' ')}`);
});

// As a browser asks for them: the files it may keep for ever, the page it asks after each time,
// each in the best copy it accepts.
test('served, the loaded files are kept for ever and the pages asked after, each in the copy the request accepts', async () => {
  for (const name of files) {
    for (const [accept, encoding] of [['br, gzip', 'br'], ['gzip', 'gzip'], ['identity', undefined]]) {
      const response = await get(name, accept);
      assert.equal(response.status, 200, name);
      assert.equal(response.headers['content-encoding'], encoding, `${name} for ${accept}`);
      assert.equal(response.headers.vary, 'Accept-Encoding');
      assert.equal(response.headers['cache-control'],
        pages.test(name) ? 'no-cache' : 'public, max-age=31536000, immutable', name);
      assert.deepEqual(response.body, read(name), `${name} for ${accept}`);
    }
  }
});

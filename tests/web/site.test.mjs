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
    'calls.*.css', 'calls.*.js', 'capture-view.*.css', 'capture-view.*.js', 'controls.*.css', 'controls.*.js',
    'cube-frame-capture.*.js', 'cube-frame-viewer.*.js',
    'how-it-works.*.svg', 'how-it-works.fr.*.svg', 'icon.*.svg', 'page.*.css']);
  for (const name of loaded) {
    const hash = crypto.createHash('sha256').update(read(name)).digest('hex').slice(0, 10);
    assert.equal(name.split('.').at(-2), hash, `${name} is not named by its content`);
  }
  assert.deepEqual(files.filter((name) => pages.test(name)), ['LICENSE-GLU.txt', 'LICENSE-emscripten.txt',
    'LICENSE.txt', 'en.html', 'fr.html', 'how-it-works.fr.html', 'how-it-works.html', 'index.html']);
});

test('the pages name the files they load as they are now named, and those files are there', () => {
  for (const page of files.filter((name) => name.endsWith('.html'))) {
    const referred = [...read(page).toString().matchAll(/(?:href|src)="([^"#:]+)/g)].map((m) => m[1]);
    for (const name of referred) {
      assert.ok(files.includes(name), `${page} refers to ${name}, which is not in the folder`);
    }
  }
  const index = read('index.html').toString();
  const script = files.find((name) => /^cube-frame-viewer\.\w+\.js$/.test(name));
  assert.ok(index.includes(`src="${script}"`), 'index.html names no script');
  // The program's module is inside the script, which names only the panel of calls it fetches
  // when a learner opens it and the controls it fetches after the first frame, and each of those
  // its style sheet; the panel names the capture's views too, which it fetches on the first
  // capture, and those the capture, which names nothing.
  const loaded = (kind, type) => files.find((name) => new RegExp(`^${kind}\\.\\w+\\.${type}$`).test(name));
  assert.deepEqual(named(script), [loaded('calls', 'js'), loaded('controls', 'js')], 'the script names other files');
  const capture = loaded('cube-frame-capture', 'js');
  const views = loaded('capture-view', 'js');
  for (const [kind, more] of [['calls', [loaded('capture-view', 'css'), views]], ['controls', []]]) {
    assert.deepEqual(named(loaded(kind, 'js')).filter((name) => !pages.test(name)).sort(),
      [loaded(kind, 'css'), ...more].sort());
  }
  assert.deepEqual(named(views).filter((name) => !pages.test(name)), [capture]);
  assert.deepEqual(named(capture), []);
  assert.ok(!read(script).includes('cube-frame-viewer.wasm'), 'the script names a module of its own');
  const doc = read('how-it-works.html').toString();
  assert.match(doc, /<h1>How the viewer works<\/h1>/);
  assert.ok(named('how-it-works.html').some((name) => /^how-it-works\.\w+\.svg$/.test(name)),
    'how-it-works.html shows no picture');
  assert.match(index, /href="how-it-works\.html"/);
});

// What a page says to its reader, in the order it says it: its texts, and the words it gives as
// attributes (a title, a name for assistive technology, a description, the sentences its script
// writes). The pages are written by hand, as plain HTML, and read as such.
function said(html) {
  const words = [];
  const body = html.replace(/<!--[^]*?-->/g, '').replace(/<(script|style)\b[^>]*>[^]*?<\/\1>/g, '');
  for (const [, tag, text] of [...body.matchAll(/(<[^>]*>)|([^<]+)/g)]) {
    if (text?.trim()) words.push(text.trim());
    if (!tag || tag.startsWith('</')) continue;
    const attributes = Object.fromEntries([...tag.matchAll(/\s([\w-]+)="([^"]*)"/g)].map((m) => [m[1], m[2]]));
    for (const [name, value] of Object.entries(attributes)) {
      if (/^(title|alt|aria-(label|roledescription|valuetext)|data-(?!languages).*)$/.test(name) ||
          (name === 'content' && attributes.name === 'description')) words.push(value);
    }
  }
  return words;
}

// The same in both: a file's name, the program's own name, punctuation alone.
const names = /^([\w.-]+\.txt|cube-frame-viewer|\P{L}*)$/u;

test('the French page says all that the English one says, each in French, and nothing more', () => {
  const english = said(read('en.html').toString());
  const french = said(read('fr.html').toString());
  assert.equal(french.length, english.length, `English: ${english.join(' | ')}\nFrench: ${french.join(' | ')}`);
  english.forEach((words, i) => {
    if (!names.test(words)) assert.notEqual(french[i], words, `left in English in fr.html: ${words}`);
  });
  assert.match(read('fr.html').toString(), /<html lang="fr">/);
  assert.match(read('en.html').toString(), /<html lang="en">/);
});

// The English page is at the address of no language too, where it follows its reader; the one at
// its own address does not.
test('index.html is the English page that follows its reader\'s language, en.html the one that stays, and each page links to its other language', () => {
  const index = read('index.html').toString();
  assert.match(index, /<html lang="en" data-languages="en fr">/);
  assert.equal(index.replace(' data-languages="en fr"', ''), read('en.html').toString());
  // Each page links to the other language's, saying its language.
  const links = { 'index.html': 'fr fr.html', 'en.html': 'fr fr.html', 'fr.html': 'en en.html',
    'how-it-works.html': 'fr how-it-works.fr.html', 'how-it-works.fr.html': 'en how-it-works.html' };
  for (const [name, other] of Object.entries(links)) {
    const [, href, language] = read(name).toString().match(/<p id="language"><a href="([^"]+)" hreflang="([\w-]+)"/);
    assert.equal(`${language} ${href}`, other, name);
  }
});

// A step of how it works, by what it names: the functions, variables and files in its code.
function steps(html) {
  const blocks = [...html.matchAll(/<(h[12]|li|p|td|th)>([^]*?)<\/\1>/g)];
  return blocks.map(([, tag, inner]) => ({
    tag,
    code: [...inner.matchAll(/<code>([^<]*)<\/code>/g)].map((m) => m[1].replace(/\.fr\./, '.')),
    anchors: [...inner.matchAll(/<a id="([^"]+)">/g)].map((m) => m[1]),
    prose: [inner.replace(/<code>[^<]*<\/code>|<[^>]*>/g, ' '), ...[...inner.matchAll(/ alt="([^"]*)"/g)].map((m) => m[1])]
      .join(' ').replace(/\s+/g, ' ').trim(),
  }));
}

test('the French how it works tells the same steps as the English, with the same functions and files in the same order', () => {
  const english = steps(read('how-it-works.html').toString());
  const french = steps(read('how-it-works.fr.html').toString());
  assert.deepEqual(french.map((b) => [b.tag, ...b.anchors, ...b.code]), english.map((b) => [b.tag, ...b.anchors, ...b.code]));
  english.forEach((block, i) => {
    // A cell of a single word (a system's name, a library's) is that word in both.
    if (block.prose.split(' ').length > 1) {
      assert.notEqual(french[i].prose, block.prose, `left in English in how-it-works.fr.html: ${block.prose}`);
    }
  });
  assert.ok(english.filter((b) => b.anchors.some((a) => /^(drag|enter)-\d$/.test(a))).length >= 12,
    'how it works has no numbered steps');
  // Round the text: the page's title and description, and its links.
  const [englishPage, frenchPage] = ['how-it-works.html', 'how-it-works.fr.html']
    .map((name) => said(read(name).toString().replace(/<h1>[^]*(?=<\/main>)/, '')));
  assert.equal(frenchPage.length, englishPage.length, frenchPage.join(' | '));
  englishPage.forEach((words, i) => assert.notEqual(frenchPage[i], words, `left in English in how-it-works.fr.html: ${words}`));
  assert.match(read('how-it-works.fr.html').toString(), /<html lang="fr">/);
  assert.ok(named('how-it-works.fr.html').some((name) => /^how-it-works\.fr\.\w+\.svg$/.test(name)),
    'how-it-works.fr.html shows no picture of its own');
});

test('every step of how it works that the calls panel and the capture\'s views lead to is there, in each language', () => {
  const scripts = files.filter((name) => /^(calls|capture-view)\.\w+\.js$/.test(name)).map((name) => read(name).toString());
  const led = new Set(scripts.flatMap((script) =>
    [...script.matchAll(/["']((?:drag|enter|frame)-\d|resize|hidden|state|vertex|pixel)["']/g)].map((m) => m[1])));
  assert.ok([...led].filter((step) => step.startsWith('frame-')).length >= 5, `the panel leads to ${[...led]}`);
  assert.ok(['state', 'vertex', 'pixel'].every((step) => led.has(step)), `the capture's views lead to ${[...led]}`);
  for (const page of ['how-it-works.html', 'how-it-works.fr.html']) {
    const there = new Set([...read(page).toString().matchAll(/ id="([\w-]+)"/g)].map((m) => m[1]));
    assert.deepEqual([...led].filter((step) => !there.has(step)), [], `steps not in ${page}`);
  }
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

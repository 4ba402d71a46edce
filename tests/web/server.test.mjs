// The loopback server that scripts/web.sh serve runs, as a browser or any other local program
// meets it: a small site in a folder beside files that must never be served (one in a sibling
// folder whose name begins with the site's), real requests over TCP, and the command a user
// starts. Run by scripts/web.sh test.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

import { serve } from '../../scripts/web-server.mjs';
import { promisedPolicy } from './driver.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const secret = 'kept outside the site';
let folder;
let site;
let server;

before(async () => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'web-server-'));
  site = path.join(folder, 'site');
  fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
  for (const name of ['index.html', 'page.css', 'program.js', 'program.wasm', 'notes.txt',
    'sub/index.html', 'data.json', 'icon.svg', 'program.0123456789.js', 'program.0123456789.wasm']) {
    fs.writeFileSync(path.join(site, name), `contents of ${name}`);
  }
  // Copies that decode to the file beside them; and a copy of a file that is not there.
  for (const name of ['program.0123456789.js', 'index.html']) {
    const content = fs.readFileSync(path.join(site, name));
    fs.writeFileSync(path.join(site, `${name}.gz`), zlib.gzipSync(content));
    fs.writeFileSync(path.join(site, `${name}.br`), zlib.brotliCompressSync(content));
  }
  fs.writeFileSync(path.join(site, 'gone.js.br'), zlib.brotliCompressSync('contents of gone.js'));
  fs.writeFileSync(path.join(folder, 'secret.txt'), secret);
  fs.mkdirSync(path.join(folder, 'site-old'));
  fs.writeFileSync(path.join(folder, 'site-old', 'secret.txt'), secret);
  server = await serve(site);
});

after(async () => {
  await server?.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

// The request as written, sent over a socket: no client library normalises the path first, nor
// decodes what comes back. A server that answers nothing within a few seconds gives no status.
function request(target, method = 'GET', port = new URL(server.url).port, fields = {}) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(port), '127.0.0.1');
    socket.setTimeout(5000, () => socket.destroy());
    const chunks = [];
    const asked = Object.entries(fields).map(([name, value]) => `${name}: ${value}\r\n`).join('');
    socket.on('connect', () => socket.write(`${method} ${target} HTTP/1.1\r\nHost: x\r\n${asked}Connection: close\r\n\r\n`));
    socket.on('data', (data) => chunks.push(data));
    socket.on('error', reject);
    socket.on('close', () => {
      const answer = Buffer.concat(chunks);
      const end = answer.indexOf('\r\n\r\n');
      const [status, ...lines] = answer.subarray(0, end).toString('latin1').split('\r\n');
      const headers = Object.fromEntries(lines.map((f) => {
        const colon = f.indexOf(':');
        return [f.slice(0, colon).toLowerCase(), f.slice(colon + 1).trim()];
      }));
      const bytes = end < 0 ? Buffer.alloc(0) : answer.subarray(end + 4);
      resolve({ status: Number(status.split(' ')[1]), headers, bytes, body: bytes.toString('utf8') });
    });
  });
}

const served = [
  { target: '/', type: 'text/html; charset=utf-8', body: 'contents of index.html' },
  { target: '/index.html', type: 'text/html; charset=utf-8', body: 'contents of index.html' },
  { target: '/sub/', type: 'text/html; charset=utf-8', body: 'contents of sub/index.html' },
  { target: '/page.css', type: 'text/css; charset=utf-8', body: 'contents of page.css' },
  { target: '/program.js', type: 'text/javascript; charset=utf-8', body: 'contents of program.js' },
  { target: '/program.wasm', type: 'application/wasm', body: 'contents of program.wasm' },
  { target: '/notes.txt', type: 'text/plain; charset=utf-8', body: 'contents of notes.txt' },
  { target: '/program%2Ejs', type: 'text/javascript; charset=utf-8', body: 'contents of program.js' },
  { target: '/icon.svg', type: 'image/svg+xml', body: 'contents of icon.svg' },
];
for (const file of served) {
  test(`${file.target} is served as ${file.type}, under the promised policy`, async () => {
    const answer = await request(file.target);
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['content-type'], file.type);
    assert.equal(answer.headers['content-security-policy'], promisedPolicy());
    assert.equal(answer.headers['x-content-type-options'], 'nosniff');
    assert.equal(answer.body, file.body);
  });
}

// A file named by a hash of its content never changes: a browser may keep it for ever. The page
// and everything else named as it always is may change: a browser asks after it each time.
const caching = [
  { target: '/program.0123456789.js', control: 'public, max-age=31536000, immutable' },
  { target: '/program.0123456789.wasm', control: 'public, max-age=31536000, immutable' },
  { target: '/', control: 'no-cache' },
  { target: '/index.html', control: 'no-cache' },
  { target: '/notes.txt', control: 'no-cache' },
  { target: '/program.js', control: 'no-cache' },
];
for (const file of caching) {
  test(`${file.target} is sent with Cache-Control: ${file.control}`, async () => {
    const answer = await request(file.target);
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['cache-control'], file.control);
  });
}

// What a request accepts decides which copy comes: the best accepted, decoded the file itself.
const decoders = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync };
const encoded = [
  { accept: 'gzip', target: '/program.0123456789.js', encoding: 'gzip' },
  { accept: 'br', target: '/program.0123456789.js', encoding: 'br' },
  { accept: 'gzip, deflate, br', target: '/program.0123456789.js', encoding: 'br' },
  { accept: 'br;q=0.5, gzip', target: '/program.0123456789.js', encoding: 'gzip' },
  { accept: 'br;q=0, gzip;q=0', target: '/program.0123456789.js', encoding: undefined },
  { accept: '*', target: '/', encoding: 'br' },
  { accept: 'deflate', target: '/index.html', encoding: undefined },
  { accept: undefined, target: '/index.html', encoding: undefined },
  { accept: 'gzip, br', target: '/notes.txt', encoding: undefined },
];
for (const asked of encoded) {
  test(`${asked.target} asked for with Accept-Encoding: ${asked.accept ?? '(none)'} comes ${asked.encoding ?? 'as it is'}`, async () => {
    const fields = asked.accept === undefined ? {} : { 'Accept-Encoding': asked.accept };
    const answer = await request(asked.target, 'GET', undefined, fields);
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['content-encoding'], asked.encoding);
    assert.equal(answer.headers.vary, 'Accept-Encoding');
    assert.equal(Number(answer.headers['content-length']), answer.bytes.length);
    const file = path.join(site, asked.target === '/' ? 'index.html' : asked.target);
    const decoded = asked.encoding ? decoders[asked.encoding](answer.bytes) : answer.bytes;
    assert.deepEqual(decoded, fs.readFileSync(file));
    assert.match(answer.headers['content-type'], asked.target.endsWith('.js') ? /^text\/javascript/ : /^text\/(html|plain)/);
  });
}

// Asked again with the tag it was sent with, a file that has not changed is not sent again.
test('a file asked for again with its tag is answered 304, with no body', async () => {
  const first = await request('/index.html', 'GET', undefined, { 'Accept-Encoding': 'br' });
  assert.ok(first.headers.etag, 'no ETag');
  const again = await request('/index.html', 'GET', undefined,
    { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
  assert.equal(again.status, 304);
  assert.equal(again.bytes.length, 0);
  assert.equal(again.headers.etag, first.headers.etag);
  // The same tag does not stand for the file as it is, unencoded.
  const plain = await request('/index.html', 'GET', undefined, { 'If-None-Match': first.headers.etag });
  assert.equal(plain.status, 200);
  assert.equal(plain.body, 'contents of index.html');
});

// A page replaced in place (a new release under the same name) is sent anew to a browser that
// asks with the old page's tag, in each copy it may ask for; the folder's own file is put back.
test('a file changed in place has a new tag, and is sent again to one who asks with the old', async () => {
  const file = path.join(site, 'notes.txt');
  const before = fs.readFileSync(file);
  try {
    const first = await request('/notes.txt');
    fs.writeFileSync(file, 'the notes, as the new release has them');
    const again = await request('/notes.txt', 'GET', undefined, { 'If-None-Match': first.headers.etag });
    assert.equal(again.status, 200);
    assert.equal(again.body, 'the notes, as the new release has them');
    assert.notEqual(again.headers.etag, first.headers.etag);
  } finally {
    fs.writeFileSync(file, before);
  }
  // The copy that a request for brotli gets stands for the file as much as the file itself.
  const copy = path.join(site, 'index.html.br');
  const kept = fs.readFileSync(copy);
  try {
    const first = await request('/index.html', 'GET', undefined, { 'Accept-Encoding': 'br' });
    fs.writeFileSync(copy, zlib.brotliCompressSync('the page, as the new release has it'));
    const again = await request('/index.html', 'GET', undefined,
      { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
    assert.equal(again.status, 200);
    assert.equal(zlib.brotliDecompressSync(again.bytes).toString(), 'the page, as the new release has it');
  } finally {
    fs.writeFileSync(copy, kept);
  }
});

test('HEAD gives the headers without the body', async () => {
  const answer = await request('/program.wasm', 'HEAD');
  assert.equal(answer.status, 200);
  assert.equal(answer.headers['content-type'], 'application/wasm');
  assert.equal(answer.body, '');
});

// Each refused with a 4xx, nothing of the file outside given away, and the server still serves.
const refused = [
  { target: '/missing.html', why: 'no such file' },
  { target: '/data.json', why: 'a type the site does not serve' },
  { target: '/index.html%00.txt', why: 'a NUL in the path' },
  { target: '/%00', why: 'a NUL alone' },
  { target: '/%E0%A4%A', why: 'an escape that does not decode' },
  { target: '/%C0%AF', why: 'an overlong encoding' },
  { target: '/../secret.txt', why: 'a parent folder' },
  { target: '/..%2fsecret.txt', why: 'a parent folder behind an encoded slash' },
  { target: '/sub/..%2f..%2fsecret.txt', why: 'two parents behind encoded slashes' },
  { target: '/%2e%2e/secret.txt', why: 'an encoded parent folder' },
  { target: '/..%5csecret.txt', why: 'a parent folder behind an encoded backslash' },
  { target: '/../site-old/secret.txt', why: 'a sibling folder whose name begins with the site\'s' },
  { target: '/..%2fsite-old%2fsecret.txt', why: 'that sibling behind encoded slashes' },
  { target: '/program.0123456789.js.br', why: 'a precompressed copy asked for by its own name' },
  { target: '/gone.js', why: 'a file that is not there, though a copy of it is' },
  { target: '/index.html', method: 'POST', why: 'a method that changes something' },
  { target: '/index.html', method: 'DELETE', why: 'a method that deletes something' },
];
for (const bad of refused) {
  test(`${bad.method ?? 'GET'} ${bad.target} (${bad.why}) is refused and the server goes on`, async () => {
    const answer = await request(bad.target, bad.method);
    assert.ok(answer.status >= 400 && answer.status < 500, `status ${answer.status}`);
    assert.ok(!answer.body.includes(secret), 'the file outside the site was served');
    assert.equal((await request('/index.html')).status, 200, 'the server stopped serving');
  });
}

// What a user starts: it says it serves on loopback, and it is reachable there and nowhere else
// (127.0.0.2 is another address of this machine, as a network interface's would be).
test('the command serves on 127.0.0.1 only, as it says', async () => {
  const command = spawn(process.execPath, [path.join(top, 'scripts/web-server.mjs'), site, '0']);
  try {
    const said = await new Promise((resolve, reject) => {
      let out = '';
      command.stdout.on('data', (data) => {
        out += data;
        if (out.includes('\n')) resolve(out);
      });
      command.on('exit', (code) => reject(new Error(`exited with ${code}: ${out}`)));
    });
    const url = said.match(/at (http:\/\/127\.0\.0\.1:(\d+)\/)/);
    assert.ok(url, said);
    assert.match(said, /loopback only/);
    const port = url[2];
    assert.equal((await request('/index.html', 'GET', port)).status, 200);
    await assert.rejects(new Promise((resolve, reject) => {
      const socket = net.connect(Number(port), '127.0.0.2');
      socket.on('connect', () => { socket.destroy(); resolve(); });
      socket.on('error', reject);
    }), { code: 'ECONNREFUSED' });
  } finally {
    command.kill();
  }
});

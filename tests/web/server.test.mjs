// The loopback server that scripts/web.sh serve runs, as a browser or any other local program
// meets it: a small site in a folder beside a file that must never be served, real requests over
// TCP, and the command a user starts. Run by scripts/web.sh test.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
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
    'sub/index.html', 'data.json']) {
    fs.writeFileSync(path.join(site, name), `contents of ${name}`);
  }
  fs.writeFileSync(path.join(folder, 'secret.txt'), secret);
  server = await serve(site);
});

after(async () => {
  await server?.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

// The request as written, sent over a socket: no client library normalises the path first. A
// server that answers nothing within a few seconds gives no status.
function request(target, method = 'GET', port = new URL(server.url).port) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(port), '127.0.0.1');
    socket.setTimeout(5000, () => socket.destroy());
    let answer = '';
    socket.on('connect', () => socket.write(`${method} ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`));
    socket.on('data', (data) => { answer += data; });
    socket.on('error', reject);
    socket.on('close', () => {
      const [head, ...body] = answer.split('\r\n\r\n');
      const [status, ...fields] = head.split('\r\n');
      const headers = Object.fromEntries(fields.map((f) => {
        const colon = f.indexOf(':');
        return [f.slice(0, colon).toLowerCase(), f.slice(colon + 1).trim()];
      }));
      resolve({ status: Number(status.split(' ')[1]), headers, body: body.join('\r\n\r\n') });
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

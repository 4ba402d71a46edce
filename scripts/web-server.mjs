// Serves a folder on the loopback interface as a careful static host does: its files only, with
// their types and the strict Content-Security-Policy such a host may send; a file named by a hash
// of its content kept by browsers for ever, the others asked after each time; and a precompressed
// copy beside a file (NAME.br, NAME.gz) in its place where the request accepts it. Node's own
// modules only. Used by scripts/web.sh serve and by the web suite.
// Usage: node scripts/web-server.mjs DIR [PORT]   (PORT 0 takes any free one)
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const policy =
  "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
  '.svg': 'image/svg+xml',
};

// A name such as cube-frame-viewer.0123456789.js: its content never changes.
const hashedName = /\.[0-9a-f]{10}\.[a-z0-9]+$/;
export const cacheControl = (file) =>
  hashedName.test(path.basename(file)) ? 'public, max-age=31536000, immutable' : 'no-cache';

// The copies a host may keep beside a file, best first, as Content-Encoding names them.
const encodings = [['br', '.br'], ['gzip', '.gz']];

// The encodings that an Accept-Encoding field accepts, by their weight (q=0 refuses one).
function accepted(field = '') {
  const weights = new Map();
  for (const item of field.split(',')) {
    const [name, ...params] = item.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim().match(/^q=([0-9.]+)$/)).find(Boolean);
    if (name) weights.set(name, q ? Number(q[1]) : 1);
  }
  const weight = (name) => weights.get(name) ?? weights.get('*') ?? 0;
  return encodings.filter(([name]) => weight(name) > 0)
    .sort((a, b) => weight(b[0]) - weight(a[0]));
}

// The file, or the best copy of it that the request accepts, with its encoding.
function variant(file, acceptEncoding, done) {
  const wanted = accepted(acceptEncoding);
  const next = (i) => {
    if (i === wanted.length) {
      fs.readFile(file, (error, data) => done(error, data, null));
      return;
    }
    fs.readFile(file + wanted[i][1], (error, data) => (error ? next(i + 1) : done(null, data, wanted[i][0])));
  };
  next(0);
}

// Resolves once the server listens on 127.0.0.1; `url` is its address, `requests` the paths asked
// for so far.
export function serve(dir, port = 0) {
  const root = path.resolve(dir);
  const requests = [];
  const server = http.createServer((request, response) => {
    // A path that does not decode, or that holds a NUL (which no file name can), is the asker's
    // fault: refused, and the server goes on serving.
    let wanted;
    try {
      wanted = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (wanted.includes('\0')) {
      response.writeHead(400).end();
      return;
    }
    requests.push(wanted);
    // Decoded, an encoded slash is a slash: joined and normalised, the path must still lie
    // inside the folder.
    const file = path.join(root, wanted.endsWith('/') ? wanted + 'index.html' : wanted);
    const type = types[path.extname(file)];
    if (!['GET', 'HEAD'].includes(request.method) || !file.startsWith(root + path.sep) || !type) {
      response.writeHead(404).end();
      return;
    }
    // The file itself must be there: a copy alone is no file of the site.
    fs.stat(file, (missing, stat) => {
      if (missing || !stat.isFile()) {
        response.writeHead(404).end();
        return;
      }
      variant(file, request.headers['accept-encoding'], (error, data, encoding) => {
        if (error) {
          response.writeHead(404).end();
          return;
        }
        const tag = `"${crypto.createHash('sha256').update(data).digest('base64url').slice(0, 22)}"`;
        const headers = {
          'Content-Type': type,
          'Content-Security-Policy': policy,
          'X-Content-Type-Options': 'nosniff',
          'Cache-Control': cacheControl(file),
          'Vary': 'Accept-Encoding',
          'ETag': tag,
          ...(encoding ? { 'Content-Encoding': encoding } : {}),
        };
        const tags = (request.headers['if-none-match'] ?? '').split(',').map((t) => t.trim());
        if (tags.includes(tag) || tags.includes('*')) {
          response.writeHead(304, headers).end();
          return;
        }
        response.writeHead(200, { ...headers, 'Content-Length': data.length });
        response.end(request.method === 'HEAD' ? undefined : data);
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        requests,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [dir, port = '8000'] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node scripts/web-server.mjs DIR [PORT]');
    process.exit(2);
  }
  const { url } = await serve(dir, Number(port));
  console.log(`serving ${dir} at ${url} (loopback only; Ctrl-C stops it)`);
}

// Serves a folder on the loopback interface as a careful static host does: its files only, with
// their types and the strict Content-Security-Policy such a host may send. Node's own modules
// only. Used by scripts/web.sh serve and by the web suite.
// Usage: node scripts/web-server.mjs DIR [PORT]   (PORT 0 takes any free one)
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
};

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
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': type,
        'Content-Length': data.length,
        'Content-Security-Policy': policy,
        'X-Content-Type-Options': 'nosniff',
        'Cache-Control': 'no-cache',
      });
      response.end(request.method === 'HEAD' ? undefined : data);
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

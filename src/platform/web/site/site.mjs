// Makes the page's folder from what the build made. A file that a page loads (the script, the
// module, the style sheet, the pictures) is named by a hash of its content, so that a host may
// let browsers keep it for ever, and the script and the module of one build never meet another's;
// the pages and the licences keep their names and name the others as they are now named. Beside
// every file lie its gzip and brotli copies, for a host that serves those. A page takes in a part
// with <!--#include NAME.part.html -->. The same inputs give the same bytes.
// Usage: node site.mjs OUT FILE...
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [out, ...inputs] = process.argv.slice(2);
if (!out || inputs.length === 0) {
  console.error('usage: node site.mjs OUT FILE...');
  process.exit(2);
}

// Pages and licences are asked for by their names; every other file by its hashed name.
const named = /\.(html|txt)$/;
const text = /\.(html|txt|js|css|svg)$/;
const part = /\.part\.html$/;

const files = new Map(inputs.map((input) => [path.basename(input), fs.readFileSync(input)]));

// A style sheet's comments and spacing are for the one who reads its source: the page's first
// frame waits for the sheet, and they were two fifths of its bytes. A space before a colon stays:
// in a selector it says "any descendant".
for (const [name, content] of files) {
  if (!name.endsWith('.css')) continue;
  const bare = content.toString('utf8').replace(/\/\*[^]*?\*\//g, '')
    .replace(/\s*([{};,])\s*/g, '$1').replace(/:\s+/g, ':').replace(/;}/g, '}');
  files.set(name, Buffer.from(bare.trim(), 'utf8'));
}

// The file's content with every name of another file that it holds replaced by that file's name
// in the folder. A name stands between characters that a file name cannot hold there.
function renamed(content, names) {
  let result = content.toString('utf8');
  for (const [from, to] of names) {
    const escaped = from.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    result = result.replace(new RegExp(`(?<![\\w.-])${escaped}(?![\\w-]|\\.\\w)`, 'g'), to);
  }
  return Buffer.from(result, 'utf8');
}

// The hash stands before the type: how-it-works.fr.svg is how-it-works.fr.0123456789.svg.
function hashed(name, content) {
  const hash = crypto.createHash('sha256').update(content).digest('hex').slice(0, 10);
  const dot = name.lastIndexOf('.');
  return `${name.slice(0, dot)}.${hash}${name.slice(dot)}`;
}

// The parts a page includes, in place.
for (const [name, content] of files) {
  if (!named.test(name) || part.test(name)) continue;
  const page = content.toString('utf8').replace(/<!--#include ([\w.-]+) -->\n?/g, (_, wanted) => {
    if (!files.has(wanted)) throw new Error(`${name} includes ${wanted}, which is not given`);
    return files.get(wanted).toString('utf8');
  });
  files.set(name, Buffer.from(page, 'utf8'));
}
for (const name of [...files.keys()].filter((n) => part.test(n))) files.delete(name);

// The page that follows its reader's language (its <html> names the languages it has a page in)
// stands also at the address of its own language, where it follows no one: en.html beside
// index.html.
for (const [name, content] of [...files]) {
  const page = content.toString('utf8');
  const html = page.match(/<html lang="(\w+)" data-languages="[\w ]+">/);
  if (!html) continue;
  const own = `${html[1]}.html`;
  if (files.has(own)) throw new Error(`${name} follows its reader's language, and ${own} is given too`);
  files.set(own, Buffer.from(page.replace(html[0], `<html lang="${html[1]}">`), 'utf8'));
}

// Files named for their content, each once the files it names are: the script names the module.
const names = new Map();
let pending = [...files.keys()].filter((n) => !named.test(n)).sort();
while (pending.length > 0) {
  const ready = pending.filter((name) => !text.test(name) ||
    pending.every((other) => other === name || !files.get(name).includes(other)));
  if (ready.length === 0) throw new Error(`these files name one another: ${pending.join(' ')}`);
  for (const name of ready) {
    const content = text.test(name) ? renamed(files.get(name), names) : files.get(name);
    names.set(name, hashed(name, content));
    files.set(name, content);
  }
  pending = pending.filter((name) => !ready.includes(name));
}
for (const name of [...files.keys()].filter((n) => named.test(n))) {
  files.set(name, renamed(files.get(name), names));
}

fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });
for (const [name, content] of files) {
  const file = path.join(out, names.get(name) ?? name);
  fs.writeFileSync(file, content);
  // gzip's header carries no name and no time; both at their highest level.
  fs.writeFileSync(`${file}.gz`, zlib.gzipSync(content, { level: 9 }));
  fs.writeFileSync(`${file}.br`, zlib.brotliCompressSync(content, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: content.length,
    },
  }));
}

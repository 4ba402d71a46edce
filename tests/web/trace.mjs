// The native viewer's frames as apitrace records them (scripts/web.sh dumps each trace of
// reference-frames into NAME.calls, its blobs into NAME.blobs), and the page's capture of a frame,
// each made into the list of calls they must share: the frame's GL calls in order, GLU's among
// them, with the toolkit's own calls aside, for each toolkit makes them its own way. freeglut draws
// its solid cube from vertex arrays and the page's toolkit from glBegin and glEnd: both are one
// glutSolidCube(size). freeglut's swap flushes first and then swaps through GLX: both are one
// glutSwapBuffers().
import fs from 'node:fs';
import path from 'node:path';

// The arguments of a call as written between its parentheses, split where a comma stands outside
// any braces or parentheses.
function split(text) {
  const args = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < text.length; i += 1) {
    if ('{('.includes(text[i])) depth += 1;
    if ('})'.includes(text[i])) depth -= 1;
    if (text[i] === ',' && depth === 0) {
      args.push(text.slice(start, i).trim());
      start = i + 1;
    }
  }
  if (text.trim() !== '') args.push(text.slice(start).trim());
  return args;
}

// "[no ]name(args) = answer", with apitrace's "name = value" arguments taken at their values and
// its number of the call, where it gives one.
function parse(line) {
  const m = line.match(/^(?:(\d+) )?(\w+)\((.*)\)(?: = (.*?))?(?: \/\/ fake)?$/);
  if (!m) return null;
  const args = split(m[3]).map((arg) => arg.replace(/^\w+ = /, ''));
  return { name: m[2], args, answer: m[4], ...(m[1] && { no: Number(m[1]) }) };
}

// The client-array calls of freeglut's solid cube.
const cubeCalls = /^gl(Enable|Disable)ClientState$|^gl(Vertex|Normal|TexCoord)Pointer$|^glDraw(Elements|Arrays)$/;

// The frames of the dumped trace NAME, each the calls from the end of the frame before (the
// glGetError after its swap) to its own glGetError.
export function nativeFrames(dir, name) {
  const blobs = path.join(dir, `${name}.blobs`);
  const frames = [];
  let calls = [];
  let swapped = false;
  for (const line of fs.readFileSync(path.join(dir, `${name}.calls`), 'utf8').split('\n')) {
    const call = parse(line);
    if (!call || (call.name.startsWith('glX') && call.name !== 'glXSwapBuffers')) continue;
    calls.push(call);
    if (call.name === 'glXSwapBuffers') swapped = true;
    if (call.name === 'glGetError' && swapped) {
      frames.push(nativeShared(calls, blobs));
      calls = [];
      swapped = false;
    }
  }
  return frames;
}

function nativeShared(calls, blobs) {
  const shared = [];
  for (let i = 0; i < calls.length; i += 1) {
    const call = calls[i];
    if (cubeCalls.test(call.name)) {
      // The cube's edge, from its vertices: twice the farthest coordinate from its centre.
      let edge = null;
      for (; i < calls.length && cubeCalls.test(calls[i].name); i += 1) {
        if (calls[i].name !== 'glVertexPointer') continue;
        const file = calls[i].args[3].match(/blob\("([^"]+)"\)/)[1];
        const bytes = fs.readFileSync(path.join(blobs, file));
        const floats = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
        edge = 2 * Math.max(...Array.from(floats, Math.abs));
      }
      i -= 1;
      shared.push({ name: 'glutSolidCube', args: [String(edge)], no: calls[i].no });
    } else if (call.name === 'glFlush' && calls[i + 1]?.name === 'glXSwapBuffers') {
      shared.push({ name: 'glutSwapBuffers', args: [], no: calls[i + 1].no });
      i += 1;
    } else {
      shared.push(call);
    }
  }
  return shared;
}

// The capture as the page lists it ({line, index, inner: [...]} for each call, its place among the
// frame's calls and its GL calls inside a GLU or GLUT call): GLU's calls give way to the GL calls they make, which natively are the
// program's own; a toolkit's call stands for its own.
export function captureShared(items) {
  const shared = [];
  for (const item of items) {
    const call = parse(item.line);
    if (!call) continue;  // a line printed
    if (/^glu[A-Z]/.test(call.name)) {
      shared.push(...captureShared(item.inner ?? []));
    } else {
      shared.push({ ...call, index: item.index });
    }
  }
  return shared;
}

function sameValue(a, b) {
  const x = Number(a);
  const y = Number(b);
  if (a !== '' && b !== '' && Number.isFinite(x) && Number.isFinite(y)) return Math.abs(x - y) <= 1e-5;
  const bits = (value) => value.split(/\s*\|\s*/).sort().join(' | ');
  if (a.includes('|') || b.includes('|')) return bits(a) === bits(b);
  if (a.startsWith('{') && b.startsWith('{')) {
    const [p, q] = [split(a.slice(1, -1)), split(b.slice(1, -1))];
    return p.length === q.length && p.every((v, k) => sameValue(v, q[k]));
  }
  return a === b;
}

function shown(call) {
  return `${call.name}(${call.args.join(', ')})${call.answer === undefined ? '' : ` = ${call.answer}`}`;
}

// Where the two lists first part, with the calls around it; null where they are the same calls
// in the same order with the same arguments (numbers within 1e-5) and answers.
export function firstDifference(native, captured) {
  const count = Math.max(native.length, captured.length);
  for (let i = 0; i < count; i += 1) {
    const a = native[i];
    const b = captured[i];
    const same = a && b && a.name === b.name && a.args.length === b.args.length &&
      a.args.every((v, k) => sameValue(v, b.args[k])) && (a.answer ?? '') === (b.answer ?? '');
    if (!same) {
      const around = (list) => list.slice(Math.max(0, i - 2), i + 2).map(shown).join(' | ');
      return `call ${i} of ${native.length} natively, ${captured.length} captured: natively ` +
        `${a ? shown(a) : 'nothing'}, captured ${b ? shown(b) : 'nothing'}\n  native:   ${around(native)}\n` +
        `  captured: ${around(captured)}`;
    }
  }
  return null;
}

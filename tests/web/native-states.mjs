// The GL state the native viewer leaves after each call of its last frame that GL can be asked
// about (none between glBegin and glEnd), as apitrace's replay of its trace dumps it, and the
// frame's picture after each of its draws, as the replay snapshots it, for the capture's views of
// the state and of a pixel's history to be held to. Writes DIR/NAME.states.json and
// DIR/NAME.draw-K.png (K from 1) for each trace named.
// Usage: node tests/web/native-states.mjs DIR NAME...   (under an X server, as the replay draws)
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { nativeFrames } from './trace.mjs';

const run = promisify(execFile);

// What the capture shows, by the query that gives it, from the dump's parameters: all of it but
// light 0's switch, which the dump leaves out.
const queries = {
  'glGetFloatv(GL_MATRIX_MODE)': (p) => p.GL_MATRIX_MODE,
  'glGetFloatv(GL_MODELVIEW_MATRIX)': (p) => p.GL_MODELVIEW_MATRIX,
  'glGetFloatv(GL_MODELVIEW_STACK_DEPTH)': (p) => [p.GL_MODELVIEW_STACK_DEPTH],
  'glGetFloatv(GL_PROJECTION_MATRIX)': (p) => p.GL_PROJECTION_MATRIX,
  'glGetFloatv(GL_PROJECTION_STACK_DEPTH)': (p) => [p.GL_PROJECTION_STACK_DEPTH],
  'glGetFloatv(GL_VIEWPORT)': (p) => p.GL_VIEWPORT,
  'glGetFloatv(GL_COLOR_CLEAR_VALUE)': (p) => p.GL_COLOR_CLEAR_VALUE,
  'glGetFloatv(GL_CURRENT_NORMAL)': (p) => p.GL_CURRENT_NORMAL,
  'glGetFloatv(GL_CURRENT_COLOR)': (p) => p.GL_CURRENT_COLOR,
  'glIsEnabled(GL_LIGHTING)': (p) => p.GL_LIGHTING,
  'glIsEnabled(GL_NORMALIZE)': (p) => p.GL_NORMALIZE,
  'glIsEnabled(GL_DEPTH_TEST)': (p) => p.GL_DEPTH_TEST,
  'glGetLightfv(GL_LIGHT0, GL_AMBIENT)': (p) => p.GL_LIGHT0.GL_AMBIENT,
  'glGetLightfv(GL_LIGHT0, GL_DIFFUSE)': (p) => p.GL_LIGHT0.GL_DIFFUSE,
  'glGetLightfv(GL_LIGHT0, GL_POSITION)': (p) => p.GL_LIGHT0.GL_POSITION,
  'glGetMaterialfv(GL_FRONT, GL_AMBIENT)': (p) => p.GL_FRONT.GL_AMBIENT,
  'glGetMaterialfv(GL_FRONT, GL_DIFFUSE)': (p) => p.GL_FRONT.GL_DIFFUSE,
  'glGetMaterialfv(GL_FRONT, GL_EMISSION)': (p) => p.GL_FRONT.GL_EMISSION,
};

async function dumpState(trace, no) {
  const { stdout } = await run('apitrace', ['replay', `--dump-state=${no}`, trace],
    { maxBuffer: 64 << 20 });
  // The dump quotes the driver's strings with their control characters as they are.
  const parameters = JSON.parse(stdout.replace(/[\u0000-\u001f]/g, ' ')).parameters;
  return Object.fromEntries(Object.entries(queries).map(([query, read]) => [query, read(parameters)]));
}

const [dir, ...names] = process.argv.slice(2);
for (const name of names) {
  const frame = nativeFrames(dir, name).at(-1);
  // The calls after which GL answers queries: outside glBegin and glEnd. The toolkit's own calls
  // (its cube, its swap) are made its own way by each toolkit and are left out.
  const asked = [];
  let drawing = false;
  frame.forEach((call, index) => {
    if (call.name === 'glBegin') drawing = true;
    if (call.name === 'glEnd') drawing = false;
    if (!drawing && !/^glut/.test(call.name)) asked.push({ index, call: call.name, no: call.no });
  });
  const trace = path.join(dir, `${name}.trace`);
  let next = 0;
  const worker = async () => {
    while (next < asked.length) {
      const entry = asked[next++];
      entry.state = await dumpState(trace, entry.no);
    }
  };
  await Promise.all(Array.from({ length: os.availableParallelism() }, worker));
  fs.writeFileSync(path.join(dir, `${name}.states.json`), JSON.stringify(asked));
  console.log(`${name}: the state after ${asked.length} of the last frame's ${frame.length} calls`);

  // A draw ends with a rod's last strip, or is the toolkit's cube.
  const drawn = frame.filter((call, index) => call.name === 'glutSolidCube' ||
    (call.name === 'glEnd' && frame[index + 1]?.name !== 'glBegin')).map((call) => call.no);
  const prefix = path.join(dir, `${name}.draw-`);
  await run('apitrace', ['replay', `--snapshot=${drawn.join(',')}`, `--snapshot-prefix=${prefix}`, trace]);
  drawn.forEach((no, k) => fs.renameSync(`${prefix}${String(no).padStart(10, '0')}.png`, `${prefix}${k + 1}.png`));
  console.log(`${name}: the picture after each of its ${drawn.length} draws`);
}

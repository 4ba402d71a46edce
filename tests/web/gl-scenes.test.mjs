// The generated scenes (tests/gl_scenes.cpp) drawn by the page's own OpenGL layer in each engine,
// held to what Mesa drew of each in a window of its own (gl-scenes, natively): the same glGetError
// answers in the same order, the same picture within the tolerance below, and where the layer
// does not draw a call, the program stopped there with a line that names it. WEB_GL_SCENES names
// the file of Mesa's scenes, WEB_GL_CALLS the folder the build made the page's program in. Run by
// scripts/web.sh test on the suite's seeds, and by scripts/gl-scenes.sh on as many as it is asked.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { selected } from './engines.mjs';
import { openProgram } from './program-page.mjs';

const mesa = process.env.WEB_GL_SCENES;
const size = 32;

// A pixel is the same where each channel is within `steps` of Mesa's: a vertex's colour is lit
// and interpolated in single floats by both, and rounded to a byte by each its own way. A pixel
// further off is an edge the two rasterisers placed a pixel apart, where it passes through pixel
// centres (the scenes' vertices lie on a grid of half pixels): it is let by where each channel
// lies within the range that channel takes within a pixel of it in the other picture, each way,
// and no more than `displaced` such pixels in a scene, where a fault moves or colours whole faces.
// Beyond those, an engine may draw a few pixels of its own (engines.mjs, strayPixels). Seen on
// Debian 12, 300 scenes: Firefox and WebKit, which draw WebGL with Mesa's llvmpipe as the native
// program does, no pixel off by more than `steps` but at edges, at most 8 such a scene; Chromium
// the same but for at most 4 pixels a scene.
export const steps = 2;
export const displaced = 24;

function rgbAt(hex, x, y) {
  const i = 6 * (y * size + x);
  return [0, 2, 4].map((k) => parseInt(hex.slice(i + k, i + k + 2), 16));
}

const near = (a, b) => a.every((v, k) => Math.abs(v - b[k]) <= steps);

// Whether each channel of the colour lies within the range that channel takes within a pixel of
// (x, y) in the picture.
function within(hex, x, y, colour) {
  const low = [255, 255, 255];
  const high = [0, 0, 0];
  for (let dy = -1; dy <= 1; dy += 1) {
    for (let dx = -1; dx <= 1; dx += 1) {
      const nx = x + dx;
      const ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= size || ny >= size) continue;
      rgbAt(hex, nx, ny).forEach((v, k) => {
        low[k] = Math.min(low[k], v);
        high[k] = Math.max(high[k], v);
      });
    }
  }
  return colour.every((v, k) => v >= low[k] - steps && v <= high[k] + steps);
}

// A query's answer is Mesa's where each number is within a float's rounding of it: the layer
// multiplies its matrices in single floats as Mesa does, and turns by the same sines and cosines
// but for their last bit.
export const answerTolerance = 1e-5;

function answersDiffer(wanted, got) {
  if (got.length !== wanted.length) return `${got.length} queries answered; Mesa answered ${wanted.length}`;
  for (let i = 0; i < wanted.length; i += 1) {
    const a = wanted[i].split(' ').map(Number);
    const b = got[i].split(' ').map(Number);
    if (a.length !== b.length || a.some((v, k) => !(Math.abs(v - b[k]) <= answerTolerance * Math.max(1, Math.abs(v))))) {
      return `query ${i + 1} answered ${got[i]}; Mesa ${wanted[i]}`;
    }
  }
  return null;
}

// What differs between Mesa's scene and the layer's, in words, or null.
export function compare(wanted, got, strayPixels = 0) {
  if (got.scene !== wanted.scene) return `the page made another scene of this seed (${got.scene}, not ${wanted.scene})`;
  if (wanted.stops !== undefined) {
    return got.stopped === wanted.stops ? null
      : `the layer ${got.stopped ? `stopped with "${got.stopped}"` : 'drew it'}, where it must stop with "${wanted.stops}"`;
  }
  if (got.stopped) return `the layer stopped with "${got.stopped}"`;
  if (JSON.stringify(got.errors) !== JSON.stringify(wanted.errors)) {
    return `glGetError gave ${got.errors.join(', ')}; Mesa ${wanted.errors.join(', ')}`;
  }
  const answered = answersDiffer(wanted.answers, got.answers);
  if (answered) return answered;
  const off = [];
  for (let y = 0; y < size; y += 1) {
    for (let x = 0; x < size; x += 1) {
      const a = rgbAt(wanted.rgb, x, y);
      const b = rgbAt(got.rgb, x, y);
      if (near(a, b)) continue;
      const edge = within(got.rgb, x, y, a) && within(wanted.rgb, x, y, b);
      off.push({ x, y, wanted: a, got: b, edge });
    }
  }
  const wrong = off.filter((p) => !p.edge);
  if (wrong.length <= strayPixels && off.length - wrong.length <= displaced) return null;
  const first = wrong[0] ?? off[0];
  return `${wrong.length} pixels differ (at most ${strayPixels} may) and ${off.length - wrong.length} ` +
    `more stand a pixel apart (at most ${displaced} may); the first at (${first.x}, ${first.y}) from the bottom left: ` +
    `Mesa ${first.wanted.join(' ')}, the layer ${first.got.join(' ')}`;
}

// A failing scene as a case of tests/gl_calls.cpp, to paste into its table.
export function asRow(wanted, why) {
  const lines = wanted.code.trimEnd().split('\n');
  // The queries' answers land in an array as long as the longest.
  if (/\banswer\b/.test(wanted.code)) lines.unshift('GLfloat answer[16];');
  const body = lines.map((line) => `             ${line}`).join('\n');
  return `// seed ${wanted.seed}: ${why}\n{"Seed${wanted.seed}",\n [](Seen& seen) {\n${body}\n },\n` +
    ` {${(wanted.errors ?? []).map((e) => `"${e}"`).join(', ')}}},`;
}

function readMesa() {
  return fs.readFileSync(mesa, 'utf8').trim().split('\n').map((line) => JSON.parse(line));
}

for (const engine of selected()) {
  describe(`${engine.name}: generated scenes drawn by the page's layer and by Mesa`, () => {
    let program;

    before(async () => {
      assert.ok(mesa, 'WEB_GL_SCENES names the file of the scenes Mesa drew');
      program = await openProgram(engine, 'gl-scenes.js');
    });

    after(() => program?.close());

    // The seeds from the first Mesa drew to its last: a page runs them on until the layer stops
    // the program, and the next page goes on from the scene after. With the scenes, each page's
    // first seed, how it ended, the address it ended at, how many lines it printed and the seeds
    // they name, and any other line, for a case that fails.
    async function draw(first, last) {
      const drawn = new Map();
      const pages = [];
      let next = first;
      while (next <= last) {
        const { ended, printed, address } = await program.run(`?first=${next}&count=${last - next + 1}`, 120000);
        const seeds = printed.map((line) => line.match(/^\{"seed":(\d+)/)?.[1]).filter(Boolean);
        pages.push({
          first: next, ended: String(ended).slice(0, 200), address, printed: printed.length,
          seeds: seeds.length ? `${seeds[0]} to ${seeds.at(-1)}` : 'none',
          others: printed.filter((line) => !line.startsWith('{')).slice(0, 5).map((line) => line.slice(0, 200)),
        });
        // A scene's seed and digest as it starts, its outcome once drawn.
        for (const line of printed.filter((l) => l.startsWith('{'))) {
          const scene = JSON.parse(line);
          drawn.set(scene.seed, { ...drawn.get(scene.seed), ...scene });
          next = scene.seed + (scene.rgb === undefined ? 0 : 1);
        }
        if (ended === 0) break;
        const stopped = String(ended).match(/^aborted: (.*)$/s);
        assert.ok(stopped, `the program ended with ${ended} in seed ${next}`);
        drawn.set(next, { ...drawn.get(next), stopped: stopped[1] });
        next += 1;
      }
      return { drawn, pages };
    }

    test('each scene gives the errors and the picture Mesa gives', async () => {
      const wanted = readMesa();
      assert.ok(wanted.length > 0, 'Mesa drew no scene');
      const { drawn, pages } = await draw(wanted[0].seed, wanted.at(-1).seed);
      const failing = [];
      for (const scene of wanted) {
        const got = drawn.get(scene.seed);
        const why = got ? compare(scene, got, engine.strayPixels) : 'the page drew no such scene';
        if (why) failing.push(asRow(scene, why));
      }
      assert.equal(failing.length, 0,
        `${failing.length} of ${wanted.length} scenes differ from Mesa's; the first of them:\n\n` +
        `${failing.slice(0, 3).join('\n\n')}\n\nthe pages run: ${JSON.stringify(pages)}`);
    });
  });
}

// The table of OpenGL calls (tests/gl_calls.cpp) against the page's own OpenGL layer, in each
// engine: what it gives for each case is what the system's OpenGL gives (gl_calls_test.cpp), and
// where a case makes a call the layer does not draw, the program stops there, naming it.
// WEB_GL_CALLS names the folder the build made the table's program in. Run by scripts/web.sh test.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { selected } from './engines.mjs';
import { openProgram } from './program-page.mjs';

for (const engine of selected()) {
  describe(`${engine.name}: the table of OpenGL calls in the page's layer`, () => {
    let program;

    before(async () => {
      program = await openProgram(engine, 'gl-calls.js');
    });

    after(() => program?.close());

    // The program runs every case of the table and says each on a line: a test each.
    test('each case gives what the system\'s OpenGL gives', async (t) => {
      const { ended, printed } = await program.run();
      assert.equal(ended, 0, `the program ended with ${ended}: ${printed.join('\n')}`);
      assert.ok(printed.length > 0, 'the program ran no case');
      for (const line of printed) {
        const { name, seen, wanted, place, stops } = JSON.parse(line);
        if (stops === undefined) {
          await t.test(name, () => assert.deepEqual(seen, wanted));
          continue;
        }
        // Alone in a page of its own: the layer stops the program at the call, naming it.
        await t.test(name, async () => {
          const end = await program.run(`?case=${place}`);
          assert.equal(end.ended, `aborted: ${stops}`, `the case ran on: ${end.printed.join('\n')}`);
        });
      }
    });
  });
}

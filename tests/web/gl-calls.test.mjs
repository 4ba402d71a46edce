// The table of OpenGL calls (tests/gl_calls.cpp) against the page's own OpenGL layer, in each
// engine: what it gives for each case is what the system's OpenGL gives (gl_calls_test.cpp), and
// where a case makes a call the layer does not draw, the program stops there, naming it.
// WEB_GL_CALLS names the folder the build made the table's program in. Run by scripts/web.sh test.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { serve } from '../../scripts/web-server.mjs';
import { selected } from './engines.mjs';
import { launch } from './driver.mjs';

const program = process.env.WEB_GL_CALLS;
const here = path.dirname(fileURLToPath(import.meta.url));

for (const engine of selected()) {
  describe(`${engine.name}: the table of OpenGL calls in the page's layer`, () => {
    let folder;
    let server;
    let browser;

    before(async () => {
      assert.ok(program, 'WEB_GL_CALLS names the folder of the gl-calls program');
      folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gl-calls-'));
      fs.copyFileSync(path.join(here, 'gl-calls.html'), path.join(folder, 'index.html'));
      fs.copyFileSync(path.join(program, 'gl-calls.js'), path.join(folder, 'program.js'));
      server = await serve(folder);
      browser = await launch(engine);
    });

    after(async () => {
      await browser?.close();
      await server?.close();
      if (folder) fs.rmSync(folder, { recursive: true, force: true });
    });

    // The program runs every case of the table and says each on a line: a test each.
    test('each case gives what the system\'s OpenGL gives', async (t) => {
      const page = await browser.newPage();
      await page.goto(server.url);
      await page.waitForFunction(() => window.ended !== undefined, { timeout: 30000 });
      const { ended, printed } = await page.evaluate(() => ({ ended: window.ended, printed: window.printed }));
      await page.close();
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
          const alone = await browser.newPage();
          await alone.goto(`${server.url}?case=${place}`);
          await alone.waitForFunction(() => window.ended !== undefined, { timeout: 30000 });
          const end = await alone.evaluate(() => ({ ended: window.ended, printed: window.printed }));
          await alone.close();
          assert.equal(end.ended, `aborted: ${stops}`, `the case ran on: ${end.printed.join('\n')}`);
        });
      }
    });
  });
}

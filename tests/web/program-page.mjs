// A test program of the page's OpenGL layer (the calls table, the generated scenes) in a page of
// its own in an engine: its canvas the window, what it printed and how it ended read back.
// WEB_GL_CALLS names the folder the build made the programs in.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../../scripts/web-server.mjs';
import { launch } from './driver.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

export async function openProgram(engine, file) {
  const programs = process.env.WEB_GL_CALLS;
  assert.ok(programs, `WEB_GL_CALLS names the folder of ${file}`);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gl-program-'));
  fs.copyFileSync(path.join(here, 'gl-calls.html'), path.join(folder, 'index.html'));
  fs.copyFileSync(path.join(programs, file), path.join(folder, 'program.js'));
  const server = await serve(folder);
  const browser = await launch(engine, { program: true });
  return {
    // The program run once at the page's address with the query given, to its end: its status
    // (or "aborted: " and why), the lines it printed, and the address the page ended at and how
    // it came there (a navigation or a reload).
    async run(query = '', timeout = 30000) {
      const page = await browser.newPage();
      await page.goto(`${server.url}${query}`);
      await page.waitForFunction(() => window.ended !== undefined, { timeout });
      const end = await page.evaluate(() => ({
        ended: window.ended, printed: window.printed,
        address: `${location.href} (${performance.getEntriesByType('navigation')[0]?.type})`,
      }));
      await page.close();
      return end;
    },
    async close() {
      await browser.close();
      await server.close();
      fs.rmSync(folder, { recursive: true, force: true });
    },
  };
}

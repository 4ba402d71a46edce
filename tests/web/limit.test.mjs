// The hand-written WebGL page that the web page's start-up is measured against (bench/web/model.html)
// draws what the viewer draws: its first, turned and flat frames are the native viewer's, as the
// suite checks the page's own. A floor that drew less would make the page look slower than it is.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { serve } from '../../scripts/web-server.mjs';
import { selected } from './engines.mjs';
import { Viewer, allFlat, alike, describe as differ, launch, reference } from './driver.mjs';

const bench = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../bench/web');

// Each picture by the view the hash asks for, as input would have turned the viewer.
const frames = [
  { name: 'first', hash: '' },
  { name: 'right30', hash: '#angleY=30' },
  { name: 'down20', hash: '#angleX=20' },
];

for (const engine of selected()) {
  describe(`${engine.name}: the hand-written page`, () => {
    let server;
    let browser;

    before(async () => {
      server = await serve(bench);
      browser = await launch(engine);
    });

    afterEach(() => Viewer.closeAll());

    after(async () => {
      await browser?.close();
      await server?.close();
    });

    for (const { name, hash } of frames) {
      test(`draws the native ${name} frame`, async () => {
        const wanted = reference(name);
        const viewer = await Viewer.open(engine, browser, `${server.url}model.html${hash}`);
        const shot = await viewer.waitForPicture((s) => alike(s, wanted, engine), 20000);
        assert.ok(alike(shot, wanted, engine), `${name}: ${differ(shot, wanted, engine)}`);
        assert.deepEqual(viewer.errors, []);
      });
    }

    test('draws the native flat frame', async () => {
      const viewer = await Viewer.open(engine, browser, `${server.url}model.html#flat`);
      const shot = await viewer.waitForPicture(allFlat, 20000);
      assert.ok(allFlat(shot), 'some pixels are neither the background nor the flat colour');
      assert.ok(alike(shot, reference('flat'), engine), `flat: ${differ(shot, reference('flat'), engine)}`);
    });
  });
}

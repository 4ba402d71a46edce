// axe-core's rules over the built page in every engine, as accessibility auditors run them: every
// WCAG 2.0, 2.1 and 2.2 rule of levels A and AA and axe's best practices, on the page in each
// language as a reader leaves it (first shown, the calls panel open, after a turn, after Escape)
// and on how it works in each language. Nothing found and nothing axe cannot decide. axe's script
// is served beside the page, so that the page's own policy stays as it is. Run by
// scripts/web.sh test.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';

import { selected } from './engines.mjs';
import { Viewer, copySite, launch, servePage, site } from './driver.mjs';

const axeScript = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa', 'best-practice'];

// The page's folder with axe's script beside its files.
function siteWithAxe() {
  const dir = copySite(site, 'axe-site-');
  fs.copyFileSync(axeScript, path.join(dir, 'axe.min.js'));
  return dir;
}

// What axe finds in the document as it is now, and what it could not decide: each rule with the
// elements it names.
async function audit(page) {
  return page.evaluate(async (wanted) => {
    if (!window.axe) {
      await new Promise((loaded, failed) => {
        const script = document.createElement('script');
        script.src = 'axe.min.js';
        script.onload = loaded;
        script.onerror = () => failed(new Error('axe.min.js did not load'));
        document.head.appendChild(script);
      });
    }
    const results = await window.axe.run(document, {
      runOnly: { type: 'tag', values: wanted }, resultTypes: ['violations', 'incomplete'],
    });
    const told = (rule) => `${rule.id}: ${rule.nodes.map((node) => node.target.join(' ')).join(', ')}`;
    return { violations: results.violations.map(told), incomplete: results.incomplete.map(told) };
  }, tags);
}

// The viewer's page, each state a reader may leave it in, reached by keys.
const states = [
  { what: 'first shown', reach: async () => {} },
  { what: 'with the calls panel open', reach: async (viewer) => {
    await viewer.page.focus('#calls summary');
    await viewer.key('Enter');
    await viewer.callsCome();
  } },
  { what: 'with a frame captured, a draw chosen, a call\'s state and a pixel\'s history shown and a rod opened on its calls', reach: async (viewer) => {
    await viewer.page.focus('#calls summary');
    await viewer.key('Enter');
    await viewer.callsCome();
    await viewer.page.focus('#capture-title');
    await viewer.key('Enter');
    await viewer.page.focus('#capture-next');
    await viewer.key('Enter');
    await viewer.page.focus('#viewer');
    await viewer.key('Enter');
    await viewer.page.waitForFunction(() => document.getElementById('steps')?.hidden === false &&
      !document.getElementById('capture-next').disabled, { timeout: 10000 });
    await viewer.page.focus('#step');
    await viewer.key('ArrowLeft');
    await viewer.page.focus('#call-step');
    await viewer.key('ArrowRight');
    for (const id of ['#pixel-x', '#pixel-y']) {
      await viewer.page.focus(id);
      await viewer.key('ArrowUp');
    }
    await viewer.page.waitForFunction(() => document.querySelector('#pixel-history li') !== null, { timeout: 5000 });
    await viewer.page.focus('#frame-calls summary');
    await viewer.key('Enter');
    await viewer.page.waitForFunction(() => document.querySelector('#frame-calls details ol') !== null, { timeout: 5000 });
  } },
  { what: 'after a turn and Enter', reach: async (viewer) => {
    await viewer.page.focus('#viewer');
    await viewer.key('ArrowRight');
    await viewer.key('Enter');
    await viewer.page.waitForFunction(() => document.getElementById('viewer').getAttribute('aria-valuenow') !== '0', { timeout: 5000 });
  } },
  { what: 'after Escape', reach: async (viewer) => {
    await viewer.page.focus('#viewer');
    await viewer.key('Escape');
    await viewer.page.waitForFunction(() => document.body.classList.contains('ended'), { timeout: 20000 });
  } },
];

for (const engine of selected()) {
  describe(`${engine.name}: axe-core`, () => {
    let dir;
    let server;
    let browser;

    before(async () => {
      assert.ok(site, 'WEB_SITE names the built page (dist/web)');
      dir = siteWithAxe();
      server = await servePage(dir, engine);
      browser = await launch(engine);
    });

    afterEach(() => Viewer.closeAll());

    after(async () => {
      await browser?.close();
      await server?.close();
      if (dir) fs.rmSync(dir, { recursive: true, force: true });
    });

    for (const page of ['en.html', 'fr.html']) {
      for (const state of states) {
        test(`${page} ${state.what}: nothing found, nothing undecided`, async () => {
          const viewer = await Viewer.open(engine, browser, server.url + page);
          await viewer.page.waitForFunction(() => document.getElementById('status').textContent === '', { timeout: 20000 });
          await viewer.controlsCome();
          await state.reach(viewer);
          assert.deepEqual(await audit(viewer.page), { violations: [], incomplete: [] });
          await viewer.close();
        });
      }
    }

    for (const page of ['how-it-works.html', 'how-it-works.fr.html']) {
      test(`${page}: nothing found, nothing undecided`, async () => {
        const tab = await browser.newPage();
        try {
          await tab.goto(server.url + page);
          assert.deepEqual(await audit(tab), { violations: [], incomplete: [] });
        } finally {
          await tab.close();
        }
      });
    }
  });
}

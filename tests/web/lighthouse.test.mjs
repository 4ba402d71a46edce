// Lighthouse's audits of the built page as the project's server serves it, as web developers
// audit a page: accessibility, best practices and what search engines look for, each at 100, on
// a desktop's screen and a phone's, for the page and how-it-works in each of their languages. The audits run in the engines that Lighthouse drives
// (engines.mjs), which reach nothing but 127.0.0.1. Its performance score is left out: the page's
// start-up is measured against a hand-written page instead (bench/web_bench.mjs). Run by
// scripts/web.sh test.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import lighthouse from 'lighthouse';

import { serve } from '../../scripts/web-server.mjs';
import { launch, site } from './driver.mjs';
import { selected } from './engines.mjs';

const categories = ['accessibility', 'best-practices', 'seo'];

// The pages a reader lands on: the page as its address opens it, its French, and how-it-works in
// both languages.
const pages = ['', 'fr.html', 'how-it-works.html', 'how-it-works.fr.html'];

const screens = {
  desktop: { mobile: false, width: 1350, height: 940, deviceScaleFactor: 1, disabled: false },
  mobile: { mobile: true, width: 390, height: 844, deviceScaleFactor: 3, disabled: false },
};

// What an audit found, item by item: a console's message, an element, an address.
function found(audit) {
  return (audit.details?.items ?? []).map((item) =>
    item.description ?? item.node?.snippet ?? item.url ?? JSON.stringify(item));
}

// The audits that count towards a category and did not pass, with what they say.
function failing(report, category) {
  return report.categories[category].auditRefs
    .filter((ref) => ref.weight > 0)
    .map((ref) => report.audits[ref.id])
    .filter((audit) => audit.score !== null && audit.score < 1)
    .map((audit) => `${audit.id} (${audit.title}): ${
      [audit.displayValue ?? audit.explanation ?? '', ...found(audit)].filter(Boolean).join(', ')}`);
}

for (const engine of selected().filter((e) => e.audits)) {
  describe(`${engine.name}: Lighthouse`, () => {
    let server;
    let browser;

    before(async () => {
      assert.ok(site, 'WEB_SITE names the built page (dist/web)');
      server = await serve(site);
      browser = await launch(engine);
    });

    after(async () => {
      await browser?.close();
      await server?.close();
    });

    for (const page of pages) {
      for (const [formFactor, screenEmulation] of Object.entries(screens)) {
        test(`${page || 'the page'} on a ${formFactor === 'mobile' ? 'phone' : 'desktop'}: ${categories.join(', ')} at 100`, async () => {
          const port = Number(new URL(browser.wsEndpoint()).port);
          const address = server.url + page;
          const result = await lighthouse(address, { port, output: 'json', logLevel: 'error' }, {
            extends: 'lighthouse:default',
            settings: { onlyCategories: categories, formFactor, screenEmulation, throttlingMethod: 'provided' },
          });
          const report = result.lhr;
          assert.equal(report.runtimeError, undefined, report.runtimeError?.message);
          assert.equal(report.finalDisplayedUrl, address);
          for (const category of categories) {
            assert.equal(report.categories[category].score, 1, `${category}: ${failing(report, category).join('; ')}`);
          }
        });
      }
    }
  });
}

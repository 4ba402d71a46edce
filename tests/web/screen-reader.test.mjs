// The page as a blind student hears it: Orca, as it starts with its own defaults, reads the page in
// Firefox and Chromium, in each language, and what it says is recorded (screen-reader.mjs). The
// student opens the page by its address, reaches the canvas by Tab, turns the model by the arrows,
// switches the lighting by Enter, resizes the window by its grip and ends the program by Escape,
// with no mode switched by hand. What the page should say is its own words (controls.js).
// Run by scripts/web.sh test.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

import { serve } from '../../scripts/web-server.mjs';
import { selected } from './engines.mjs';
import { alike, describe as differs, reference, site } from './driver.mjs';
import { controlWords } from './page-words.mjs';
import { ScreenReader } from './screen-reader.mjs';
import { launchWebDriver } from './webdriver.mjs';

// The page's lines heard, among what Orca says of its own (the keys echoed, "Focus mode"), with
// spaces of every width as one: speech has no narrow or unbreakable ones.
const spaced = (text) => text.replace(/\s+/gu, ' ').trim();
const heardOf = (lines, text) => lines.filter((line) => spaced(line.text).includes(spaced(text)));
const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
// What was said, one line after another, as a listener hears it: Orca 51 says a control's name,
// role, value and description each on its own, where Orca 43 and 48 say them in one.
const together = (lines) => spaced(lines.map((line) => line.text).join(' '));

// Long enough for the page's rest after a key (controls.js) and for Orca to speak: where nothing
// is heard within it, nothing was said.
const told = 1500;
// The changes the page has told, as it counts them: the number of the value it last told, which
// both controls carry.
const tellings = (page) => page.evaluate(() => Math.max(...['viewer', 'grip']
  .map((id) => Number(document.getElementById(id).getAttribute('aria-valuenow')))));

// The canvas as shown once the browser has drawn two frames more. WebKit, busy, was seen to show
// the frame before the one the page had told of: a picture is taken again until it is the one
// wanted, for a few seconds.
async function canvasShot(page) {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const box = await page.$eval('#viewer', (canvas) => {
    const r = canvas.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
  return Buffer.from(await page.screenshot({ clip: box, captureBeyondViewport: false }));
}

for (const engine of selected().filter((each) => each.screenReader)) {
  for (const [language, locale] of [['en', 'en-US'], ['fr', 'fr-FR']]) {
    describe(`${engine.name}, ${language}.html, with Orca`, () => {
      const said = controlWords(language);
      const state = said.view;
      const size = said.size;
      let server;
      let reader;
      let browser;
      let page;

      before(async () => {
        server = await serve(site);
        reader = await ScreenReader.start(locale);
        const address = `${server.url}${language}.html`;
        const options = engine.launch({ webgl: true, languages: [language], locale: reader.locale,
          screenReader: reader.browserEnv() });
        // As a student opens it from a link the teacher gave: the browser started on the page. A
        // browser just started may not have its address bar ready for keys typed into it.
        if (engine.webDriver) {
          browser = await launchWebDriver(engine, options, reader.display);
          page = await browser.newPage();
          await page.goto(address);
        } else {
          browser = await puppeteer.launch({ ...options, args: [...options.args ?? [], address] });
          page = await (await browser.waitForTarget((target) => target.url() === address, { timeout: 30000 })).page();
        }
        await reader.activate(engine.webDriver ? null : browser.process().pid);
        // The whole window seen, however far Orca scrolls the page to what it reads.
        await page.setViewport({ width: 1000, height: 900 });
        await page.waitForFunction(() => document.getElementById('grip')?.tabIndex === 0, { timeout: 30000 });
        // Orca has taken the page once it has said the canvas's value or how to use it (Chromium
        // reads the page through once it has loaded, or says what has the focus, as Firefox and
        // WebKit do), and is done once quiet: with the cores busy, a quiet second may come before
        // Orca has heard of the load.
        await reader.waitToHear((heard) => [state(true, 0, 0), said.how].some((words) => heardOf(heard, words).length > 0),
          30000, 'the page read');
        await reader.quiet(1000, 20000);
      });
      after(async () => {
        if (engine.webDriver) await page?.close();
        await browser?.close();
        await reader?.close();
        await server?.close();
      });

      test('Tab to the canvas hears what it is, lit, its two angles and how to use it, in the page\'s language', async () => {
        await reader.key('shift+Tab');
        await reader.quiet(500, 5000);
        reader.mark();
        await reader.key('Tab');
        const lines = await reader.waitToHear((heard) => heardOf(heard, said.how).length > 0, 5000, 'the canvas');
        // Orca has switched to its focus mode, and said so, before the next key.
        await reader.quiet(500, 5000);
        // Where the engine gives no role description, Orca says a slider's own role between.
        const named = engine.screenReader.roleDescription ? [`${said.name} ${said.role} ${state(true, 0, 0)}`]
          : [said.name, state(true, 0, 0)];
        assert.match(together(lines), new RegExp(named.map((words) => escaped(spaced(words))).join('.*')),
          JSON.stringify(lines));
        assert.deepEqual([...new Set(heardOf(lines, said.name).map((line) => line.language))], [language]);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'viewer');
      });

      test('two Right arrows turn it as a 30 px drag, heard once at 30°; Enter is heard as flat', async () => {
        const first = await tellings(page);
        reader.mark();
        await reader.key('Right');
        await sleep(100);
        await reader.key('Right');
        await reader.waitToHear((heard) => heardOf(heard, state(true, 0, 30)).length > 0, 10000, 'the turn');
        const right30 = reference('right30');
        const deadline = Date.now() + 5000;
        let png;
        let shot;
        do {
          png = await canvasShot(page);
          shot = PNG.sync.read(png);
        } while (!alike(shot, right30, engine) && Date.now() < deadline);
        if (process.env.WEB_SCREENSHOTS) fs.writeFileSync(`${process.env.WEB_SCREENSHOTS}/orca-${engine.key}-${language}.png`, png);
        assert.ok(alike(shot, right30, engine), differs(shot, right30, engine));

        // Nothing more of it once it has rested.
        await sleep(told);
        const turned = reader.heard();
        assert.deepEqual(heardOf(turned, state(true, 0, 30)).map((line) => line.language), [language],
          JSON.stringify(turned));
        assert.deepEqual(heardOf(turned, '15°'), [], 'the first press was said');
        assert.equal(await tellings(page), first + 1, 'the turn told more than once');
        reader.mark();
        await reader.key('Return');
        await reader.waitToHear((heard) => heardOf(heard, state(false, 0, 30)).length > 0, 10000, 'flat');
        await sleep(told);
        const flat = reader.heard();
        assert.equal(heardOf(flat, state(false, 0, 30)).length, 1, JSON.stringify(flat));
        assert.equal(await tellings(page), first + 2, 'Enter told more than once');
      });

      test('Tab to the grip hears its name and the window\'s size; Right hears the new size', async () => {
        reader.mark();
        await reader.key('Tab');
        const reached = await reader.waitToHear((heard) => heardOf(heard, said.gripHow).length > 0, 5000, 'the grip');
        assert.match(together(reached), new RegExp(`${escaped(said.grip)}.*${escaped(size(250, 250))}`),
          JSON.stringify(reached));
        const first = await tellings(page);
        reader.mark();
        await reader.key('Right');
        await reader.waitToHear((heard) => heardOf(heard, size(260, 250)).length > 0, 10000, 'the new size');
        await sleep(told);
        const resized = reader.heard();
        assert.equal(heardOf(resized, size(260, 250)).length, 1, JSON.stringify(resized));
        assert.equal(await tellings(page), first + 1, 'the new size told more than once');
        assert.equal(await page.$eval('#viewer', (canvas) => canvas.width), 260);
      });

      test('idle, nothing is heard; Escape on the canvas ends the program, and Orca does not take it', async () => {
        reader.mark();
        await sleep(3000);
        assert.deepEqual(reader.heard(), []);
        assert.equal(await page.$eval('#console', (pane) => pane.textContent), '', 'the program printed');
        await reader.key('shift+Tab');
        await reader.quiet(500, 5000);
        reader.mark();
        await reader.key('Escape');
        await page.waitForFunction(() => document.body.classList.contains('ended'), { timeout: 5000 });
        assert.match(await page.$eval('#status', (status) => status.textContent), /^cube-frame-viewer .* 0[ .]/);
        await sleep(told);
        const sized = new RegExp(said.sized('\\d+', '\\d+'));
        assert.deepEqual(reader.heard().filter((line) => sized.test(spaced(line.text))), [],
          'the window said as it went');
      });
    });
  }
}

// End to end in real browsers: the built page served from 127.0.0.1 with the strict policy a
// careful host sends, opened in each engine of engines.mjs and driven with real pointer, touch
// and key events. Pictures are compared with the native viewer's frames after the same input
// (WEB_REFERENCE, drawn under Xvfb from the same tree). Screenshots of the whole page at a
// desktop's and a phone's size are left in WEB_SCREENSHOTS for a person to look at. Run by
// scripts/web.sh test.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { pathToFileURL } from 'node:url';

import { serve } from '../../scripts/web-server.mjs';
import { selected } from './engines.mjs';
import {
  Viewer, alike, allFlat, copySite, describe as differ, launch, promisedPolicy, reference, referenceDir, servePage,
  site,
} from './driver.mjs';
import { controlWords } from './page-words.mjs';
import { captureShared, firstDifference, nativeFrames } from './trace.mjs';

const errorLine = 'Attention, erreur OpenGL 1280';
const screenshots = process.env.WEB_SCREENSHOTS;

// The page's words in each of its languages, where the cases read them; its controls' from its own
// script: the view and the window's size as the canvas and the grip tell them (`view`, `size`),
// and the window's size as said on the page's line (`sized`).
function spoken(language) {
  const said = controlWords(language);
  return { lost: said.lost, lostName: said.lostName, view: said.view, size: said.size, sized: said.sized,
    controls: said };
}
const words = {
  en: {
    name: 'English',
    ...spoken('en'),
    h1: 'Cube frame viewer',
    summary: 'What the program is told',
    ended: /^cube-frame-viewer ended with status 0\. Reload the page to start it again\.$/,
    noWebGL: 'cube-frame-viewer ended with status 1: this browser has no WebGL, so the viewer has no window to draw in. Turn WebGL or hardware acceleration on in the browser’s settings and reload the page, or open it in another browser.',
    unstarted: /^cube-frame-viewer could not start: .*\. Reload the page to try again\.$/,
    capture: {
      title: 'The frame, call by call',
      ask: 'Capture the next frame',
      waiting: 'Waiting for the next frame: drag the model, press Enter or resize the window.',
      captured: /^Captured: (\d+) calls, (\d+) draws, in a window of (\d+) by (\d+)\.$/,
      before: 'Before the first draw: the window cleared',
      after: (k, n, call) => `After draw ${k} of ${n}: ${call}`,
      glCalls: (n) => `${n} OpenGL calls`,
      guide: 'how-it-works.html',
      state: (k, n, call) => `The state after call ${k} of ${n}: ${call}`,
      errorFlag: 'the error flag, as glGetError would answer',
      beneath: 'beneath the modelview stack\u2019s top: the matrix each push kept, the deepest first',
      changed: 'changed',
      between: 'Between glBegin and glEnd GL answers no query: the state is read again after glEnd.',
      steps: ['Object coordinates', 'Eye coordinates', 'Normal in eye coordinates', 'Clip coordinates',
        'Normalised device coordinates', 'Window coordinates', 'Colour, lit'],
      terms: 'cosine 1; ambient terms (0.04, 0.04, 0.04); diffuse term (0.5, 0.2, 0.6)',
      cleared: 'Cleared to rgb(204, 204, 204)',
      depthTest: 'depth test',
      kept: (k, call) => new RegExp(`^Draw ${k}, ${call}: kept by the depth test, rgb\\(\\d+, \\d+, \\d+\\)$`),
      hidden: (k, call) => new RegExp(`^Draw ${k}, ${call}: hidden by the depth test, the pixel stays rgb\\(\\d+, \\d+, \\d+\\)$`),
    },
  },
  fr: {
    name: 'French',
    ...spoken('fr'),
    h1: 'Visionneuse de cadre cubique',
    summary: 'Ce que reçoit le programme',
    ended: /^cube-frame-viewer s’est terminé avec le code 0\. Rechargez la page pour le relancer\.$/,
    noWebGL: 'cube-frame-viewer s’est terminé avec le code 1\u00a0: ce navigateur n’offre pas WebGL, et le programme n’a donc pas de fenêtre où dessiner. Activez WebGL ou l’accélération matérielle dans les réglages du navigateur et rechargez la page, ou ouvrez-la dans un autre navigateur.',
    unstarted: /^cube-frame-viewer n’a pas pu démarrer\s: .*\. Rechargez la page pour réessayer\.$/,
    capture: {
      title: 'L’image, appel par appel',
      ask: 'Capturer la prochaine image',
      waiting: 'En attente de la prochaine image\u00a0: faites glisser le modèle, appuyez sur Entrée ou redimensionnez la fenêtre.',
      captured: /^Capturée\u00a0: (\d+) appels, (\d+) dessins, dans une fenêtre de (\d+) sur (\d+)\.$/,
      before: 'Avant le premier dessin\u00a0: la fenêtre effacée',
      after: (k, n, call) => `Après le dessin ${k} sur ${n}\u00a0: ${call}`,
      glCalls: (n) => `${n} appels OpenGL`,
      guide: 'how-it-works.fr.html',
      state: (k, n, call) => `L’état après l’appel ${k} sur ${n}\u00a0: ${call}`,
      beneath: 'sous le sommet de la pile modelview\u00a0: la matrice que chaque empilement a gardée, la plus profonde d’abord',
      changed: 'changé',
      between: 'Entre glBegin et glEnd, GL ne répond à aucune requête\u00a0: l’état se lit de nouveau après glEnd.',
      steps: ['Coordonnées objet', 'Coordonnées œil', 'Normale en coordonnées œil', 'Coordonnées de découpage',
        'Coordonnées normalisées de l’appareil', 'Coordonnées fenêtre', 'Couleur, éclairée'],
      terms: 'cosinus 1\u00a0; termes ambiants (0.04, 0.04, 0.04)\u00a0; terme diffus (0.5, 0.2, 0.6)',
      cleared: 'Effacé en rgb(204, 204, 204)',
      depthTest: 'test de profondeur',
      kept: (k, call) => new RegExp(`^Dessin ${k}, ${call}\u00a0: gardé par le test de profondeur, rgb\\(\\d+, \\d+, \\d+\\)$`),
      hidden: (k, call) => new RegExp(`^Dessin ${k}, ${call}\u00a0: caché par le test de profondeur, le pixel reste rgb\\(\\d+, \\d+, \\d+\\)$`),
    },
  },
};
// Each page at the address of its language, the English one also at the address of none.
const ownPages = [
  { language: 'en', page: '', prints: 'prints' },
  { language: 'fr', page: 'fr.html', prints: 'écrit' },
];

// A copy of the built page whose script holds a module that does not compile: its first bytes,
// the module's magic word, changed, as the build embeds it (in base64 with emscripten 3, as its
// bytes with emscripten 6).
function siteWithABrokenModule() {
  const dir = copySite(site, 'broken-site-');
  const script = path.join(dir, fs.readdirSync(dir).find((name) => /^cube-frame-viewer\.\w+\.js$/.test(name)));
  const text = fs.readFileSync(script, 'utf8');
  const broken = text.replace('AGFzbQ', 'AGFzbR').replace('\u0000asm', '\u0000asn');
  assert.notEqual(broken, text, 'the script holds no module that this case knows how to break');
  fs.writeFileSync(script, broken);
  return dir;
}

for (const engine of selected()) {
  describe(engine.name, () => {
    let server;
    let browser;

    // The pages of the case that reached their first frame, on a sound GL.
    const sound = [];

    before(async () => {
      assert.ok(site, 'WEB_SITE names the built page (dist/web)');
      server = await servePage(site, engine);
      browser = await launch(engine);
    });

    // A page on a sound GL says nothing on the console.
    afterEach(async () => {
      await Viewer.closeAll();
      for (const viewer of sound.splice(0)) {
        const said = viewer.messages.filter((m) => !engine.ownMessages?.test(m.text));
        assert.deepEqual(said, [], 'the page said this on the console');
      }
    });
    // A case that gives the page's GL a wrong call on purpose: the page and the browser say so.
    const unsound = (viewer) => sound.splice(sound.indexOf(viewer), 1);

    after(async () => {
      await browser?.close();
      await server?.close();
    });

    // A fresh page whose first frame has been drawn as the native viewer draws it.
    async function started({ url = server.url, ...options } = {}) {
      const viewer = await Viewer.open(engine, browser, url, options);
      sound.push(viewer);
      const first = reference('first');
      viewer.first = await viewer.waitForPicture((shot) => alike(shot, first, engine), 20000);
      assert.ok(alike(viewer.first, first, engine), `first frame: ${differ(viewer.first, first, engine)}`);
      await viewer.controlsCome();
      return viewer;
    }

    async function expectPicture(viewer, wanted, what) {
      const shot = await viewer.waitForPicture((s) => alike(s, wanted, engine));
      assert.ok(alike(shot, wanted, engine), `${what}: ${differ(shot, wanted, engine)}`);
      return shot;
    }

    // Enter twice, the model seen flat between: every input sent before has then been handled.
    async function roundTripThroughEnter(viewer) {
      await viewer.key('Enter');
      const shot = await viewer.waitForPicture(allFlat);
      assert.ok(allFlat(shot), 'Enter did not draw the model flat');
      await viewer.key('Enter');
    }

    async function ended(viewer) {
      await viewer.page.waitForFunction(() => document.body.classList.contains('ended'), { timeout: 20000 });
      assert.ok(await viewer.seen('#status'), 'the message is not to be seen');
      return viewer.status();
    }

    test('the first frame is the native one, the window titled in its title bar, focused, with nothing printed', async () => {
      const viewer = await started();
      assert.equal(await viewer.page.$eval('#title', (title) => title.textContent), 'Gestion clavier');
      assert.ok(await viewer.seen('#title'), 'the window\'s title is not to be seen');
      assert.match(await viewer.page.title(), /^Cube frame viewer/);
      assert.equal(await viewer.pane(), '');
      assert.ok(!(await viewer.seen('#console')) && (await viewer.seen('#nothing')),
        'an empty pane is shown rather than the words that nothing has been printed');
      assert.equal(await viewer.status(), '', '"Loading…" is left on the page');
      assert.equal(await viewer.focused(), 'viewer', 'the keys are not the viewer\'s');
      assert.equal(await viewer.page.$eval('#box', (box) => getComputedStyle(box).outlineWidth), '2px',
        'the focus is not shown');
      assert.deepEqual(viewer.errors, []);
      await viewer.close();
    });

    // As a visitor first meets it: what the page is, the window it stands for with the program's
    // title in its title bar, nothing round the canvas but the window's frame, no empty output
    // box, and nothing to scroll sideways.
    const screens = [
      { name: 'desktop', width: 1280, height: 800 },
      { name: 'phone', width: 390, height: 844, touch: true },
    ];
    for (const [screen, own] of screens.flatMap((screen) => ownPages.map((own) => [screen, own]))) {
      test(`on a ${screen.name}'s screen the page in ${words[own.language].name} says what it is and shows the window as a window, and its calls beside it`, async () => {
        const viewer = await started({ url: server.url + own.page, width: screen.width, height: screen.height,
          touch: screen.touch && engine.touchApis.includes(true) });
        const shot = (what) => screenshots &&
          viewer.screenshotTo(path.join(screenshots, `${engine.key}-${screen.name}-${own.language}${what}.png`));
        await shot('');
        assert.equal(await viewer.page.$eval('h1', (h) => h.textContent), words[own.language].h1);
        for (const seen of ['h1', '#title', '#viewer', '#controls', '#nothing']) {
          assert.ok(await viewer.seen(seen), `${seen} is not to be seen`);
        }
        const at = await viewer.page.evaluate(() => Object.fromEntries(
          ['title-bar', 'window', 'box', 'viewer'].map((id) => {
            const r = document.getElementById(id).getBoundingClientRect();
            return [id, { left: r.left, right: r.right, top: r.top, bottom: r.bottom }];
          })));
        assert.deepEqual(at.box, at.viewer, 'the box round the canvas is not the canvas\'s size');
        assert.ok(at['title-bar'].bottom <= at.viewer.top && at['title-bar'].left <= at.viewer.left &&
          at['title-bar'].right >= at.viewer.right, 'the title bar is not above the canvas');
        // The frame round the canvas: a few pixels a side but for the title bar.
        const frame = [at.viewer.left - at.window.left, at.window.right - at.viewer.right,
          at.window.bottom - at.viewer.bottom];
        assert.ok(frame.every((side) => side > 0 && side <= 6), `the frame is ${frame} wide`);
        assert.ok(!(await viewer.seen('#console')), 'an empty output box is shown');
        assert.ok(await viewer.page.evaluate(() => document.documentElement.scrollWidth <= innerWidth),
          'the page scrolls sideways');
        // The panel open under the window after a drag: its longest lines wrap or scroll in it, and
        // the page still does not scroll sideways.
        await openCalls(viewer);
        await viewer.drag(100, 100, 130, 100);
        await viewer.key('Enter');
        await viewer.settle();
        await viewer.page.evaluate(() => document.getElementById('calls').scrollIntoView());
        await viewer.settle();
        await shot('-calls');
        assert.ok(await viewer.seen('#call-log'), 'the calls are not to be seen');
        assert.ok(await viewer.page.evaluate(() => document.documentElement.scrollWidth <= innerWidth),
          'with the calls shown, the page scrolls sideways');
        await viewer.close();
      });
    }

    // Text spaced out as a reader with low vision spaces it (WCAG's text spacing: lines 1.5 apart,
    // paragraphs 2 further, letters 0.12 and words 0.16 of the font's size), on the narrowest
    // screen, with the controls and the calls panel open: each control still holds its words,
    // and nothing scrolls sideways.
    for (const own of ownPages) {
      test(`with the text spaced out (${own.language}), at 320 CSS px, no control cuts its words off and nothing scrolls sideways`, async () => {
        // As a desktop's 1280 at 400% zoom. The window fits the page, so the first frame is not
        // the native one's size where a browser's scroll bar takes some of the width.
        const viewer = await Viewer.open(engine, browser, server.url + own.page, { width: 320, height: 640 });
        sound.push(viewer);
        await viewer.controlsCome();
        await openCalls(viewer);
        // Set on each element, as a reader's style sheet or bookmarklet sets it: the page's policy
        // takes no style sheet of the page's own making.
        await viewer.page.evaluate(() => {
          for (const element of document.querySelectorAll('body *')) {
            element.style.setProperty('line-height', '1.5', 'important');
            element.style.setProperty('letter-spacing', '0.12em', 'important');
            element.style.setProperty('word-spacing', '0.16em', 'important');
            if (element.matches('p')) element.style.setProperty('margin-bottom', '2em', 'important');
          }
        });
        await viewer.settle();
        const cut = await viewer.page.evaluate(() => [...document.querySelectorAll('button, summary, #title-bar')]
          .filter((e) => e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1)
          .map((e) => e.id || e.textContent));
        assert.deepEqual(cut, [], 'controls whose words are cut off');
        assert.ok(await viewer.page.evaluate(() => document.documentElement.scrollWidth <= innerWidth),
          'the page scrolls sideways');
        await viewer.close();
      });
    }

    // A slider: the control that screen readers hand the arrow keys to without a change of mode.
    for (const own of ownPages) {
      test(`the canvas (${own.language}) is a slider named for what it is, a 3-D view, its value what it shows, described for the keys; the grip a slider of the window's size`, async () => {
        const viewer = await started({ url: server.url + own.page });
        const said = words[own.language].controls;
        await viewer.controlsCome();
        assert.deepEqual(await viewer.canvasAccessibility(),
          { role: 'slider', name: said.name, value: said.view(true, 0, 0) });
        const described = (id) => viewer.page.$eval(`#${id}`, (element) => [element.getAttribute('aria-roledescription'),
          document.getElementById(element.getAttribute('aria-describedby'))?.textContent]);
        assert.deepEqual(await described('viewer'), [said.role, said.how]);
        assert.deepEqual(await described('grip'), [null, said.gripHow]);
        assert.deepEqual(await viewer.page.$eval('#grip', (grip) => [grip.getAttribute('role'),
          grip.getAttribute('aria-label'), grip.getAttribute('aria-valuetext')]), ['slider', said.grip, said.size(250, 250)]);
        await viewer.close();
      });
    }

    const drags = [
      { what: 'a drag of 30 px to the right turns 30 degrees about the vertical axis',
        path: [[100, 100], [130, 100]], frame: 'right30' },
      { what: 'a drag of 20 px down turns 20 degrees about the horizontal axis',
        path: [[100, 100], [100, 120]], frame: 'down20' },
      { what: 'a drag that leaves the canvas goes on turning with the pointer outside it',
        path: [[230, 100], [260, 100]], frame: 'right30' },
      { what: 'a drag that leaves the canvas and comes back in elsewhere turns by where the pointer is',
        path: [[200, 100], [320, 100], [320, 300], [230, 100]], frame: 'right30' },
      { what: 'a drag down past the canvas\'s bottom edge turns with the pointer outside it',
        path: [[100, 240], [100, 260]], frame: 'down20' },
    ];
    for (const drag of drags) {
      test(drag.what, async () => {
        const viewer = await started();
        await viewer.press(...drag.path[0]);
        for (let i = 1; i < drag.path.length; i += 1) {
          await viewer.moveInSteps(...drag.path[i - 1], ...drag.path[i]);
        }
        // Drawn as the pointer moves, before the release, wherever the pointer is then.
        await expectPicture(viewer, reference(drag.frame), `${drag.frame} before the release`);
        await viewer.release(...drag.path.at(-1));
        await roundTripThroughEnter(viewer);
        await expectPicture(viewer, reference(drag.frame), drag.frame);
        await viewer.close();
      });
    }

    test('a press that starts off the canvas, on the text or the box\'s grip, is not the program\'s', async () => {
      const viewer = await started();
      const text = await viewer.box('#controls');
      await viewer.page.mouse.move(text.x + 20, text.y + text.height / 2);
      await viewer.page.mouse.down();
      await viewer.moveInSteps(20, -5, 60, 100);
      await viewer.release(60, 100);
      // The press on the text took the focus from the canvas, as a press on a page does.
      assert.notEqual(await viewer.focused(), 'viewer');
      await viewer.page.focus('#viewer');
      await roundTripThroughEnter(viewer);
      await expectPicture(viewer, viewer.first, 'after a drag from the text');
      await viewer.close();
    });

    // The second button of a chord comes to the page as a move, not as a press of its own.
    test('a left drag inside a right one turns only while the left button is down', async () => {
      const viewer = await started();
      await viewer.press(100, 100, 'right');
      await viewer.page.mouse.down({ button: 'left' });
      await viewer.moveInSteps(100, 100, 130, 100);
      await viewer.page.mouse.up({ button: 'left' });
      await viewer.moveInSteps(130, 100, 160, 100);
      await viewer.release(160, 100, 'right');
      await roundTripThroughEnter(viewer);
      await expectPicture(viewer, reference('right30'), 'right30 inside a right drag');
      await viewer.close();
    });

    test('a burst of moves in one task draws one frame, at the exact pose', async () => {
      const viewer = await started();
      await viewer.press(100, 100);
      await viewer.settle();
      const before = await viewer.framesAsked();
      // From where the press landed, which a driver that rounds may put a fraction of a pixel off
      // the canvas pixel asked for, where the page lies at a fraction of a pixel.
      await viewer.page.evaluate(() => {
        const canvas = document.getElementById('viewer');
        for (let i = 1; i <= 30; i += 1) {
          canvas.dispatchEvent(new PointerEvent('pointermove', {
            bubbles: true, pointerId: window.lastPointer, isPrimary: true, pointerType: 'mouse',
            clientX: window.lastPress.x + i, clientY: window.lastPress.y, buttons: 1, button: -1,
          }));
        }
      });
      // Released where the pointer is, at the press: a real move after the burst would be a move
      // of its own.
      await viewer.page.mouse.up();
      await viewer.settle();
      assert.equal(await viewer.framesAsked() - before, 1);
      await expectPicture(viewer, reference('right30'), 'after the burst');
      await viewer.close();
    });

    test('Enter draws the model flat, and again restores the shading', async () => {
      const viewer = await started();
      await viewer.key('Enter');
      await expectPicture(viewer, reference('flat'), 'flat');
      await viewer.key('Enter');
      await expectPicture(viewer, viewer.first, 'lit again');
      await viewer.close();
    });

    test('other keys and middle and right drags change nothing; the right button opens no menu', async () => {
      const viewer = await started();
      // The arrows are the page's way to turn the model.
      const keys = [' ', 'Backspace', 'Delete', 'Home', 'End',
        ...'abcdefghijklmnopqrstuvwxyz0123456789'];
      for (const key of keys) {
        await viewer.key(key);
      }
      await viewer.drag(60, 200, 160, 100, 'middle');
      await viewer.drag(200, 60, 100, 160, 'right');
      await roundTripThroughEnter(viewer);
      await expectPicture(viewer, viewer.first, 'after other keys and drags');
      assert.deepEqual(await viewer.page.evaluate(() => window.menus), [true]);
      await viewer.close();
    });

    test('Tab and Shift+Tab take the focus out of the viewer and back; the browser keeps its own keys', async () => {
      const viewer = await started();
      // The window's grip comes next, as its frame's, then the keys' buttons.
      await viewer.key('Tab');
      assert.equal(await viewer.focused(), 'grip');
      await viewer.key('Tab');
      assert.equal(await viewer.focused(), 'lighting');
      await viewer.key('Enter');
      await expectPicture(viewer, reference('flat'), 'Enter on the lighting button');
      await viewer.page.keyboard.down('Shift');
      await viewer.key('Tab');
      await viewer.key('Tab');
      await viewer.page.keyboard.up('Shift');
      assert.equal(await viewer.focused(), 'viewer');
      await viewer.key('Enter');
      await expectPicture(viewer, viewer.first, 'Enter on the canvas again');
      // Away again; a press on the canvas gives it the keys back, as a click on a window does.
      await viewer.key('Tab');
      await viewer.press(100, 100);
      await viewer.release(100, 100);
      assert.equal(await viewer.focused(), 'viewer');
      await roundTripThroughEnter(viewer);
      for (const chord of engine.browserKeys) {
        for (const key of chord) await viewer.page.keyboard.down(key);
        for (const key of [...chord].reverse()) await viewer.page.keyboard.up(key);
      }
      const cancelled = await viewer.page.evaluate(() => window.keysCancelled);
      for (const chord of engine.browserKeys) {
        assert.equal(cancelled[chord.at(-1)], false, `${chord.join('+')} was cancelled`);
      }
      assert.equal(cancelled.Tab, false);
      await viewer.close();
    });

    // What a screen reader is told, as it comes: each change of the canvas's or the grip's value
    // ("viewer: ..." or "grip: ..."), which a screen reader reads out where the control has the
    // focus, and each line the page says politely.
    async function hearSaid(viewer) {
      await viewer.page.evaluate(() => {
        window.said = [];
        const seen = document.getElementById('seen');
        new MutationObserver(() => window.said.push(seen.textContent))
          .observe(seen, { childList: true, characterData: true, subtree: true });
        for (const id of ['viewer', 'grip']) {
          const control = document.getElementById(id);
          new MutationObserver(() => {
            if (document.activeElement === control) window.said.push(`${id}: ${control.getAttribute('aria-valuetext')}`);
          }).observe(control, { attributeFilter: ['aria-valuenow'] });
        }
      });
    }
    const said = (viewer) => viewer.page.evaluate(() => window.said);
    const sentence = (text) => text.charAt(0).toUpperCase() + text.slice(1);
    // The canvas's value, as the engine's accessibility tree has it, once it has come to the view.
    async function expectView(viewer, own, lit, x, y) {
      const view = words[own.language].view(lit, x, y);
      const value = () => viewer.page.evaluate(() => document.getElementById('viewer').getAttribute('aria-valuetext'));
      for (const deadline = Date.now() + 5000; (await value()) !== view && Date.now() < deadline;) {
        await sleep(20);
      }
      const told = await viewer.canvasAccessibility();
      assert.equal(told.value, view, 'the canvas\'s value');
    }
    // Tab or Shift+Tab until the element has the focus, as a reader moves through the page.
    async function tabTo(viewer, id, { back = false } = {}) {
      for (let presses = 0; presses < 40 && await viewer.focused() !== id; presses += 1) {
        if (back) await viewer.page.keyboard.down('Shift');
        await viewer.key('Tab');
        if (back) await viewer.page.keyboard.up('Shift');
      }
      assert.equal(await viewer.focused(), id, `Tab never reached #${id}`);
    }

    // A reader with a keyboard and no pointer at all: every event the page gets is a key's.
    for (const own of ownPages) {
      test(`by keys alone (${own.language}): Tab to the canvas, the arrows turn it as a drag does, Enter makes it flat, a turn button, the grip, Escape; each change named and said`, async () => {
        const viewer = await started({ url: server.url + own.page });
        await hearSaid(viewer);
        // From the page's first link, as a reader who came back to the top.
        await viewer.page.focus('#language a');
        await tabTo(viewer, 'viewer');
        await expectView(viewer, own, true, 0, 0);
        // Each press a turn of its own, told of once drawn.
        await viewer.key('ArrowRight');
        await expectView(viewer, own, true, 0, 15);
        await viewer.key('ArrowRight');
        await expectPicture(viewer, reference('right30'), 'two presses of the right arrow');
        await expectView(viewer, own, true, 0, 30);
        await viewer.key('Enter');
        assert.ok(allFlat(await viewer.waitForPicture(allFlat)), 'Enter did not draw the model flat');
        await expectView(viewer, own, false, 0, 30);
        // The left arrow's button, pressed by its keys, twice: back to no turn.
        await tabTo(viewer, 'turn-left');
        await viewer.key('Enter');
        await expectView(viewer, own, false, 0, 15);
        await viewer.key(' ');
        await expectPicture(viewer, reference('flat'), 'the left arrow\'s button twice');
        await expectView(viewer, own, false, 0, 0);
        // The panel opened by its keys, then the grip, back the way it came: a step wider.
        await tabTo(viewer, 'SUMMARY');
        await viewer.key('Enter');
        await viewer.callsCome();
        await tabTo(viewer, 'grip', { back: true });
        await viewer.key('ArrowRight');
        await viewer.settle();
        assert.deepEqual(await viewer.canvasSize(), [260, 250]);
        assert.deepEqual(await callLines(viewer), ['reshape(260, 250)', ...frame]);
        // The canvas's and the grip's own while they have the focus; the page's while a button has.
        await viewer.page.waitForFunction(() => window.said.length >= 6, { timeout: 5000 }).catch(() => {});
        const view = (...state) => words[own.language].view(...state);
        assert.deepEqual(await said(viewer), [`viewer: ${view(true, 0, 15)}`, `viewer: ${view(true, 0, 30)}`,
          `viewer: ${view(false, 0, 30)}`, sentence(view(false, 0, 15)), sentence(view(false, 0, 0)),
          `grip: ${words[own.language].size(260, 250)}`]);
        await tabTo(viewer, 'viewer', { back: true });
        await viewer.key('Escape');
        assert.match(await ended(viewer), words[own.language].ended);
        assert.equal(await viewer.page.evaluate(() => window.lastPointer ?? null), null, 'a pointer event came');
        await viewer.close();
      });
    }

    // Every arrow, by its key on the canvas and by its button: a left drag of 15 px each from the
    // canvas's middle, which all together come to a drag of 30 px to the right.
    const arrows = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'ArrowRight', 'ArrowRight'];
    const buttonOf = { ArrowUp: 'turn-up', ArrowDown: 'turn-down', ArrowLeft: 'turn-left', ArrowRight: 'turn-right' };
    const turnings = [
      // On a screen shorter than the page, which could scroll.
      { what: 'the arrow keys on the canvas', turn: (viewer, key) => viewer.key(key), height: 480 },
      { what: 'a click on the turn buttons, for a pointer that cannot drag', turn: (viewer, key) => viewer.page.click(`#${buttonOf[key]}`) },
    ];
    for (const turning of turnings) {
      test(`${turning.what} turn the model as the same drag does, and the page does not scroll under them`, async () => {
        const viewer = await started({ height: turning.height });
        for (const key of arrows) await turning.turn(viewer, key);
        await expectPicture(viewer, reference('right30'), 'right30');
        assert.deepEqual(await viewer.page.evaluate(() => [scrollX, scrollY]), [0, 0], 'the page scrolled');
        await viewer.page.focus('#viewer');
        await roundTripThroughEnter(viewer);
        await expectPicture(viewer, reference('right30'), 'right30 after Enter twice');
        await viewer.close();
      });
    }

    test('an arrow while a press is held turns nothing: the press is the pointer\'s', async () => {
      const viewer = await started();
      await viewer.press(100, 100);
      await viewer.key('ArrowDown');
      await viewer.key('ArrowDown');
      await viewer.moveInSteps(100, 100, 130, 100);
      await viewer.release(130, 100);
      await expectPicture(viewer, reference('right30'), 'the drag alone');
      await viewer.close();
    });

    test('the canvas\'s name is said once a change is drawn and the turn has ended, once for a whole drag, and not while nothing changes', async () => {
      const viewer = await started();
      await hearSaid(viewer);
      await viewer.drag(100, 100, 130, 100);
      await expectPicture(viewer, reference('right30'), 'right30');
      await expectView(viewer, ownPages[0], true, 0, 30);
      // Enter twice in one task draws one frame of what was there: nothing new to say. Nor after
      // drags and keys the program does nothing for.
      await viewer.keysInOneTask('Enter', 2);
      await viewer.drag(60, 200, 160, 100, 'right');
      await viewer.key('a');
      await viewer.settle();
      const frames = await viewer.framesAsked();
      await sleep(1500);
      assert.deepEqual(await said(viewer), [`viewer: ${words.en.view(true, 0, 30)}`]);
      assert.equal(await viewer.framesAsked(), frames, 'frames asked for while idle');
      await viewer.close();
    });

    // An arrow held down comes as a press and its repeats, each drawn before the next comes: one
    // turn, said once, at its release.
    test('an arrow held down turns at each repeat and is said once, at its release, with the angle it came to', async () => {
      const viewer = await started();
      await hearSaid(viewer);
      const key = (type, repeat) => viewer.page.evaluate((kind, again) => {
        document.getElementById('viewer').dispatchEvent(new KeyboardEvent(kind,
          { key: 'ArrowRight', code: 'ArrowRight', repeat: again, bubbles: true, cancelable: true }));
      }, type, repeat);
      for (let press = 0; press < 5; press += 1) {
        await key('keydown', press > 0);
        await viewer.settle();
      }
      assert.deepEqual(await said(viewer), [], 'said while the arrow is held');
      await key('keyup', false);
      await expectView(viewer, ownPages[0], true, 0, 75);
      await sleep(1000);
      assert.deepEqual(await said(viewer), [`viewer: ${words.en.view(true, 0, 75)}`]);
      await viewer.close();
    });

    // Ctrl, Alt or Meta with an arrow is the browser's (a word back, the history, a desktop): on
    // the canvas and on the grip, the page neither cancels it nor turns or resizes for it.
    test('an arrow with Ctrl, Alt or Meta is left to the browser, on the canvas and on the grip', async () => {
      const viewer = await started();
      const size = await viewer.canvasSize();
      for (const target of ['viewer', 'grip']) {
        for (const modifier of ['ctrlKey', 'altKey', 'metaKey']) {
          const kept = await viewer.page.evaluate((id, held) => document.getElementById(id).dispatchEvent(
            new KeyboardEvent('keydown', { key: 'ArrowRight', code: 'ArrowRight', [held]: true, bubbles: true, cancelable: true })),
          target, modifier);
          assert.ok(kept, `the page cancelled ${modifier} with an arrow on #${target}`);
        }
      }
      await viewer.page.focus('#viewer');
      await roundTripThroughEnter(viewer);
      await expectPicture(viewer, viewer.first, 'not turned');
      assert.deepEqual(await viewer.canvasSize(), size, 'the window resized');
      await viewer.close();
    });

    // Nothing of the controls (their script, their style) before the first frame, which they
    // would hold up; the driver sees the page's first draw where it sees its load.
    test('the controls are fetched once the first frame is drawn, not before', { skip: !engine.seesLoad }, async () => {
      const viewer = await started();
      const { drawn, fetched } = await viewer.page.evaluate(() => ({
        drawn: window.firstDrawAt,
        fetched: performance.getEntriesByType('resource').filter((entry) => /\/controls\.\w+\.(js|css)$/.test(entry.name))
          .map((entry) => [entry.name.replace(/.*\//, ''), entry.startTime]),
      }));
      assert.equal(fetched.length, 2, `the controls' files fetched: ${JSON.stringify(fetched)}`);
      for (const [name, at] of fetched) {
        assert.ok(at > drawn, `${name} fetched at ${at} ms, before the first draw at ${drawn} ms`);
      }
      await viewer.close();
    });

    test('by its arrow keys, the window stops where the pointer\'s resize does: 16 px each way, and within the page', async () => {
      const viewer = await started({ width: 390, height: 844 });
      await viewer.resizeByKeys(-300, -300);
      assert.deepEqual(await viewer.canvasSize(), [16, 16]);
      await viewer.resizeByKeys(500, 0);
      const [width] = await viewer.canvasSize();
      const room = await viewer.page.evaluate(() => document.querySelector('main').clientWidth);
      assert.ok(width > 250 && width <= room, `the canvas is ${width} wide in a page ${room} wide`);
      assert.deepEqual(await viewer.page.evaluate(() => [document.documentElement.scrollWidth <= innerWidth, scrollX]),
        [true, 0], 'the page scrolls sideways');
      await viewer.close();
    });

    test('Enter and Escape on the page\'s links and buttons do what they do there', async () => {
      const viewer = await started();
      await viewer.page.focus('#end');
      await viewer.key('Escape');
      await viewer.page.focus('#viewer');
      await roundTripThroughEnter(viewer);
      assert.equal(await viewer.page.$eval('body', (body) => body.className), '', 'Escape on a button ended the program');
      await viewer.page.focus('#licences a');
      const before = viewer.messages.length;
      await Promise.all([viewer.page.waitForNavigation(), viewer.key('Enter')]);
      assert.match(viewer.page.url(), /\/LICENSE\.txt$/);
      // What the browser says of the licence's page (that it has no icon, say) is not the page's.
      await viewer.close();
      viewer.messages.splice(before);
    });

    test('the two buttons reach the program as Enter and Escape do', async () => {
      const viewer = await started();
      await viewer.page.click('#lighting');
      await expectPicture(viewer, reference('flat'), 'the lighting button');
      await viewer.page.click('#lighting');
      await expectPicture(viewer, viewer.first, 'the lighting button again');
      await viewer.page.click('#end');
      assert.match(await ended(viewer), /^cube-frame-viewer ended with status 0\. Reload the page/);
      await viewer.close();
    });

    for (const api of engine.touchApis) {
      const where = api ? 'with a touch API' : 'without a touch API';
      test(`a one-finger drag turns as a mouse drag does, and the page neither scrolls nor zooms (${where})`, async () => {
        // A page too short for its contents, so that it could scroll.
        const viewer = await started({ touch: api, height: 420 });
        assert.ok(await viewer.page.evaluate(() => document.documentElement.scrollHeight > innerHeight),
          'the page does not reach below the screen');
        assert.equal(await viewer.page.evaluate(() => 'ontouchstart' in document.documentElement), api);
        // Each finger is a pointer of its own: the second drag turns on from where the first left.
        await viewer.touchDrag(100, 100, 115, 100);
        await viewer.touchDrag(100, 100, 115, 100);
        await expectPicture(viewer, reference('right30'), 'right30 by two finger drags');
        await viewer.touchDrag(130, 40, 130, 100);
        await viewer.touchDrag(130, 100, 130, 40);
        assert.deepEqual(await viewer.page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
        await expectPicture(viewer, reference('right30'), 'after a drag down and up again');
        await viewer.close();
      });

      if (engine.cancelsTouch) {
        test(`a touch the browser cancels ends its drag, and the next finger turns on (${where})`, async () => {
          const viewer = await started({ touch: api });
          await viewer.touchDragCancelled(100, 100, 115, 100);
          await viewer.touchDrag(100, 100, 115, 100);
          await expectPicture(viewer, reference('right30'), 'right30 after a cancelled touch');
          await viewer.close();
        });
      }

      // Looked at while the second finger is down and after it, not only at the end: the turn is
      // a sum of moves, and the first finger's next moves would make up for the second's.
      test(`a second finger while one drags turns nothing (${where})`, async () => {
        const viewer = await started({ touch: api });
        const first = await viewer.touchDrag(100, 100, 115, 100, { lift: false });
        await roundTripThroughEnter(viewer);
        const turned = await viewer.waitForPicture((s) => !allFlat(s) && !alike(s, viewer.first, engine));
        assert.ok(!alike(turned, viewer.first, engine), 'the first finger turned nothing');
        const second = await viewer.touchDrag(200, 200, 160, 150, { lift: false });
        await roundTripThroughEnter(viewer);
        await expectPicture(viewer, turned, 'with a second finger down and moved');
        await second.end();
        await roundTripThroughEnter(viewer);
        await expectPicture(viewer, turned, 'after the second finger left');
        for (const x of [118, 121, 124, 127, 130]) {
          await first.move(viewer.origin.x + x, viewer.origin.y + 100);
        }
        await first.end();
        await expectPicture(viewer, reference('right30'), 'right30 with a second finger between');
        await viewer.close();
      });
    }

    test('idle, the page asks for no animation frame or timer and runs no script', async () => {
      const viewer = await started();
      await viewer.settle();
      const cdp = engine.measuresScriptTime ? await viewer.page.createCDPSession() : null;
      await cdp?.send('Performance.enable');
      const scriptTime = async () => (await cdp.send('Performance.getMetrics')).metrics
        .find((m) => m.name === 'ScriptDuration').value;
      const frames = await viewer.framesAsked();
      // What one look costs: a driver may set a timer in the page for each script it runs.
      const timers = await viewer.timersAsked();
      const look = await viewer.timersAsked() - timers;
      const script = cdp ? await scriptTime() : 0;
      await sleep(2000);
      assert.equal(await viewer.framesAsked(), frames, 'frames asked for with no input');
      // Three looks since the count was taken, and nothing else.
      assert.equal(await viewer.timersAsked() - timers, 3 * look, `timers set with no input (a look costs ${look})`);
      if (cdp) {
        assert.ok(await scriptTime() - script < 0.001, 'script run with no input');
      }
      await viewer.close();
    });

    test('served with the promised policy, it draws and nothing is refused or fetched from elsewhere', async () => {
      const viewer = await started();
      if (engine.seesLoad) {
        assert.equal(viewer.response.headers()['content-security-policy'], promisedPolicy());
      }
      await roundTripThroughEnter(viewer);
      assert.deepEqual(await viewer.page.evaluate(() => window.refused), []);
      // In force, where the driver's own scripts are held to it: the page may compile its module,
      // and may not run a string as a script.
      assert.match(engine.seesLoad ? 'EvalError' : await viewer.page.evaluate(() => {
        try {
          return String(eval('"a string run as a script"'));
        } catch (error) {
          return error.name;
        }
      }), /^EvalError$/);
      // A data: address is fetched from nowhere: Firefox draws the marker of the panel's summary
      // in a font of its own that it gives as one.
      const elsewhere = viewer.requests.filter((url) => !url.startsWith(server.url) && !url.startsWith('data:'));
      assert.deepEqual(elsewhere, []);
      // The page, its style sheet and its script, the program inside it: nothing more to fetch.
      const asked = server.requests.map((name) => name.replace(/\.[0-9a-f]{10}\./, '.*.'));
      for (const name of ['/', '/page.*.css', '/cube-frame-viewer.*.js']) {
        assert.ok(asked.includes(name), `${name} was not asked for: ${asked}`);
      }
      assert.deepEqual(asked.filter((name) => name.endsWith('.wasm')), []);
      await viewer.close();
    });

    // Twice: the pane keeps every line, as a console does.
    test('a frame that leaves a GL error reports it once, on the pane and in the console', async () => {
      const viewer = await started();
      unsound(viewer);
      for (let times = 1; times <= 2; times += 1) {
        // A bad enum given to the page's WebGL context, pending when the next frame ends.
        await viewer.page.evaluate(() => document.getElementById('viewer').getContext('webgl').enable(0xbad));
        await viewer.key('Enter');
        await expectPicture(viewer, reference('flat'), 'flat');
        await viewer.key('Enter');
        await expectPicture(viewer, viewer.first, 'lit again');
        assert.equal(await viewer.pane(), `${errorLine}\n`.repeat(times));
        assert.ok(await viewer.seen('#console') && !(await viewer.seen('#nothing')),
          'the pane is not shown, or still says that nothing has been printed');
      }
      const logged = viewer.messages.filter((m) => m.text === errorLine);
      if (engine.seesLoad) assert.deepEqual(logged.map((m) => m.type), ['log', 'log']);
      await viewer.close();
    });

    // As the native window does: the frame after a window of no width prints what glOrtho said of
    // the box of no width it was given, once; given its width again, the frames print nothing.
    test('a window of no width makes the next frame print the error of its projection, once', async () => {
      const viewer = await started();
      unsound(viewer);
      await viewer.page.$eval('#box', (box) => { box.style.width = '0px'; });
      await viewer.page.waitForFunction(() => document.getElementById('console').textContent !== '',
        { timeout: 10000 });
      await viewer.page.$eval('#box', (box) => { box.style.width = '250px'; });
      await expectPicture(viewer, viewer.first, 'the window given its width again');
      await roundTripThroughEnter(viewer);
      await expectPicture(viewer, viewer.first, 'lit again');
      assert.equal(await viewer.pane(), 'Attention, erreur OpenGL 1281\n');
      await viewer.close();
    });

    // Hidden mid-drag, the page never sees the button's release: the drag must end anyway, or a
    // later drag with another button would turn the model from where the lost one stopped.
    // The browser takes a canvas's WebGL context away and gives it back, as WEBGL_lose_context
    // (the extension made to act it out) has it do; each step waits for the canvas's event, which
    // the page hears before the case does.
    const loseContext = (viewer, selector = '#viewer') => viewer.page.evaluate((which) => {
      const canvas = document.querySelector(which);
      const loser = canvas.getContext('webgl').getExtension('WEBGL_lose_context');
      window.contextLosers = { ...window.contextLosers, [which]: loser };
      const lost = new Promise((done) => canvas.addEventListener('webglcontextlost', done, { once: true }));
      loser.loseContext();
      return lost.then(() => true);
    }, selector);
    const restoreContext = (viewer, selector = '#viewer') => viewer.page.evaluate((which) => {
      const canvas = document.querySelector(which);
      const restored = new Promise((done) => canvas.addEventListener('webglcontextrestored', done, { once: true }));
      window.contextLosers[which].restoreContext();
      return restored.then(() => true);
    }, selector);
    const canvasName = (viewer) => viewer.page.$eval('#viewer', (canvas) => canvas.getAttribute('aria-label'));

    for (const own of ownPages) {
      test(`a context the browser takes away (${own.language}) is said to be gone and coming back, and comes back with the picture as it was; nothing printed`, async () => {
        const said = words[own.language];
        const viewer = await started({ url: server.url + own.page });
        const name = await canvasName(viewer);
        await loseContext(viewer);
        assert.equal(await viewer.status(), said.lost);
        assert.equal(await canvasName(viewer), said.lostName);
        await restoreContext(viewer);
        await expectPicture(viewer, viewer.first, 'given back');
        assert.equal(await viewer.status(), '');
        assert.equal(await canvasName(viewer), name);
        await roundTripThroughEnter(viewer);
        await expectPicture(viewer, viewer.first, 'lit again after Enter twice');
        assert.equal(await viewer.pane(), '');
        await viewer.close();
      });
    }

    test('a drag and Enter while the context is lost draw nothing then, and the picture of that state once it is back', async () => {
      const viewer = await started();
      await loseContext(viewer);
      const frames = await viewer.framesAsked();
      await viewer.drag(100, 100, 130, 100);
      await viewer.page.focus('#viewer');
      await viewer.key('Enter');
      await viewer.settle();
      assert.equal(await viewer.framesAsked(), frames, 'frames asked for while the context is lost');
      await restoreContext(viewer);
      const flat = await viewer.waitForPicture(allFlat);
      assert.ok(allFlat(flat), 'Enter while lost: the model is not drawn flat once back');
      await viewer.key('Enter');
      await expectPicture(viewer, reference('right30'), 'the drag while lost, lit again');
      assert.equal(await viewer.pane(), '');
      await viewer.close();
    });

    test('ten losses in a row, each given back, leave the picture and the program as they were', async () => {
      const viewer = await started();
      for (let times = 1; times <= 10; times += 1) {
        await loseContext(viewer);
        await restoreContext(viewer);
      }
      await expectPicture(viewer, viewer.first, 'after ten losses');
      await viewer.drag(100, 100, 130, 100);
      await expectPicture(viewer, reference('right30'), 'a drag after ten losses');
      assert.equal(await viewer.pane(), '');
      await viewer.close();
    });

    test('a context never given back: the page says so, draws nothing and prints nothing, whatever comes', async () => {
      const viewer = await started();
      await loseContext(viewer);
      const frames = await viewer.framesAsked();
      await viewer.drag(100, 100, 130, 100);
      await viewer.resizeBy(40, 0);
      await viewer.page.focus('#viewer');
      await viewer.key('Enter');
      await sleep(500);
      await viewer.settle();
      assert.equal(await viewer.framesAsked(), frames, 'frames asked for while the context is lost');
      assert.equal(await viewer.status(), words.en.lost);
      assert.equal(await canvasName(viewer), words.en.lostName);
      assert.equal(await viewer.pane(), '');
      assert.equal(await viewer.page.$eval('#nothing', (nothing) => nothing.hidden), false,
        'the page no longer says that nothing was printed');
      await viewer.close();
    });

    test('hiding the page mid-drag ends the drag', { skip: !engine.hidesBehindAnother }, async () => {
      const viewer = await started();
      await viewer.press(60, 200);
      await viewer.moveInSteps(60, 200, 105, 200);
      await roundTripThroughEnter(viewer);
      const turned = await viewer.waitForPicture(() => true);
      assert.ok(!alike(turned, viewer.first, engine), 'the drag turned nothing');

      const other = await browser.newPage();
      await other.bringToFront();
      await viewer.page.waitForFunction(() => document.visibilityState === 'hidden');
      await other.mouse.click(10, 10);
      await viewer.page.bringToFront();
      await viewer.page.waitForFunction(() => document.visibilityState === 'visible');
      // The driver lets go of the button it holds: that release too reaches the page after the
      // hiding that ended its drag.
      await viewer.page.mouse.reset();

      await viewer.drag(60, 100, 160, 150, 'right');
      await roundTripThroughEnter(viewer);
      await expectPicture(viewer, turned, 'after a right drag');
      // A new left drag goes on from there: 45 pixels back to the first picture.
      await viewer.drag(75, 100, 30, 100);
      await expectPicture(viewer, viewer.first, 'turned back');
      await other.close();
      await viewer.close();
    });

    // By the window's grip, with the pointer, as a user resizes it; then back to where it was.
    const resizes = [
      { what: 'wider', by: [250, 0], size: [500, 250], frame: 'wide500x250' },
      { what: 'taller', by: [0, 150], size: [250, 400], frame: 'tall250x400' },
      { what: 'wider and taller', by: [150, 50], size: [400, 300], frame: 'both400x300' },
      { what: 'wider at twice the density', by: [250, 0], size: [500, 250], frame: 'wide500x250', scale: 2 },
    ];
    // The same by its arrow keys, a step a press, as a keyboard user resizes it.
    const resizesByKeys = resizes.filter((r) => !r.scale).map((r) => ({ ...r, keys: true }));
    for (const resize of [...resizes, ...resizesByKeys].filter((r) => engine.densities || !r.scale)) {
      test(`the window made ${resize.what} by its grip${resize.keys ? '\'s arrow keys' : ''} and back: the proportions kept, one canvas pixel a CSS pixel`, async () => {
        const viewer = await started({ scale: resize.scale ?? 1 });
        const by = (dx, dy) => (resize.keys ? viewer.resizeByKeys(dx, dy) : viewer.resizeBy(dx, dy));
        await by(...resize.by);
        assert.deepEqual(await viewer.canvasSize(), resize.size);
        const size = words.en.size(...resize.size);
        await viewer.page.waitForFunction((wanted) => document.getElementById('grip').getAttribute('aria-valuetext') === wanted,
          { timeout: 5000 }, size).catch(() => {});
        assert.equal(await viewer.page.$eval('#grip', (element) => element.getAttribute('aria-valuetext')), size);
        await expectPicture(viewer, reference(resize.frame), resize.frame);
        await by(...resize.by.map((d) => -d));
        assert.deepEqual(await viewer.canvasSize(), [250, 250]);
        await expectPicture(viewer, viewer.first, 'back to 250x250');
        await viewer.close();
      });
    }

    // Where the canvas is twice as wide as high, a pixel down is still a degree, not two.
    test('in a window that is not square, a drag down turns a degree a pixel', async () => {
      const viewer = await started();
      await viewer.resizeBy(250, 0);
      assert.deepEqual(await viewer.canvasSize(), [500, 250]);
      await expectPicture(viewer, reference('wide500x250'), 'wide500x250');
      await viewer.drag(100, 100, 100, 120);
      await expectPicture(viewer, reference('wide500x250down20'), 'wide500x250down20');
      await viewer.close();
    });

    // The grip taken to the screen's edge, past the room the page has: the window stops short of
    // it, and the page never scrolls sideways. A finger resizes it as the mouse does.
    test('on a phone, the window made as wide as it can be stays within the page', async () => {
      const viewer = await started({ width: 390, height: 844, touch: engine.touchApis.includes(true) });
      const grip = await viewer.box('#grip');
      const at = { x: grip.x + grip.width / 2, y: grip.y + grip.height / 2 };
      const edge = await viewer.page.evaluate(() => innerWidth) - 2;
      if (engine.touchApis.length > 0) {
        const finger = await viewer.page.touchscreen.touchStart(at.x, at.y);
        for (let x = at.x; x < edge;) {
          x = Math.min(edge, x + 20);
          await finger.move(x, at.y + 50);
        }
        await finger.end();
      } else {
        await viewer.resizeBy(edge - at.x, 50);
      }
      await viewer.settle();
      const [width, height] = await viewer.canvasSize();
      const room = await viewer.page.evaluate(() => document.querySelector('main').clientWidth);
      assert.ok(width > 250 && width <= room, `the canvas is ${width} wide in a page ${room} wide`);
      assert.equal(height, 300);
      assert.deepEqual(await viewer.page.evaluate(() => [document.documentElement.scrollWidth <= innerWidth, scrollX]),
        [true, 0], 'the page scrolls sideways');
      await viewer.close();
    });

    test('one canvas pixel per CSS pixel at any screen density, so a pixel of drag is a degree', { skip: !engine.densities }, async () => {
      const viewer = await started({ scale: 2 });
      assert.deepEqual(await viewer.canvasSize(), [250, 250]);
      await viewer.drag(100, 100, 130, 100);
      await expectPicture(viewer, reference('right30'), 'right30 at twice the density');
      await viewer.close();
    });

    test('Escape ends the program with status 0: it draws, runs and reacts no more, and says so', async () => {
      const viewer = await started();
      await viewer.key('Escape');
      assert.match(await ended(viewer), /^cube-frame-viewer ended with status 0\. Reload the page/);
      assert.ok(!(await viewer.seen('#lighting')) && !(await viewer.seen('#end')),
        'the buttons of an ended program are still offered');
      const messages = viewer.messages.length;
      await viewer.key('Enter');
      await viewer.drag(60, 200, 105, 200);
      await viewer.settle();
      await viewer.settle();
      const frames = await viewer.page.evaluate(() => [window.framesAtEnd, window.framesAsked]);
      assert.equal(frames[1], frames[0], 'frames asked for after the end');
      // The toolkit leaves the canvas a pixel wide and high at its end, and nothing sizes it again.
      assert.deepEqual(await viewer.canvasSize(), [1, 1], 'the canvas sized after the end');
      assert.deepEqual(viewer.messages.slice(messages), []);
      assert.deepEqual(viewer.errors, []);
      await viewer.close();
    });

    test('without WebGL the page says so in words, in each language', async () => {
      const bare = await launch(engine, { webgl: false });
      try {
        for (const own of ownPages) {
          const viewer = await Viewer.open(engine, bare, server.url + own.page);
          assert.equal(await ended(viewer), words[own.language].noWebGL);
          assert.equal(await viewer.page.$eval('#window', (window) => getComputedStyle(window).display), 'none');
          await viewer.close();
        }
      } finally {
        await Viewer.closeAll();
        await bare.close();
      }
    });

    test('a program that does not compile ends in a message on the page, in each language', async () => {
      const dir = siteWithABrokenModule();
      const other = await serve(dir);
      try {
        for (const own of ownPages) {
          const viewer = await Viewer.open(engine, browser, other.url + own.page);
          assert.match(await ended(viewer), words[own.language].unstarted);
          await viewer.close();
        }
      } finally {
        await other.close();
        fs.rmSync(dir, { recursive: true, force: true });
      }
    });

    // The panel of the calls the program is told, as a learner reads it: one line a call, what
    // the program asks back or prints indented under the call it answers.
    // The panel's controls lie below the window: the page is scrolled back to its top after each
    // press on them, where the window is.
    // A fold is pressed on its summary until it is as asked: in WebKit under load, a fold was seen
    // closed after its summary's press had been taken (its controls then hidden to the driver),
    // the press lost or made twice by the driver's retry.
    async function setFold(viewer, id, open) {
      for (let press = 0; await viewer.page.$eval(`#${id}`, (fold) => fold.open) !== open; press += 1) {
        assert.ok(press < 3, `the fold #${id} is not ${open ? 'open' : 'closed'} after ${press} presses`);
        await viewer.page.click(`#${id} > summary`);
      }
      await viewer.page.evaluate(() => scrollTo(0, 0));
    }
    async function openCalls(viewer) {
      await setFold(viewer, 'calls', true);
      await viewer.callsCome();
    }
    const callLines = (viewer) => viewer.page.evaluate(() => [...document.querySelectorAll('#call-log > *')]
      .map((line) => (line.classList.contains('back') ? '  ' : '') + line.textContent));
    async function clearCalls(viewer) {
      await viewer.page.click('#calls button');
      await viewer.page.evaluate(() => scrollTo(0, 0));
      assert.deepEqual(await callLines(viewer), [], 'the panel was not cleared');
    }
    const frame = ['display()', '  glutSwapBuffers()'];

    // A drag's road, each run of moves folded into a line before the frame it asked for.
    function expectDrag(lines, down, up) {
      assert.equal(lines[0], `mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, ${down})`, lines.join(' | '));
      assert.equal(lines.at(-1), `mouse(GLUT_LEFT_BUTTON, GLUT_UP, ${up})`, lines.join(' | '));
      const runs = lines.slice(1, -1);
      assert.ok(runs.length >= 4 && runs.length % 4 === 0, `not runs of moves and their frames: ${lines.join(' | ')}`);
      let last;
      for (let i = 0; i < runs.length; i += 4) {
        const [motion, posted, ...drawn] = runs.slice(i, i + 4);
        const moves = motion.match(/^motion\((\d+, \d+)\)(?: ×(\d+))?$/);
        const posts = posted.match(/^ {2}glutPostRedisplay\(\)(?: ×(\d+))?$/);
        assert.ok(moves && posts, `not a run of moves: ${runs.slice(i, i + 4).join(' | ')}`);
        assert.equal(posts[1], moves[2], `moves and redisplays differ: ${motion} | ${posted}`);
        assert.deepEqual(drawn, frame, `a run of moves not drawn by one frame: ${lines.join(' | ')}`);
        last = moves[1];
      }
      assert.equal(last, up, 'the last move is not where the button was released');
    }

    const panelDrags = [
      { what: 'a drag', from: [100, 60], to: [130, 60] },
      { what: 'a drag at twice the density', from: [100, 60], to: [130, 60], scale: 2 },
      { what: 'a drag in a window twice as wide as high', from: [400, 60], to: [430, 40], widen: 250 },
    ];
    for (const drag of panelDrags.filter((d) => engine.densities || !d.scale)) {
      test(`with the calls shown, ${drag.what} reads as its road: the press, the moves folded between frames, each frame, the release`, async () => {
        const viewer = await started({ scale: drag.scale ?? 1 });
        if (drag.widen) {
          await viewer.resizeBy(drag.widen, 0);
          assert.deepEqual(await viewer.canvasSize(), [250 + drag.widen, 250]);
        }
        await openCalls(viewer);
        await clearCalls(viewer);
        await viewer.press(...drag.from);
        await viewer.moveInSteps(...drag.from, ...drag.to);
        await viewer.settle();
        await viewer.release(...drag.to);
        await viewer.settle();
        expectDrag(await callLines(viewer), await viewer.pixelOf('lastPress'), await viewer.pixelOf('lastRelease'));
        await viewer.close();
      });
    }

    // Thirty moves in one task, before any frame: one line for them all, and one for their
    // thirty redisplays, and the one frame they asked for.
    test('with the calls shown, a burst of moves folds into one line with its count and its last position', async () => {
      const viewer = await started();
      await openCalls(viewer);
      await clearCalls(viewer);
      await viewer.press(100, 100);
      await viewer.settle();
      const press = `mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, ${await viewer.pixelOf('lastPress')})`;
      const last = await viewer.page.evaluate(() => {
        const canvas = document.getElementById('viewer');
        for (let i = 1; i <= 30; i += 1) {
          canvas.dispatchEvent(new PointerEvent('pointermove', {
            bubbles: true, pointerId: window.lastPointer, isPrimary: true, pointerType: 'mouse',
            clientX: window.lastPress.x + i, clientY: window.lastPress.y + i / 3, buttons: 1, button: -1,
          }));
        }
        return window.lastMove;
      });
      await viewer.settle();
      const at = await viewer.pixelOf('lastMove');
      assert.ok(last, 'no move was seen');
      assert.deepEqual(await callLines(viewer), [press, `motion(${at}) ×30`, '  glutPostRedisplay() ×30', ...frame]);
      await viewer.page.mouse.up();
      await viewer.close();
    });

    // Clear pressed among a run of moves, before the frame they asked for: the log starts again
    // with the moves after it, a run of their own.
    test('with the calls shown, Clear among a run of moves starts the log afresh with the moves that follow', async () => {
      const viewer = await started();
      await openCalls(viewer);
      await clearCalls(viewer);
      await viewer.press(100, 100);
      await viewer.settle();
      await viewer.page.evaluate(() => {
        const canvas = document.getElementById('viewer');
        const move = (i) => canvas.dispatchEvent(new PointerEvent('pointermove', {
          bubbles: true, pointerId: window.lastPointer, isPrimary: true, pointerType: 'mouse',
          clientX: window.lastPress.x + i, clientY: window.lastPress.y, buttons: 1, button: -1,
        }));
        for (let i = 1; i <= 3; i += 1) move(i);
        document.querySelector('#calls button').click();
        for (let i = 4; i <= 10; i += 1) move(i);
      });
      await viewer.settle();
      const at = await viewer.pixelOf('lastMove');
      assert.deepEqual(await callLines(viewer), [`motion(${at}) ×7`, '  glutPostRedisplay() ×7', ...frame]);
      await viewer.page.mouse.up();
      await viewer.close();
    });

    // An arrow key is the drag a pointer makes from the window's middle: the same picture from
    // anywhere else would hide where the press was.
    for (const window of [{ what: 'square', widen: 0, middle: '125, 125' }, { what: 'twice as wide as high', widen: 250, middle: '250, 125' }]) {
      test(`with the calls shown, an arrow key on the canvas is a press at the window's middle (${window.what}), a move 15 px on and its release`, async () => {
        const viewer = await started();
        if (window.widen) await viewer.resizeBy(window.widen, 0);
        await openCalls(viewer);
        await clearCalls(viewer);
        await viewer.page.focus('#viewer');
        await viewer.key('ArrowRight');
        await viewer.settle();
        const [x, y] = window.middle.split(', ').map(Number);
        assert.deepEqual(await callLines(viewer), [`mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, ${x}, ${y})`,
          `motion(${x + 15}, ${y})`, '  glutPostRedisplay()', `mouse(GLUT_LEFT_BUTTON, GLUT_UP, ${x + 15}, ${y})`, ...frame]);
        await viewer.close();
      });
    }

    test('with the calls shown, Enter is keyboard(13, …) where the pointer is, then display()', async () => {
      const viewer = await started();
      await openCalls(viewer);
      await clearCalls(viewer);
      await viewer.move(70, 40);
      await viewer.page.focus('#viewer');
      await viewer.key('Enter');
      await viewer.waitForPicture(allFlat);
      assert.deepEqual(await callLines(viewer),
        [`keyboard(13, ${await viewer.pixelOf('lastMove')})`, '  glutPostRedisplay()', ...frame]);
      await viewer.close();
    });

    test('with the calls shown, a resize by the grip is reshape at each new size, each drawn, the last the window\'s', async () => {
      const viewer = await started();
      await openCalls(viewer);
      await clearCalls(viewer);
      await viewer.resizeBy(250, 0);
      await expectPicture(viewer, reference('wide500x250'), 'wide500x250');
      const lines = await callLines(viewer);
      assert.deepEqual(lines.slice(-3), ['reshape(500, 250)', ...frame], lines.join(' | '));
      for (let i = 0; i < lines.length; i += 3) {
        assert.match(lines[i], /^reshape\(\d+, 250\)$/, lines.join(' | '));
        assert.deepEqual(lines.slice(i + 1, i + 3), frame, lines.join(' | '));
      }
      await viewer.close();
    });

    // Idle with the panel open, nothing comes; closed, the panel hears nothing, and is as it was
    // when it opens again.
    test('with the calls shown and nothing done, no line comes and no frame; closed, the panel hears nothing', async () => {
      const viewer = await started();
      await openCalls(viewer);
      await viewer.page.focus('#viewer');
      await roundTripThroughEnter(viewer);
      await viewer.settle();
      const lines = await callLines(viewer);
      assert.equal(lines.length, 8, lines.join(' | '));
      const frames = await viewer.framesAsked();
      await sleep(1500);
      assert.deepEqual(await callLines(viewer), lines);
      assert.equal(await viewer.framesAsked(), frames, 'frames asked for with no input');
      await setFold(viewer, 'calls', false);
      await viewer.drag(100, 60, 130, 60);
      await roundTripThroughEnter(viewer);
      await viewer.settle();
      await setFold(viewer, 'calls', true);
      assert.deepEqual(await callLines(viewer), lines, 'the closed panel heard the calls');
      await viewer.close();
    });

    test('with the calls shown, the view state beside them is the program\'s: a drag sets dragging, moves lastX and lastY and grows the angles; Enter flips lightingEnabled', async () => {
      const viewer = await started();
      await openCalls(viewer);
      const state = () => viewer.page.evaluate(() => Object.fromEntries([...document.querySelectorAll('#view-state div')]
        .map((pair) => [pair.querySelector('dt').textContent, pair.querySelector('dd').textContent])));
      const at = async (which) => {
        const [x, y] = (await viewer.pixelOf(which)).split(', ');
        return { lastX: x, lastY: y };
      };
      assert.deepEqual(await state(), { lightingEnabled: '1', dragging: '0', lastX: '0', lastY: '0', angleX: '0', angleY: '0' });
      await viewer.press(100, 100);
      await viewer.moveInSteps(100, 100, 130, 110);
      await viewer.settle();
      assert.deepEqual(await state(), { lightingEnabled: '1', dragging: '1', ...await at('lastMove'), angleX: '10', angleY: '30' });
      await viewer.release(130, 110);
      await viewer.settle();
      assert.deepEqual(await state(), { lightingEnabled: '1', dragging: '0', ...await at('lastRelease'), angleX: '10', angleY: '30' });
      await viewer.page.focus('#viewer');
      await viewer.key('Enter');
      await viewer.settle();
      assert.deepEqual(await state(), { lightingEnabled: '0', dragging: '0', ...await at('lastRelease'), angleX: '10', angleY: '30' });
      await viewer.close();
    });

    test('the panel by keys: Clear comes straight after its summary, the log next, which scrolls under the keys', async () => {
      const viewer = await started();
      await viewer.page.focus('#calls summary');
      await viewer.key('Enter');
      await viewer.callsCome();
      await viewer.keysInOneTask('a', 100);
      await viewer.settle();
      await viewer.key('Tab');
      assert.equal(await viewer.page.evaluate(() => document.activeElement.textContent), 'Clear');
      await viewer.key('Tab');
      assert.equal(await viewer.focused(), 'call-log');
      // A browser's scrolling by keys runs smoothly over some frames.
      const scrolledTo = async (wanted) => {
        const at = () => viewer.page.$eval('#call-log', (log) => log.scrollTop);
        for (const deadline = Date.now() + 3000; !wanted(await at()) && Date.now() < deadline;) await sleep(50);
        return at();
      };
      await viewer.key('Home');
      assert.equal(await scrolledTo((top) => top === 0), 0, 'Home did not scroll the log to its top');
      await viewer.settle();
      await viewer.key('End');
      assert.ok(await scrolledTo((top) => top > 0) > 0, 'End did not scroll the log');
      await viewer.page.keyboard.down('Shift');
      await viewer.key('Tab');
      await viewer.page.keyboard.up('Shift');
      await viewer.key('Enter');
      assert.deepEqual(await callLines(viewer), [], 'Clear by its key cleared nothing');
      await viewer.close();
    });

    // Lines keep coming while the log scrolls itself to its end: its own scroll is not the reader's.
    test('with the calls shown, the log follows its end through a drag, stays where a reader scrolls it back to, and follows again from its end', async () => {
      const viewer = await started();
      await openCalls(viewer);
      const log = () => viewer.page.$eval('#call-log', (element) => ({
        top: element.scrollTop, atEnd: element.scrollTop + element.clientHeight >= element.scrollHeight - 4,
      }));
      await viewer.drag(100, 100, 160, 100);
      await viewer.settle();
      assert.equal((await log()).atEnd, true, 'the log did not follow the drag');
      await viewer.page.$eval('#call-log', (element) => { element.scrollTop = 0; });
      await viewer.settle();
      await viewer.drag(160, 100, 100, 100);
      await viewer.settle();
      assert.equal((await log()).top, 0, 'the log left where the reader had scrolled it');
      await viewer.page.$eval('#call-log', (element) => { element.scrollTop = element.scrollHeight; });
      await viewer.settle();
      await viewer.drag(100, 100, 160, 100);
      await viewer.settle();
      assert.equal((await log()).atEnd, true, 'the log did not follow again from its end');
      await viewer.close();
    });

    test('with the calls shown, the log keeps its latest few hundred lines, and is read, not spoken, by a screen reader', async () => {
      const viewer = await started();
      await openCalls(viewer);
      // Six hundred Enters in one task: twelve hundred lines, and the one frame.
      await viewer.keysInOneTask('Enter', 600);
      await viewer.settle();
      const lines = await callLines(viewer);
      assert.ok(lines.length >= 100 && lines.length <= 500, `${lines.length} lines kept`);
      assert.deepEqual(lines.slice(-3), ['  glutPostRedisplay()', ...frame]);
      const log = await viewer.page.$eval('#call-log', (element) => ({
        role: element.getAttribute('role'), live: element.getAttribute('aria-live'),
        name: element.getAttribute('aria-label'),
      }));
      assert.deepEqual([log.role, log.live], ['log', 'off']);
      assert.ok(log.name, 'the log has no name');
      await viewer.close();
    });

    // One frame captured call by call, in a fold below the log: armed by its button, taken at the
    // next frame, which the input given makes.
    async function captureNext(viewer, input) {
      await setFold(viewer, 'capture', true);
      await viewer.page.click('#capture-next');
      await viewer.page.evaluate(() => scrollTo(0, 0));
      await input();
      await viewer.page.waitForFunction(() => document.getElementById('steps')?.hidden === false &&
        !document.getElementById('capture-next').disabled, { timeout: 10000 });
    }
    async function enterOnCanvas(viewer) {
      await viewer.page.focus('#viewer');
      await viewer.key('Enter');
    }
    // The next frame lit, as a traced run's last: Enter makes the model flat, and the capture takes
    // the frame of the Enter after, which lights it again.
    async function captureLit(viewer) {
      await enterOnCanvas(viewer);
      await viewer.settle();
      await captureNext(viewer, () => enterOnCanvas(viewer));
    }
    const textOf = (viewer, selector) => viewer.page.$eval(selector, (element) => element.textContent);
    // The captured calls as the panel lists them, each GLU and GLUT call opened on its own: its
    // line, its indent and the step it links to, and the calls inside it.
    async function capturedCalls(viewer) {
      await viewer.page.evaluate(() => {
        for (const fold of document.querySelectorAll('#frame-calls details')) fold.open = true;
      });
      await viewer.page.waitForFunction(() => [...document.querySelectorAll('#frame-calls details')]
        .every((fold) => fold.querySelector('ol')), { timeout: 5000 });
      return viewer.page.evaluate(() => {
        const read = (list) => [...list.children].map((item) => {
          const fold = item.querySelector(':scope > details');
          const line = item.querySelector(':scope > code') ?? item;
          return {
            line: line.textContent, index: Number(item.dataset.call), indent: item.style.marginInlineStart,
            step: item.querySelector('a').getAttribute('href'),
            count: fold ? fold.querySelector('summary').textContent : null,
            inner: fold ? read(fold.querySelector(':scope > ol')) : null,
          };
        });
        return read(document.getElementById('frame-calls'));
      });
    }

    // The native viewer traced by apitrace (reference-frames --traced) after the same input, ended
    // by Enter twice: its last two frames, flat then lit again, are the ones captured here.
    const traced = [
      { name: 'first', input: async () => {} },
      { name: 'right30', input: (viewer) => viewer.drag(100, 100, 130, 100) },
      { name: 'down20', input: (viewer) => viewer.drag(100, 100, 100, 120) },
    ];
    for (const { name, input } of traced) {
      test(`a frame captured after the input of ${name} is the native program's as apitrace records it, call for call, flat and lit`, async () => {
        assert.ok(referenceDir, 'WEB_REFERENCE names the native frames');
        const native = nativeFrames(referenceDir, name);
        assert.ok(native.length >= 3, `${native.length} frames in the native trace of ${name}`);
        const viewer = await started();
        await openCalls(viewer);
        await input(viewer);
        await viewer.settle();
        for (const [what, wanted] of [['flat', native.at(-2)], ['lit again', native.at(-1)]]) {
          await captureNext(viewer, () => enterOnCanvas(viewer));
          const difference = firstDifference(wanted, captureShared(await capturedCalls(viewer)));
          assert.equal(difference, null, `${name}, ${what}: ${difference}`);
        }
        await viewer.close();
      });
    }

    // The state the capture shows after the call at each index of its frame: each query's line and
    // its numbers (a matrix's in GL's order, a column after another), or its name.
    // The matrices beneath the modelview's top come as a list of them.
    function statesAt(viewer, indices) {
      return viewer.page.evaluate((wanted, beneath) => wanted.map((index) => {
        const slider = document.getElementById('call-step');
        slider.value = index + 1;
        slider.dispatchEvent(new Event('input'));
        return Object.fromEntries([...document.querySelectorAll('#call-state > div')].map((pair) => {
          const shown = pair.querySelector('dd');
          const matrices = [...shown.querySelectorAll('table')].map((table) => {
            const rows = [...table.rows].map((row) => [...row.cells].map((cell) => Number(cell.textContent)));
            return [0, 1, 2, 3].flatMap((column) => rows.map((row) => row[column]));
          });
          const query = pair.querySelector('dt code').textContent;
          const value = query === beneath ? matrices : matrices.length ? matrices[0]
            : /^GL_/.test(shown.textContent) ? shown.textContent : shown.textContent.split(', ').map(Number);
          return [query, value];
        }));
      }), indices, words.en.capture.beneath);
    }

    for (const { name, input } of traced) {
      test(`the state each call leaves, in a frame captured after the input of ${name}, is the native program's as apitrace's replay dumps it`, async () => {
        assert.ok(referenceDir, 'WEB_REFERENCE names the native frames');
        const native = JSON.parse(fs.readFileSync(path.join(referenceDir, `${name}.states.json`), 'utf8'));
        assert.ok(native.length >= 100, `the native state after ${native.length} calls`);
        const viewer = await started();
        await openCalls(viewer);
        await input(viewer);
        await captureLit(viewer);
        const shared = captureShared(await capturedCalls(viewer));
        const states = await statesAt(viewer, native.map((entry) => shared[entry.index].index));
        // freeglut draws its cube from arrays, after which GL leaves the current normal undefined
        // (Mesa keeps the one before), and the page's toolkit from glNormal3fv: the normal is
        // the program's again at its next glNormal.
        const ownNormal = [];
        shared.reduce((own, call) => {
          const now = /^glNormal/.test(call.name) || (own && call.name !== 'glutSolidCube');
          ownNormal.push(now);
          return now;
        }, true);
        native.forEach((entry, k) => {
          const at = `${name}, after call ${entry.index} (${shared[entry.index].name}, natively ${entry.call} ${entry.no})`;
          assert.equal(shared[entry.index].name, entry.call, at);
          // Beside the dump's: light 0's switch, GL's error flag, clear throughout, and what the
          // modelview stack holds beneath its top, held below to what each pop brings back.
          const { errorFlag: flag, beneath } = words.en.capture;
          assert.deepEqual(Object.keys(states[k]).sort(),
            [...Object.keys(entry.state), 'glIsEnabled(GL_LIGHT0)', flag, beneath].sort(), at);
          assert.equal(states[k][flag], 'GL_NO_ERROR', at);
          for (const [query, wanted] of Object.entries(entry.state)) {
            if (query === 'glGetFloatv(GL_CURRENT_NORMAL)' && !ownNormal[entry.index]) continue;
            const got = states[k][query];
            const same = typeof wanted === 'string' ? got === wanted
              : got.length === wanted.length && got.every((v, i) => Math.abs(v - wanted[i]) <= 1e-5);
            assert.ok(same, `${at}: ${query} is ${JSON.stringify(got)}, natively ${JSON.stringify(wanted)}`);
          }
        });
        // Each pop brings back the matrix the page says lay beneath the top just before it.
        const pops = native.filter((entry) => entry.call === 'glPopMatrix');
        const beforePops = await statesAt(viewer, pops.map((entry) => shared[entry.index].index - 1));
        pops.forEach((entry, k) => {
          const held = beforePops[k][words.en.capture.beneath].at(-1);
          const wanted = entry.state['glGetFloatv(GL_MODELVIEW_MATRIX)'];
          assert.ok(held?.every((v, i) => Math.abs(v - wanted[i]) <= 1e-5),
            `${name}: before the pop at call ${entry.index}, beneath the top lay ${JSON.stringify(held)}; the pop brought back ${JSON.stringify(wanted)}`);
        });
        await viewer.close();
      });
    }

    // Each vertex's way as the capture tells it, for the vertices at these indices of the frame's
    // calls: its window coordinates and its colour.
    function journeysAt(viewer, indices) {
      return viewer.page.evaluate((wanted) => wanted.map((index) => {
        const slider = document.getElementById('call-step');
        slider.value = index + 1;
        slider.dispatchEvent(new Event('input'));
        const values = (step) => document.querySelector(`#journey [data-step="${step}"] code`)?.textContent.split(', ').map(Number);
        return { window: values('window'), colour: values('lit') ?? values('flat') };
      }), indices);
    }

    for (const { name, input } of traced) {
      test(`every vertex's way in a frame captured after the input of ${name} ends where Mesa's feedback puts it, in the colour it gives it, flat and lit`, async () => {
        assert.ok(referenceDir, 'WEB_REFERENCE names the native frames');
        const feedback = fs.readFileSync(path.join(referenceDir, 'feedback.jsonl'), 'utf8').trim().split('\n')
          .map((line) => JSON.parse(line)).filter((frame) => frame.name === name);
        const viewer = await started();
        await openCalls(viewer);
        await input(viewer);
        await viewer.settle();
        for (const lit of [false, true]) {
          const corners = feedback.find((frame) => frame.lit === lit)?.vertices;
          assert.ok(corners?.length, `no feedback of ${name}, ${lit ? 'lit' : 'flat'}`);
          await captureNext(viewer, () => enterOnCanvas(viewer));
          const flat = (items) => items.flatMap((item) => [item, ...flat(item.inner ?? [])]);
          const vertices = flat(await capturedCalls(viewer)).filter((call) => call.line.startsWith('glVertex3f'));
          const ways = await journeysAt(viewer, vertices.map((call) => call.index));
          // Every vertex of the frame where GL puts one of its triangles' corners, and every corner
          // where the page puts a vertex: window coordinates within a hundredth of a pixel, colours
          // within 1/255.
          const same = (way, corner) => [0, 1, 2].every((k) => Math.abs(way.window[k] - corner[k]) <= 0.01) &&
            [0, 1, 2, 3].every((k) => Math.abs(way.colour[k] - corner[3 + k]) <= 1 / 255);
          const what = `${name}, ${lit ? 'lit' : 'flat'}`;
          ways.forEach((way, k) => {
            assert.ok(corners.some((corner) => same(way, corner)),
              `${what}: ${vertices[k].line} (call ${vertices[k].index}) is at ${way.window} in ${way.colour}, where GL put no corner`);
          });
          for (const corner of corners) {
            assert.ok(ways.some((way) => same(way, corner)), `${what}: GL put a corner at ${corner}, the page no vertex`);
          }
        }
        await viewer.close();
      });
    }

    // A pixel's history as the capture lists it, for the pixel at (x, y) in window coordinates.
    function historyAt(viewer, x, y) {
      return viewer.page.evaluate((at) => {
        ['pixel-x', 'pixel-y'].forEach((id, k) => {
          const input = document.getElementById(id);
          input.value = at[k];
          input.dispatchEvent(new Event('input'));
        });
        return [...document.querySelectorAll('#pixel-history > li')].map((entry) => ({
          draw: Number(entry.dataset.draw), colour: entry.dataset.colour.split(',').map(Number),
          kept: entry.dataset.kept === 'true', text: entry.textContent.trim(),
        }));
      }, [x, y]);
    }

    test('a pixel\'s history, for a table of pixels of a frame captured lit: the colour after each draw the native program\'s as apitrace\'s replay snapshots it, each change a draw kept, the twin behind hidden', async () => {
      assert.ok(referenceDir, 'WEB_REFERENCE names the native frames');
      const snapshots = Array.from({ length: 20 }, (_, k) => reference(`first.draw-${k + 1}`));
      const viewer = await started();
      await openCalls(viewer);
      await captureLit(viewer);
      // Seen from the front, each rod and block hides its twin behind it, drawn after it.
      const pixels = [
        { what: 'the background', at: [10, 10], touched: 0 },
        { what: 'a block\'s face', at: [180, 180], touched: 2, hidden: 1 },
        { what: 'a place two rods cover', at: [180, 125], touched: 2, hidden: 1 },
        { what: 'a rod\'s edge', at: [174, 125], touched: 2, hidden: 1 },
      ];
      for (const { what, at: [x, y], touched, hidden = 0 } of pixels) {
        const entries = await historyAt(viewer, x, y);
        assert.deepEqual(entries[0].draw === 0 && entries[0].colour, [204, 204, 204], `${what}: not cleared first`);
        assert.equal(entries.length - 1, touched, `${what}: the draws that reached it, ${JSON.stringify(entries)}`);
        assert.equal(entries.filter((entry) => entry.draw && !entry.kept).length, hidden, `${what}: hidden draws`);
        let before = entries[0].colour;
        snapshots.forEach((snapshot, k) => {
          const at = 4 * ((snapshot.height - 1 - y) * snapshot.width + x);
          const native = [...snapshot.data.slice(at, at + 3)];
          const entry = entries.findLast((e) => e.draw <= k + 1);
          assert.ok(entry.colour.every((c, i) => Math.abs(c - native[i]) <= 3),
            `${what}, after draw ${k + 1}: ${entry.colour}, natively ${native}`);
          if (entry.draw === k + 1 && entry.colour.join() !== before.join()) assert.ok(entry.kept, `${what}: draw ${k + 1} changed it, not kept`);
          before = entry.colour;
        });
      }
      await viewer.close();
    });

    for (const own of ownPages) {
      test(`by pointer and keys (${own.language}), a call chosen in a captured frame shows the state it leaves, what it changed marked; between glBegin and glEnd GL answers nothing`, async () => {
        const said = words[own.language].capture;
        const viewer = await started({ url: server.url + own.page, height: 1400 });
        await openCalls(viewer);
        await viewer.drag(100, 100, 130, 100);
        await viewer.settle();
        await captureNext(viewer, () => enterOnCanvas(viewer));
        const chosen = () => viewer.page.evaluate(() => ({
          said: document.getElementById('call-step-said').textContent,
          valueText: document.getElementById('call-step').getAttribute('aria-valuetext'),
          between: !document.getElementById('call-between').hidden,
          changed: [...document.querySelectorAll('#call-state > .changed')].map((pair) => ({
            query: pair.querySelector('dt code').textContent, mark: pair.querySelector('dt mark').textContent,
          })),
          shown: Object.fromEntries([...document.querySelectorAll('#call-state > div')].map((pair) =>
            [pair.querySelector('dt code').textContent, pair.querySelector('dd').innerText.trim().split(/\s+/).join(' ')])),
          line: document.querySelector('#frame-calls .chosen > code')?.textContent,
        }));
        const lines = (await capturedCalls(viewer)).map((call) => call.line);
        const n = await viewer.page.$eval('#call-step', (slider) => Number(slider.max));
        let now = await chosen();
        assert.equal(now.said, said.state(1, n, 'glDisable(GL_LIGHTING)'), 'the first call is chosen at first');
        assert.deepEqual(now.changed.map((c) => c.query), ['glIsEnabled(GL_LIGHTING)']);
        // By pointer: the first rod's move to its corner, on the line of the list.
        const corner = lines.indexOf('glTranslatef(2, 0, 2)');
        await viewer.page.evaluate((k) => document.querySelectorAll('#frame-calls > li')[k].querySelector('code').click(), corner);
        now = await chosen();
        assert.equal(now.line, 'glTranslatef(2, 0, 2)');
        assert.match(now.said, new RegExp(`glTranslatef\\(2, 0, 2\\)$`));
        assert.equal(now.valueText, now.said);
        assert.deepEqual(now.changed, [{ query: 'glGetFloatv(GL_MODELVIEW_MATRIX)', mark: said.changed }]);
        // Turned 30° about y, the corner (2, 0, 2) lands at x = 2 cos 30° + 2 sin 30°, z = -2 sin 30° + 2 cos 30°.
        assert.equal(now.shown['glGetFloatv(GL_MODELVIEW_MATRIX)'],
          '0.8660254 0 0.5 2.732051 0 1 0 0 -0.5 0 0.8660254 0.7320508 0 0 0 1');
        assert.equal(now.shown['glGetFloatv(GL_MODELVIEW_STACK_DEPTH)'], '4');
        assert.equal(now.shown['glGetFloatv(GL_MATRIX_MODE)'], 'GL_MODELVIEW');
        // Beneath the top, what the three pushes kept: the view as reshape left it, then turned
        // 30° about y, twice.
        const turned = '0.8660254 0 0.5 0 0 1 0 0 -0.5 0 0.8660254 0 0 0 0 1';
        assert.equal(now.shown[said.beneath], `1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 ${turned} ${turned}`);
        // By keys: the next call, a push, changes only the stack's depth.
        await viewer.page.focus('#call-step');
        await viewer.key('ArrowRight');
        now = await chosen();
        assert.equal(now.line, 'glPushMatrix()');
        assert.deepEqual(now.changed.map((c) => c.query), ['glGetFloatv(GL_MODELVIEW_STACK_DEPTH)', said.beneath]);
        assert.equal(now.shown['glGetFloatv(GL_MODELVIEW_STACK_DEPTH)'], '5');
        assert.equal(now.shown[said.beneath], `1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 ${turned} ${turned} ` +
          '0.8660254 0 0.5 2.732051 0 1 0 0 -0.5 0 0.8660254 0.7320508 0 0 0 1');
        // Into the first rod's cylinder: its glBegin leaves GL answering nothing, its glEnd answers again.
        await viewer.key('ArrowRight');
        assert.match((await chosen()).said, /glRotatef\(90, 1, 0, 0\)$/);
        for (let presses = 0; presses < 8 && !(await chosen()).between; presses += 1) await viewer.key('ArrowRight');
        now = await chosen();
        assert.match(now.said, /glBegin\(GL_QUAD_STRIP\)$/);
        assert.ok(now.between, 'glBegin leaves no state to show');
        assert.equal(await viewer.page.$eval('#call-between', (p) => p.textContent), said.between);
        assert.deepEqual(now.shown, {});
        await viewer.key('End');
        now = await chosen();
        assert.equal(now.said, said.state(n, n, 'glGetError() = GL_NO_ERROR'));
        assert.ok(!now.between);
        await viewer.close();
      });

      test(`by pointer and keys (${own.language}), a vertex chosen in a captured frame shows its way, each step named and made, and the colour GL gives it`, async () => {
        const said = words[own.language].capture;
        const viewer = await started({ url: server.url + own.page, height: 1400 });
        await openCalls(viewer);
        await captureLit(viewer);
        const journey = () => viewer.page.evaluate(() => ({
          shown: !document.getElementById('vertex-journey').hidden,
          between: !document.getElementById('call-between').hidden,
          steps: [...document.querySelectorAll('#journey > div')].map((pair) => ({
            name: pair.querySelector('dt').textContent, values: pair.querySelector('dd code').textContent,
            terms: pair.querySelector('dd p + p')?.textContent,
          })),
        }));
        assert.equal((await journey()).shown, false, 'a way is shown for a call that is no vertex');
        // The first rod's first vertex: (0, 0.25, 0) stood up by glRotatef(90, 1, 0, 0) and moved
        // down 1.5, then to the corner (2, 0, 2); its normal (0, 1, 0) turned to face the viewer.
        await viewer.page.click('#frame-calls details > summary');
        await viewer.page.waitForFunction(() => document.querySelector('#frame-calls details ol') !== null, { timeout: 5000 });
        await viewer.page.evaluate(() => [...document.querySelectorAll('#frame-calls details li > code')]
          .find((code) => code.textContent === 'glVertex3f(0, 0.25, 0)').click());
        let now = await journey();
        assert.ok(now.shown && now.between);
        assert.deepEqual(now.steps.map((step) => step.name), said.steps);
        // Numbers to a float's seven digits; cos 90° is not quite 0 in floating point.
        const wanted = [[0, 0.25, 0, 1], [2, 1.5, 2.25, 1], [0, 0, 1], [0.4444444, 0.3333333, -0.225, 1],
          [0.4444444, 0.3333333, -0.225], [180.5556, 166.6667, 0.3875], [0.54, 0.24, 0.64, 1]];
        now.steps.forEach((step, k) => {
          const got = step.values.split(', ').map(Number);
          assert.ok(got.length === wanted[k].length && got.every((v, i) => Math.abs(v - wanted[k][i]) <= 1e-6),
            `${step.name}: ${step.values}, not ${wanted[k].join(', ')}`);
        });
        assert.equal(now.steps.at(-1).terms, said.terms);
        await viewer.page.focus('#call-step');
        await viewer.key('ArrowRight');
        now = await journey();
        assert.deepEqual(now.steps.slice(0, 2).map((step) => step.values), ['0, 0.25, 0.6, 1', '2, 0.9, 2.25, 1']);
        // Out of the primitive: its glEnd's state, and no way.
        const callSaid = () => viewer.page.$eval('#call-step-said', (p) => p.textContent);
        await viewer.key('ArrowRight');
        assert.match(await callSaid(), /glNormal3f\(/);
        assert.ok(!(await journey()).shown, 'a normal has no way of its own');
        for (let presses = 0; presses < 60 && !/glEnd\(\)$/.test(await callSaid()); presses += 1) await viewer.key('ArrowRight');
        assert.match(await callSaid(), /glEnd\(\)$/);
        now = await journey();
        assert.ok(!now.shown && !now.between);
        await viewer.close();
      });

      test(`by pointer and keys (${own.language}), a pixel chosen on the capture's picture is marked there and its history told, draw by draw`, async () => {
        const said = words[own.language].capture;
        const viewer = await started({ url: server.url + own.page, height: 1400 });
        await openCalls(viewer);
        await captureNext(viewer, () => enterOnCanvas(viewer));
        const rod = 'gluCylinder\\(\\.\\.\\., 0\\.25, 0\\.25, 3, 10, 5\\)';
        const told = () => viewer.page.evaluate(() => ({
          x: document.getElementById('pixel-x').value, y: document.getElementById('pixel-y').value,
          marked: !document.querySelector('.pixel-marker').hidden,
          lines: [...document.querySelectorAll('#pixel-history > li')].map((entry) => entry.textContent.trim()),
        }));
        assert.deepEqual((await told()).lines, [], 'a history before a pixel is chosen');
        // By pointer: the picture's pixel (180, 125), where the front rod and the back one meet.
        const box = await viewer.page.$eval('#step-picture', (picture) => {
          picture.scrollIntoView();
          const rect = picture.getBoundingClientRect();
          return { left: rect.left, top: rect.top, scale: rect.width / picture.width };
        });
        await viewer.page.mouse.move(box.left + 180.5 * box.scale, box.top + (249 - 125 + 0.5) * box.scale);
        await viewer.page.mouse.down();
        await viewer.page.mouse.up();
        let now = await told();
        // Within a pixel of it: the driver puts the pointer at whole CSS pixels.
        assert.ok(Math.abs(now.x - 180) <= 1 && Math.abs(now.y - 125) <= 1 && now.marked, `the pixel chosen: ${now.x}, ${now.y}`);
        assert.equal(now.lines[0], said.cleared);
        assert.match(now.lines[1], said.kept(1, rod));
        assert.equal(now.lines.length, 3, now.lines.join(' | '));
        assert.match(now.lines[2], said.hidden('\\d+', rod));
        // By keys: a pixel up the rods, told anew.
        const chosenY = Number(now.y);
        await viewer.page.focus('#pixel-y');
        await viewer.key('ArrowUp');
        now = await told();
        assert.equal(Number(now.y), chosenY + 1);
        assert.equal(now.lines[0], said.cleared);
        assert.match(now.lines[1], said.kept(1, rod));
        assert.match(now.lines[2], said.hidden('\\d+', rod));
        await viewer.close();
      });

      test(`the capture's views (${own.language}) of a call's state, a vertex's way and a pixel's history each lead to where how it works tells of it`, async () => {
        const said = words[own.language].capture;
        const viewer = await started({ url: server.url + own.page });
        await openCalls(viewer);
        await captureNext(viewer, () => enterOnCanvas(viewer));
        const parts = await viewer.page.evaluate(async () => {
          const found = {};
          for (const view of ['call-state-view', 'vertex-journey', 'pixel']) {
            const url = new URL(document.querySelector(`#${view} > p a`).href);
            const doc = new DOMParser().parseFromString(await (await fetch(url)).text(), 'text/html');
            found[view] = { page: url.pathname, lang: doc.documentElement.lang,
              text: doc.getElementById(url.hash.slice(1))?.parentElement.textContent ?? '' };
          }
          return found;
        });
        for (const [view, term] of [['call-state-view', 'glGetFloatv(GL_MODELVIEW_MATRIX)'], ['vertex-journey', 'GL_NORMALIZE'],
          ['pixel', said.depthTest]]) {
          assert.equal(parts[view].page, `/${said.guide}`, view);
          assert.equal(parts[view].lang, own.language, view);
          assert.ok(parts[view].text.includes(term), `#${view} leads to a part that does not name ${term}: ${parts[view].text}`);
        }
        await viewer.close();
      });

      test(`by keys alone (${own.language}), a frame is captured, its calls listed as GL names them, a rod opened on its calls, its draws stepped through, the window as it was`, async () => {
        const said = words[own.language].capture;
        const viewer = await started({ url: server.url + own.page, height: 1400 });
        await viewer.page.focus('#calls summary');
        await viewer.key('Enter');
        await viewer.callsCome();
        await tabTo(viewer, 'capture-title');
        assert.equal(await textOf(viewer, '#capture-title'), said.title);
        await viewer.key('Enter');
        await tabTo(viewer, 'capture-next');
        assert.equal(await textOf(viewer, '#capture-next'), said.ask);
        await viewer.key('Enter');
        assert.equal(await textOf(viewer, '#capture-status'), said.waiting);
        await tabTo(viewer, 'viewer', { back: true });
        await viewer.key('ArrowRight');
        await viewer.page.waitForFunction(() => !document.getElementById('capture-next').disabled, { timeout: 10000 });
        const counted = (await textOf(viewer, '#capture-status')).match(said.captured);
        assert.ok(counted, `the capture says "${await textOf(viewer, '#capture-status')}"`);
        assert.deepEqual(counted.slice(2), ['20', '250', '250']);
        const calls = await capturedCalls(viewer);
        const lines = calls.map((call) => call.line);
        assert.deepEqual(lines.slice(0, 6), ['glEnable(GL_LIGHTING)', 'glClearColor(0.8, 0.8, 0.8, 1)',
          'glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)', 'glPushMatrix()', 'glRotatef(0, 1, 0, 0)',
          'glRotatef(15, 0, 1, 0)']);
        assert.deepEqual(lines.slice(-4), ['glPopMatrix()', 'glFlush()', 'glutSwapBuffers()', 'glGetError() = GL_NO_ERROR']);
        assert.deepEqual(calls.slice(3, 5).map((call) => call.indent), ['0em', '1.5em'], 'not indented by the stack');
        assert.equal(calls[0].step, `${said.guide}#frame-1`);
        const rod = calls.find((call) => call.line.startsWith('gluCylinder'));
        assert.equal(rod.line, 'gluCylinder(..., 0.25, 0.25, 3, 10, 5)');
        assert.equal(rod.count, said.glCalls(175));
        assert.deepEqual(rod.inner.slice(0, 3).map((call) => call.line),
          ['glBegin(GL_QUAD_STRIP)', 'glNormal3f(0, 1, 0)', 'glVertex3f(0, 0.25, 0)']);
        assert.equal(rod.inner[0].step, `${said.guide}#frame-3`, 'GLU\'s calls lead to the rods\' step');
        assert.equal(calls.filter((call) => call.line === 'glutSolidCube(1)').length, 8);
        // The folds as the capture left them, for the keys.
        await viewer.page.evaluate(() => {
          for (const fold of document.querySelectorAll('#frame-calls details')) fold.open = false;
        });
        await viewer.page.evaluate(() => scrollTo(0, 0));
        const window = await viewer.picture();
        const valueText = () => viewer.page.$eval('#step', (slider) => slider.getAttribute('aria-valuetext'));
        await tabTo(viewer, 'step');
        assert.equal(await valueText(), said.after(20, 20, 'gluCylinder(..., 0.25, 0.25, 3, 10, 5)'));
        await viewer.key('Home');
        assert.equal(await valueText(), said.before);
        await viewer.key('ArrowRight');
        assert.equal(await valueText(), said.after(1, 20, 'gluCylinder(..., 0.25, 0.25, 3, 10, 5)'));
        await viewer.key('End');
        await viewer.page.keyboard.down('Shift');
        await viewer.key('Tab');
        await viewer.page.keyboard.up('Shift');
        assert.equal(await viewer.focused(), 'step-previous');
        await viewer.key('Enter');
        assert.equal(await valueText(), said.after(19, 20, 'glutSolidCube(1)'));
        assert.equal(await viewer.page.$eval('#frame-calls [aria-current="step"] > code', (code) => code.textContent),
          'glutSolidCube(1)', 'the draw shown is not marked in the list');
        // On through the list to the first rod's fold, which opens on its calls.
        await tabTo(viewer, 'SUMMARY');
        await viewer.key('Enter');
        await viewer.page.waitForFunction(() => document.querySelector('#frame-calls details ol') !== null, { timeout: 5000 });
        assert.equal(await viewer.page.$eval('#frame-calls details[open]', (fold) => fold.parentElement.querySelector(':scope > code').textContent),
          'gluCylinder(..., 0.25, 0.25, 3, 10, 5)');
        assert.equal(await viewer.page.$eval('#frame-calls details[open] ol', (list) => list.childElementCount), 175);
        await viewer.page.evaluate(() => scrollTo(0, 0));
        await viewer.settle();
        assert.equal(differ(await viewer.picture(), window), differ(window, window), 'the window changed');
        await viewer.close();
      });
    }

    test('the capture\'s picture after each draw: the window cleared, then each rod and block as drawn, ending on the frame the window shows, by pointer', async () => {
      const viewer = await started({ height: 1400 });
      await openCalls(viewer);
      await captureNext(viewer, () => enterOnCanvas(viewer));
      const flat = reference('flat');
      const whole = await viewer.picture('#step-picture');
      assert.ok(alike(whole, flat, engine), `the capture's picture: ${differ(whole, flat, engine)}`);
      await viewer.page.focus('#step');
      await viewer.key('Home');
      await viewer.settle();
      const model = (shot) => {
        let count = 0;
        for (let i = 0; i < shot.data.length; i += 4) count += Math.abs(shot.data[i] - 204) > 3 ? 1 : 0;
        return count;
      };
      const drawn = [model(await viewer.picture('#step-picture'))];
      for (let k = 1; k <= 20; k += 1) {
        await viewer.page.click('#step-next');
        await viewer.settle();
        const shot = await viewer.picture('#step-picture');
        assert.ok(allFlat(shot), `draw ${k} is not drawn flat`);
        drawn.push(model(shot));
      }
      assert.equal(drawn[0], 0, 'before the first draw the window is not only cleared');
      assert.ok(drawn[1] > 0, 'the first rod is not seen');
      assert.ok(drawn.every((count, k) => k === 0 || count >= drawn[k - 1]), `pixels drawn step by step: ${drawn.join(' ')}`);
      assert.ok(alike(await viewer.picture('#step-picture'), flat, engine), 'the last step is not the whole frame');
      assert.equal(await viewer.page.$eval('#step-next', (button) => button.disabled), true);
      await viewer.page.evaluate(() => scrollTo(0, 0));
      await expectPicture(viewer, flat, 'the window, after the steps');
      await viewer.close();
    });

    test('the capture\'s picture after each draw is the native frame\'s after the same draw, as apitrace\'s replay snapshots it, for each traced input', async () => {
      assert.ok(referenceDir, 'WEB_REFERENCE names the native frames');
      const viewer = await started({ height: 1800 });
      await openCalls(viewer);
      // The traced inputs in turn, each from the pose the last one left; each frame captured lit,
      // as the trace's last.
      const inputs = [
        { name: 'first', input: async () => {} },
        { name: 'right30', input: () => viewer.drag(100, 100, 130, 100) },
        { name: 'down20', input: async () => { await viewer.drag(130, 100, 100, 100); await viewer.drag(100, 100, 100, 120); } },
      ];
      for (const { name, input } of inputs) {
        await input();
        await captureLit(viewer);
        await viewer.page.focus('#step');
        await viewer.key('Home');
        for (let k = 1; k <= 20; k += 1) {
          await viewer.page.click('#step-next');
          // The picture read where the page's top is: the driver reads it at the page's own place.
          await viewer.page.evaluate(() => scrollTo(0, 0));
          await viewer.settle();
          const shot = await viewer.picture('#step-picture');
          const native = reference(`${name}.draw-${k}`);
          assert.ok(alike(shot, native, engine), `${name}, after draw ${k}: ${differ(shot, native, engine)}`);
        }
        await viewer.page.evaluate(() => scrollTo(0, 0));
      }
      await viewer.close();
    });

    test('a frame captured in a window of no width ends with the error its projection left and the line the program prints', async () => {
      const viewer = await started();
      unsound(viewer);
      await openCalls(viewer);
      await captureNext(viewer, () => viewer.page.$eval('#box', (box) => { box.style.width = '0px'; }));
      assert.match(await textOf(viewer, '#capture-status'), /, in a window of 0 by 250\.$/);
      const calls = await capturedCalls(viewer);
      assert.deepEqual(calls.slice(-2).map((call) => call.line),
        ['glGetError() = GL_INVALID_VALUE', 'prints Attention, erreur OpenGL 1281']);
      assert.deepEqual(calls.slice(-2).map((call) => call.step), ['how-it-works.html#frame-5', 'how-it-works.html#frame-5']);
      assert.deepEqual(calls.slice(-2).map((call) => call.indent), ['0em', '0em'], 'the frame\'s end is not at the stack\'s first depth');
      // The flag the projection left, held through the frame until its glGetError takes it.
      const flag = words.en.capture.errorFlag;
      const errors = await statesAt(viewer, [0, calls.at(-3).index, calls.at(-2).index]);
      assert.deepEqual(errors.map((state) => state[flag]), ['GL_INVALID_VALUE', 'GL_INVALID_VALUE', 'GL_NO_ERROR']);
      await viewer.close();
    });

    // The capture in a window that is not square: its pictures with the window's own viewport and
    // projection; each pop where its push stands, all through the frame; floats as GL keeps them,
    // to a float's seven digits.
    test('a frame captured in a window twice as wide as high: its picture the window\'s, each pop indented as its push, floats to seven digits', async () => {
      const viewer = await started({ height: 1400 });
      await viewer.resizeBy(250, 0);
      await openCalls(viewer);
      await captureNext(viewer, () => enterOnCanvas(viewer));
      assert.match(await textOf(viewer, '#capture-status'), /, in a window of 500 by 250\.$/);
      const calls = await capturedCalls(viewer);
      const pushed = [];
      let pairs = 0;
      const walk = (list) => list.forEach((call) => {
        if (call.line === 'glPushMatrix()') pushed.push(call.indent);
        if (call.line === 'glPopMatrix()') {
          assert.equal(call.indent, pushed.pop(), `a pop not where its push stands (pair ${pairs + 1})`);
          pairs += 1;
        }
        if (call.inner) walk(call.inner);
      });
      walk(calls);
      assert.deepEqual([pushed.length, pairs], [0, 21], 'the frame\'s pushes and pops');
      const rod = calls.find((call) => call.line.startsWith('gluCylinder'));
      assert.deepEqual(rod.inner.slice(4, 6).map((call) => call.line),
        ['glNormal3f(0.5877852, 0.809017, 0)', 'glVertex3f(0.1469463, 0.2022543, 0)'], 'the rod\'s second side');
      await viewer.page.evaluate(() => scrollTo(0, 0));
      const window = await viewer.picture();
      const whole = await viewer.picture('#step-picture');
      assert.deepEqual([whole.width, whole.height], [500, 250]);
      assert.ok(alike(whole, window, engine), `the capture's picture: ${differ(whole, window, engine)}`);
      await viewer.close();
    });

    // The window's context lost while a capture waits: the capture is of the frame drawn once it
    // is back. The capture's own context lost: the step shown, and one chosen meanwhile, drawn
    // again once it is back.
    test('a context lost during a capture: the frame captured is the one drawn once it is back, and the capture\'s own picture comes back', async () => {
      const viewer = await started({ height: 1400 });
      await openCalls(viewer);
      await captureNext(viewer, async () => {
        await loseContext(viewer);
        await viewer.drag(100, 100, 130, 100);
        await viewer.settle();
        assert.equal(await viewer.page.$eval('#steps', (steps) => steps.hidden), true, 'a frame captured while lost');
        await restoreContext(viewer);
      });
      const calls = (await capturedCalls(viewer)).map((call) => call.line);
      assert.equal(calls[5], 'glRotatef(30, 0, 1, 0)');
      assert.equal(calls.at(-1), 'glGetError() = GL_NO_ERROR');
      const right30 = reference('right30');
      const whole = await viewer.picture('#step-picture');
      assert.ok(alike(whole, right30, engine), `the capture's picture: ${differ(whole, right30, engine)}`);
      await viewer.page.$eval('#step', (slider) => {
        slider.value = 5;
        slider.dispatchEvent(new Event('input'));
      });
      await viewer.settle();
      const fifth = await viewer.picture('#step-picture');
      assert.ok(!alike(fifth, whole, engine), 'the fifth draw\'s picture is the whole frame');
      await viewer.page.$eval('#step', (slider) => {
        slider.value = 20;
        slider.dispatchEvent(new Event('input'));
      });
      await loseContext(viewer, '#step-picture');
      await viewer.page.$eval('#step', (slider) => {
        slider.value = 5;
        slider.dispatchEvent(new Event('input'));
      });
      await restoreContext(viewer, '#step-picture');
      await viewer.settle();
      const back = await viewer.picture('#step-picture');
      assert.ok(alike(back, fifth, engine), `the fifth draw's picture once back: ${differ(back, fifth, engine)}`);
      await viewer.page.evaluate(() => scrollTo(0, 0));
      await expectPicture(viewer, right30, 'the window');
      assert.equal(await viewer.pane(), '');
      await viewer.close();
    });

    test('nothing of the capture is fetched or run until one is asked for, and a capture takes one frame', async () => {
      const viewer = await started();
      await openCalls(viewer);
      await viewer.drag(100, 100, 130, 100);
      await viewer.settle();
      // The capture's script, as the page has it: none, or loaded.
      const fetched = () => viewer.page.evaluate(() => [
        document.querySelectorAll('script[src*="cube-frame-capture"]').length, typeof window.makeCapture,
      ]);
      assert.deepEqual(await fetched(), [0, 'undefined']);
      await captureNext(viewer, () => viewer.drag(100, 100, 110, 100));
      assert.deepEqual(await fetched(), [1, 'function']);
      const turn = async () => (await capturedCalls(viewer))[5].line;
      const taken = await turn();
      assert.match(taken, /^glRotatef\((3[3-9]|40), 0, 1, 0\)$/);
      await viewer.drag(100, 100, 160, 100);
      await viewer.settle();
      assert.equal(await turn(), taken, 'a frame after the captured one was taken too');
      const frames = await viewer.framesAsked();
      await sleep(1000);
      assert.equal(await viewer.framesAsked(), frames, 'frames asked for while idle after a capture');
      await viewer.close();
    });

    for (const own of ownPages) {
      test(`with the calls shown (${own.language}), a frame that leaves an error has its line after that display(), before the next call`, async () => {
        const viewer = await started({ url: server.url + own.page });
        unsound(viewer);
        await openCalls(viewer);
        await clearCalls(viewer);
        await viewer.move(70, 40);
        await viewer.page.focus('#viewer');
        await viewer.page.evaluate(() => document.getElementById('viewer').getContext('webgl').enable(0xbad));
        await viewer.key('Enter');
        await expectPicture(viewer, reference('flat'), 'flat');
        await viewer.key('Enter');
        await expectPicture(viewer, viewer.first, 'lit again');
        const enter = `keyboard(13, ${await viewer.pixelOf('lastMove')})`;
        assert.deepEqual(await callLines(viewer), [enter, '  glutPostRedisplay()', ...frame,
          `  ${own.prints} ${errorLine}`, enter, '  glutPostRedisplay()', ...frame]);
        await viewer.close();
      });

      // Every kind of call the page gives, and where its name leads: a step of how it works, in
      // the page's language, that names it.
      test(`with the calls shown (${own.language}), each name leads to its step in how it works, which names it`, async () => {
        const viewer = await started({ url: server.url + own.page });
        unsound(viewer);
        await openCalls(viewer);
        await viewer.drag(100, 60, 130, 60);
        await viewer.page.evaluate(() => document.getElementById('viewer').getContext('webgl').enable(0xbad));
        await roundTripThroughEnter(viewer);
        await viewer.resizeBy(20, 0);
        await viewer.page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
        await viewer.settle();
        const steps = await viewer.page.evaluate(async () => {
          const found = {};
          for (const link of document.querySelectorAll('#call-log a')) {
            const url = new URL(link.href);
            const doc = new DOMParser().parseFromString(await (await fetch(url)).text(), 'text/html');
            const step = doc.getElementById(url.hash.slice(1))?.parentElement;
            found[link.textContent] = { page: url.pathname, lang: doc.documentElement.lang, text: step?.textContent ?? '' };
          }
          return found;
        });
        const printed = own.prints;
        assert.deepEqual(Object.keys(steps).sort(), ['display', 'glutPostRedisplay', 'glutSwapBuffers',
          'keyboard', 'motion', 'mouse', printed, 'reshape', 'windowStatus'].sort());
        for (const [name, step] of Object.entries(steps)) {
          assert.equal(step.lang, own.language, `${name} leads to ${step.page}`);
          assert.ok(step.text.includes(name === printed ? 'Attention, erreur OpenGL' : name),
            `${name} leads to a step that does not name it: ${step.text}`);
        }
        await viewer.close();
      });
    }

    // The page a viewer is on once it has come to rest at the address: its language, its words,
    // and the program running in it with its own texts. A driver's click can return before the
    // page it opens has replaced the one clicked on, which is itself at rest.
    async function expectLanguage(viewer, language, address) {
      const deadline = Date.now() + 20000;
      let seen;
      for (;;) {
        seen = await viewer.page.evaluate(() => ({
          address: location.pathname,
          lang: document.documentElement.lang,
          started: document.getElementById('status')?.textContent === '',
        })).catch(() => null);
        if ((seen?.started && seen.address === address) || Date.now() > deadline) break;
        await sleep(50);
      }
      assert.deepEqual(seen, { address, lang: language, started: true });
      const said = await viewer.page.evaluate(() => ({
        h1: document.querySelector('h1').textContent,
        title: document.getElementById('title').textContent,
        summary: document.querySelector('#calls summary').textContent,
        other: document.querySelector('#language a').getAttribute('hreflang'),
      }));
      assert.deepEqual(said, { h1: words[language].h1, title: 'Gestion clavier', summary: words[language].summary,
        other: language === 'en' ? 'fr' : 'en' });
    }

    // The reader's languages as the browser is set to prefer them, and the page each opens in. An
    // engine that takes one language from its locale is given one.
    const readers = [
      { languages: ['fr-FR', 'fr'], opens: 'fr' },
      { languages: ['en-GB', 'en'], opens: 'en' },
      { languages: ['de-DE', 'fr-CA', 'en'], opens: 'fr' },
      { languages: ['de-DE'], opens: 'en' },
    ];
    for (const reader of readers.filter((r) => !engine.languagesFromLocale || r.languages.length <= 2)) {
      const languages = engine.languagesFromLocale ? reader.languages.slice(0, 1) : reader.languages;
      test(`a reader of ${languages.join(', ')} gets the page in ${words[reader.opens].name}; its link goes to the other and back`, async () => {
        const reading = await launch(engine, { languages });
        try {
          // A teacher's link, with a query and a fragment of its own: the reader sent to their
          // language keeps both.
          const link = '?from=class#calls';
          const viewer = await Viewer.open(engine, reading, `${server.url}${link}`);
          // The page opened at the address of no language stays there in English.
          await expectLanguage(viewer, reader.opens, reader.opens === 'en' ? '/' : '/fr.html');
          assert.equal(await viewer.page.evaluate(() => location.search + location.hash), link);
          const other = reader.opens === 'en' ? 'fr' : 'en';
          for (const [language, address] of [[other, `/${other}.html`], [reader.opens, `/${reader.opens}.html`]]) {
            await Promise.all([viewer.page.waitForNavigation(), viewer.page.click('#language a')]);
            await expectLanguage(viewer, language, address);
          }
          await viewer.controlsCome();
          await viewer.page.click('#end');
          assert.match(await ended(viewer), words[reader.opens].ended);
          await viewer.close();
          assert.deepEqual(viewer.messages.filter((m) => !engine.ownMessages?.test(m.text)), [],
            'the pages said this on the console');
        } finally {
          await Viewer.closeAll();
          await reading.close();
        }
      });
    }

    // The program is in its script, so the page needs no host: opened from a folder (a
    // double-click on index.html), it runs as it does from one.
    test('opened from a folder, the page runs the program as from a host', async () => {
      const viewer = await started({ url: pathToFileURL(path.join(site, 'index.html')).href });
      assert.equal(await viewer.status(), '');
      await viewer.drag(100, 100, 130, 100);
      await expectPicture(viewer, reference('right30'), 'right30 from a folder');
      assert.deepEqual(viewer.errors, []);
      await viewer.close();
    });
  });
}

// What the page's controls say, in each of its languages, as the page's own script holds it
// (controls.js): the cases expect the page's words, so that the two cannot drift apart.
import fs from 'node:fs';
import vm from 'node:vm';

const page = {};
vm.runInNewContext(fs.readFileSync(new URL('../../src/platform/web/page/controls.js', import.meta.url), 'utf8'),
  { window: page });

const fill = (text, values) => text.replace(/\{(\w+)\}/g, (_, name) => values[name]);

// The words of a language, with its sentences filled in: the view lit or flat at two angles, the
// window's size as the grip's value, and as said on the page's line.
export function controlWords(language) {
  const said = page.offerControls.words[language];
  return {
    ...said,
    view: (lit, x, y) => fill(said.state, { light: lit ? said.lit : said.flat, x, y }),
    size: (width, height) => fill(said.size, { width, height }),
    sized: (width, height) => fill(said.sized, { width, height }),
  };
}

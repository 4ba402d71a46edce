// The browser engines the web suite runs in, and every way in which their drivers or the engines
// themselves differ as the cases meet them: said here and nowhere else. Each browser reaches
// nothing but 127.0.0.1.
import { spawn } from 'node:child_process';
import { once } from 'node:events';

// An X server of the browser's own, for an engine that draws WebGL only on one. It must not reset
// when its last client leaves: a browser that connects while it does (WebKit starts one for each
// page, as the one before quits) cannot open the display.
export async function startXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp',
    '-noreset'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  let said = '';
  for await (const data of server.stdio[3]) {
    said += data;
    if (said.includes('\n')) break;
  }
  const display = `:${said.trim()}`;
  return {
    display,
    async close() {
      server.kill();
      await once(server, 'exit');
    },
  };
}

// Name lookups fail but for the loopback address: no update, sync or lookup elsewhere.
const chromiumArgs = [
  '--no-sandbox', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-default-apps',
  '--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1',
];

// Every connection but to loopback goes to a proxy that is not there, and Firefox may not fall
// back from it to a direct one; names resolve to loopback; the settings service is asked for at
// a dead address (honoured only with MOZ_REMOTE_SETTINGS_DEVTOOLS in its environment).
const firefoxPrefs = {
  'network.proxy.type': 1,
  'network.proxy.http': '127.0.0.1',
  'network.proxy.http_port': 9,
  'network.proxy.ssl': '127.0.0.1',
  'network.proxy.ssl_port': 9,
  'network.proxy.socks': '127.0.0.1',
  'network.proxy.socks_port': 9,
  'network.proxy.failover_direct': false,
  'network.dns.native-is-localhost': true,
  'network.dns.disableIPv6': true,
  'network.connectivity-service.enabled': false,
  'network.captive-portal-service.enabled': false,
  'services.settings.server': 'http://127.0.0.1:9/',
  'app.update.disabledForTesting': true,
  'browser.safebrowsing.update.enabled': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.enabled': false,
  // A page opened from a file has no origin, as in a user's own profile.
  'security.fileuri.strict_origin_policy': true,
};

// The browser's own keys, which the page must leave to it: reload, the address bar, close the tab,
// full screen, back in the history.
const browserKeys = [['F5'], ['Control', 'r'], ['Control', 'l'], ['F6'], ['Control', 'w'], ['F11'],
  ['Alt', 'ArrowLeft']];

export const engines = {
  chromium: {
    name: 'Chromium',
    // Headless, WebGL through SwiftShader: no X server.
    needsX: false,
    // The reader's languages are the ones the browser asks pages in. For a screen reader (the
    // environment of its desktop), a window on that desktop, its accessibility on from the start,
    // and no offer to translate a page, whose bubble would take the Tab key.
    launch: ({ webgl, languages, screenReader }) => ({
      browser: 'chrome',
      executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
      headless: !screenReader,
      args: [...chromiumArgs, `--accept-lang=${languages.join(',')}`, ...(webgl ? [] : ['--disable-webgl']),
        ...(screenReader ? ['--force-renderer-accessibility', '--disable-features=Translate'] : [])],
      ...(screenReader ? { env: screenReader } : {}),
    }),
    // The browser takes the reader's languages as given, in their order; WebKit takes one, from
    // its locale.
    languagesFromLocale: false,
    // The DevTools protocol reports the time the page's scripts ran; elsewhere the cases count
    // what the page asks the browser for (frames, timers) instead.
    measuresScriptTime: true,
    // A touch screen is emulated with the touch API a page may test for, and without it.
    touchApis: [true, false],
    // The DevTools protocol can cancel the touches down, as the browser does when a touch
    // becomes a gesture of its own; the other drivers have no such action.
    cancelsTouch: true,
    // The driver reads the engine's accessibility tree, where an element of role img is an image;
    // elsewhere the cases read the attributes that the engine's tree is made from.
    accessibilityTree: true,
    // The driver takes a screenshot at one pixel a CSS pixel at any density; elsewhere at the
    // screen's own pixels, which the driver averages down.
    screenshotsAtCssPixels: true,
    // What the browser itself reports as an error on the page, not a script of the page's.
    ownErrors: null,
    // What the browser itself says on the page's console: headless, it shows the canvas by reading
    // back what SwiftShader drew, and its GL driver says that this waits.
    ownMessages: /^\[\.WebGL-0x[0-9a-f]+\]GL Driver Message \(OpenGL, Performance, GL_CLOSE_PATH_NV, High\): GPU stall due to ReadPixels( \(this message will no longer repeat\))?$/,
    // The driver runs a script before the page's own, and so sees the page's load: the console
    // then, the policy's refusals, the response's headers and every request. Elsewhere the cases
    // look from after the load, and check that the policy is in force in the page instead; the
    // console they hear from the load on through a script of the suite's own that the page they
    // are served starts with (driver.mjs, servePage).
    seesLoad: true,
    // Screens of a density other than 1 can be emulated.
    densities: true,
    // Another page in front hides this one.
    hidesBehindAnother: true,
    browserKeys,
    // Lighthouse audits pages in Chromium only.
    audits: true,
    // Orca reads its pages (screen-reader.test.mjs), a control's role description too.
    screenReader: { roleDescription: true },
    // How far a picture of the viewer may differ from the native program's (driver.mjs, alike):
    // the share of its pixels off by more than a few steps, and each channel's mean difference.
    // SwiftShader cuts some of the rods' edges otherwise than Mesa where the model is turned (seen:
    // 0.31% of the pixels, a mean of 0.39, on Debian 12, 13 and testing); a picture averaged down
    // from twice the density has every edge blurred (seen: 6.4%, 1.16). A face lit as if it faced
    // the light where it faces away shows on 0.13% more.
    pictures: { share: 0.004, mean: 0.5, averaged: { share: 0.08, mean: 1.5 } },
    // Pixels of a generated scene that SwiftShader draws otherwise than Mesa beyond an edge a
    // pixel apart (gl-scenes.test.mjs): it places a triangle from vertices snapped to a coarser
    // grid of its own, so that a sliver of a triangle under a pixel wide may cover a pixel or two
    // that Mesa's does not, and not one it does (seen: at most 4 a scene, on Debian 12).
    strayPixels: 12,
  },
  firefox: {
    name: 'Firefox',
    // Headless, but WebGL (Mesa's llvmpipe) comes up only on an X server.
    needsX: true,
    // For a screen reader, a window on its desktop, told that assistive technology is on.
    launch: ({ webgl, display, languages, screenReader }) => ({
      browser: 'firefox',
      executablePath: process.env.FIREFOX ?? '/usr/bin/firefox-esr',
      headless: !screenReader,
      env: { ...process.env, DISPLAY: display, MOZ_REMOTE_SETTINGS_DEVTOOLS: '1',
        ...(screenReader ? { ...screenReader, GNOME_ACCESSIBILITY: '1' } : {}) },
      extraPrefsFirefox: {
        ...firefoxPrefs,
        'intl.accept_languages': languages.join(', '),
        ...(webgl ? {} : { 'webgl.disabled': true }),
      },
    }),
    languagesFromLocale: false,
    measuresScriptTime: false,
    // WebDriver BiDi sends touch, but the page has no touch API (a desktop's Firefox has none).
    touchApis: [false],
    cancelsTouch: false,
    accessibilityTree: false,
    screenReader: { roleDescription: true },
    screenshotsAtCssPixels: false,
    // A fetch from a page opened as a file is refused, and said as an error.
    ownErrors: /^Cross-Origin Request Blocked/,
    ownMessages: null,
    seesLoad: true,
    densities: true,
    hidesBehindAnother: true,
    browserKeys,
    audits: false,
    // Its WebGL is Mesa's llvmpipe, as the native program's OpenGL: the same pixels (seen: none
    // off on Debian 12, 13 and testing); averaged down from twice the density, 6.8%, 1.16.
    pictures: { share: 0.0005, mean: 0.1, averaged: { share: 0.08, mean: 1.5 } },
    strayPixels: 0,
  },
  webkit: {
    name: 'WebKit',
    // WebKitGTK's MiniBrowser has no headless mode: it runs on an X server, through
    // WebKitWebDriver, which speaks W3C WebDriver only (webdriver.mjs).
    needsX: true,
    webDriver: true,
    // The reader's language is the one of the locale the browser runs in (LANG), which the suite
    // compiles for it (driver.mjs): the language alone, none after it.
    // For a screen reader, on its desktop.
    // A program page (program-page.mjs) runs hundreds of scenes or cases in one call of main. Under
    // load, WebKitGTK 2.50's WebAssembly, moving a running loop into its faster code (OSR), was
    // seen to lose the loop's values: the scenes' loop went on from seed 0, 2 or 1179670597, or
    // ended early, a scene's pixels read as noise, and main returned 0 (18 of 151 runs beside
    // `stress-ng`, 8 of 24 with its top tier off). With that move off, none in 145. The viewer's
    // page runs no such loop and keeps the engine as it is.
    launch: ({ webgl, locale, screenReader, program }) => ({
      env: { ...locale, ...screenReader, ...(program ? { JSC_useWasmOSR: 'false' } : {}) },
      driver: process.env.WEBKIT_WEBDRIVER ?? '/usr/bin/WebKitWebDriver',
      capabilities: {
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': {
          binary: process.env.MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
          args: ['--automation', ...(webgl ? [] : ['--enable-webgl=false'])],
        },
      },
    }),
    languagesFromLocale: true,
    measuresScriptTime: false,
    // WebDriver's actions send no touch to this engine.
    touchApis: [],
    cancelsTouch: false,
    accessibilityTree: false,
    // Orca reads its pages, but it is given no role description: a slider is said as a slider.
    // Nor is it given what a live region says (docs/web.md), which the page does not rely on.
    screenReader: { roleDescription: false },
    screenshotsAtCssPixels: false,
    ownErrors: null,
    ownMessages: null,
    seesLoad: false,
    // The screen's density is the X server's; WebDriver sets none.
    densities: false,
    // A page is a window of its own, and a window in front of another leaves it visible.
    hidesBehindAnother: false,
    browserKeys,
    audits: false,
    // Its WebGL is Mesa's llvmpipe: the same pixels (seen: none off on Debian 12, 13 and testing)
    // but for the canvas's last row, which its screenshot on Debian 13 (WebKitGTK 2.54) takes from
    // what lies under the canvas. Its screenshots are at one pixel a CSS pixel, never averaged.
    pictures: { share: 0.0005, mean: 0.1, lastRowsAside: 1, averaged: { share: 0, mean: 0 } },
    // Its WebGL is Mesa's llvmpipe, as the native program's OpenGL.
    strayPixels: 0,
  },
};

export function selected() {
  const names = (process.env.WEB_ENGINES ?? Object.keys(engines).join(' ')).split(/[ ,]+/);
  return names.filter(Boolean).map((name) => {
    if (!engines[name]) throw new Error(`WEB_ENGINES: no engine ${name}`);
    return { key: name, ...engines[name] };
  });
}

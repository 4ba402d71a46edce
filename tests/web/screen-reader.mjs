// A real screen reader for the web suite: Debian's Orca, with its own defaults, on an X server of
// its own under a window manager, with the accessibility bus in a D-Bus session of the case's own,
// and speech-dispatcher recording what it would say instead of playing it. Keys reach the browser
// as a keyboard's do (XTEST), so that Orca sees them first, as it sees a student's.
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';

import { compiledLocale } from './driver.mjs';
import { startXvfb } from './engines.mjs';

const run = promisify(execFile);

// What speech-dispatcher's generic module runs for each text: its language and the text, a line
// each, into the case's file. Its voices say which languages it has (Orca asks for the page's).
function recorder(file) {
  return [
    `GenericExecuteSynth "echo \\'$LANGUAGE\\' \\'$DATA\\' >> ${file}"`,
    'AddVoice "en" "MALE1" "en"',
    'AddVoice "fr" "MALE1" "fr"',
    'GenericLanguage "en" "en" "utf-8"',
    'GenericLanguage "fr" "fr" "utf-8"',
    '',
  ].join('\n');
}

function speechSettings(logs) {
  return [
    `LogDir "${logs}"`,
    'AudioOutputMethod "libao"',
    'AddModule "recorder" "sd_generic" "recorder.conf"',
    'DefaultModule recorder',
    '',
  ].join('\n');
}

// A process of the session, its output kept for when the case fails.
function start(command, args, env, log) {
  const out = fs.openSync(log, 'a');
  const child = spawn(command, args, { env, stdio: ['ignore', out, out] });
  fs.closeSync(out);
  return child;
}

async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill();
  const gone = once(child, 'exit');
  if (await Promise.race([gone.then(() => true), sleep(3000).then(() => false)])) return;
  child.kill('SIGKILL');
  await gone;
}

export class ScreenReader {
  // Everything a student's desktop has, each piece started and ready: Orca has said that it is on.
  // The desktop's locale is the student's language (a locale such as fr-FR), which Orca speaks in.
  static async start(language) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'screen-reader-'));
    const reader = new ScreenReader(dir, compiledLocale(language));
    try {
      await reader.startSession();
    } catch (error) {
      await reader.close();
      throw new Error(`${error.message}\n${reader.logs()}`);
    }
    return reader;
  }

  constructor(dir, locale) {
    this.dir = dir;
    this.locale = locale;
    this.spoken = path.join(dir, 'spoken');
    this.children = [];
    this.x = null;
  }

  async startSession() {
    const home = path.join(this.dir, 'home');
    const runtime = path.join(this.dir, 'runtime');
    const config = path.join(home, '.config');
    const logs = path.join(this.dir, 'speech-logs');
    for (const folder of [home, config, path.join(home, '.local/share'), path.join(home, '.cache'), logs,
      path.join(config, 'speech-dispatcher/modules')]) {
      fs.mkdirSync(folder, { recursive: true });
    }
    fs.mkdirSync(runtime, { mode: 0o700 });
    fs.writeFileSync(this.spoken, '');
    fs.writeFileSync(path.join(config, 'speech-dispatcher/speechd.conf'), speechSettings(logs));
    fs.writeFileSync(path.join(config, 'speech-dispatcher/modules/recorder.conf'), recorder(this.spoken));
    // No sound card: libao's null driver, else speech-dispatcher stops on opening one.
    fs.writeFileSync(path.join(home, '.libao'), 'default_driver=null\n');

    this.x = await startXvfb();
    // With the real settings store empty, Orca reads the screen reader as switched off and quits.
    // Orca refuses to start while pgrep finds another process named orca for the same user: on a
    // machine running the suite in several roots at once (one process table), another release's
    // case. This desktop is the only one its Orca serves: its pgrep finds none.
    const bin = path.join(this.dir, 'bin');
    fs.mkdirSync(bin);
    fs.writeFileSync(path.join(bin, 'pgrep'), '#!/bin/sh\nexit 1\n', { mode: 0o755 });
    this.env = {
      PATH: `${bin}:${process.env.PATH}`, ...this.locale, HOME: home, XDG_RUNTIME_DIR: runtime,
      XDG_CONFIG_HOME: config, XDG_DATA_HOME: path.join(home, '.local/share'),
      XDG_CACHE_HOME: path.join(home, '.cache'), DISPLAY: this.x.display, GSETTINGS_BACKEND: 'memory',
    };
    const bus = start('dbus-daemon', ['--session', '--nofork', '--print-address=1'], this.env, this.log('dbus'));
    this.children.push(bus);
    this.env.DBUS_SESSION_BUS_ADDRESS = await this.firstLine(this.log('dbus'));

    this.children.push(start('openbox', ['--sm-disable'], this.env, this.log('openbox')));
    // The accessibility bus, started by asking for it, and the desktop's word that a screen
    // reader is on, which the browsers read to expose their pages.
    await this.gdbus(['call', '--session', '--dest', 'org.a11y.Bus', '--object-path', '/org/a11y/bus',
      '--method', 'org.a11y.Bus.GetAddress']);
    // at-spi2-core 2.62 (Debian testing) has no ScreenReaderEnabled: what the bus has of the two.
    const { stdout } = await this.gdbus(['introspect', '--session', '--dest', 'org.a11y.Bus', '--object-path',
      '/org/a11y/bus']);
    for (const property of ['IsEnabled', 'ScreenReaderEnabled'].filter((name) => stdout.includes(` ${name} `))) {
      await this.gdbus(['call', '--session', '--dest', 'org.a11y.Bus', '--object-path', '/org/a11y/bus',
        '--method', 'org.freedesktop.DBus.Properties.Set', 'org.a11y.Status', property, '<true>']);
    }
    // Orca 48 (Debian 13) says a focused control's value at each event of a value change, as the
    // value it last said is never kept; WebKitGTK sends two for one change of the page's, and where
    // Orca takes the first before the second has come (under load) one change is the same line
    // twice in a row. Orca 43 and 51 compare with the value they last said.
    const { stdout: version } = await run('orca', ['--version'], { env: this.env });
    const major = version.match(/(\d+)\.\d+/)?.[1];
    if (!major) throw new Error(`no version in what orca --version said: ${version}`);
    this.repeatsValues = major === '48';
    this.children.push(start('orca', ['--debug-file', this.log('orca-debug')], this.env, this.log('orca')));
    await this.waitToHear((lines) => lines.length > 0, 30000, 'Orca to say it is on');
  }

  get display() {
    return this.x.display;
  }

  log(name) {
    return path.join(this.dir, `${name}.log`);
  }

  async firstLine(file, timeout = 10000) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const text = fs.readFileSync(file, 'utf8');
      if (text.includes('\n')) return text.split('\n')[0].trim();
      if (Date.now() > deadline) throw new Error(`nothing in ${file}`);
      await sleep(50);
    }
  }

  gdbus(args) {
    return run('gdbus', args, { env: this.env });
  }

  // The environment of a browser the student opens on this desktop.
  browserEnv(extra = {}) {
    return { ...process.env, ...this.env, ...extra };
  }

  // Every text said so far, in order, each with the language it was said in.
  heardAll() {
    return fs.readFileSync(this.spoken, 'utf8').split('\n').filter(Boolean).map((line) => {
      const [, language, text] = line.match(/^(\S*) (.*)$/);
      return { language, text };
    });
  }

  // What has been said since the last `mark`.
  mark() {
    this.from = this.heardAll().length;
  }

  // A line said again right after itself, by an Orca that says each event of one change, is one
  // line heard: the case counts the page's own tellings as well (screen-reader.test.mjs).
  heard() {
    return this.heardAll().slice(this.from ?? 0).filter((line, at, lines) => !this.repeatsValues ||
      at === 0 || line.text !== lines[at - 1].text || line.language !== lines[at - 1].language);
  }

  async waitToHear(wanted, timeout, what) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const lines = this.heard();
      if (wanted(lines)) return lines;
      if (Date.now() > deadline) {
        throw new Error(`waited ${timeout} ms for ${what}; heard: ${JSON.stringify(lines)}`);
      }
      await sleep(50);
    }
  }

  // Until nothing more has been said for `ms`.
  async quiet(ms, timeout) {
    const deadline = Date.now() + timeout;
    let count = this.heardAll().length;
    let since = Date.now();
    for (;;) {
      await sleep(50);
      const now = this.heardAll().length;
      if (now !== count) [count, since] = [now, Date.now()];
      else if (Date.now() - since >= ms) return;
      if (Date.now() > deadline) throw new Error(`still speaking after ${timeout} ms: ${JSON.stringify(this.heard())}`);
    }
  }

  // A key as a keyboard gives it, to the window that has the focus: xdotool's names (Tab,
  // shift+Tab, Right, Return, Escape).
  async key(name) {
    await run('xdotool', ['key', '--clearmodifiers', name], { env: this.env });
  }

  // The window of a process (a browser), or the desktop's only window, raised and given the
  // keyboard.
  async activate(pid) {
    const deadline = Date.now() + 20000;
    const which = pid ? ['--pid', String(pid)] : ['--name', '.'];
    for (;;) {
      try {
        const { stdout } = await run('xdotool', ['search', '--onlyvisible', ...which], { env: this.env });
        const window = stdout.trim().split('\n').at(-1);
        await run('xdotool', ['windowactivate', '--sync', window], { env: this.env });
        return;
      } catch (error) {
        if (Date.now() > deadline) throw error;
        await sleep(200);
      }
    }
  }

  logs() {
    return ['orca', 'dbus', 'openbox'].map((name) => {
      const file = this.log(name);
      return fs.existsSync(file) ? `== ${name}\n${fs.readFileSync(file, 'utf8').slice(-3000)}` : '';
    }).join('\n');
  }

  async close() {
    for (const child of this.children.reverse()) await stop(child);
    // Orca's speech-dispatcher, which it started on its own and which left it; known by its socket
    // in the session's folder.
    await run('pkill', ['-f', `socket-path ${this.dir}/`]).catch(() => {});
    await this.x?.close();
    if (!process.env.SCREEN_READER_KEEP) fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

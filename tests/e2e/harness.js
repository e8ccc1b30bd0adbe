// End-to-end harness: the built app in a real window under Xvfb, driven through
// WebKitWebDriver. Each launch gets its own HOME and XDG folders unless a test
// hands one back in to restart the app on the same files.
import { spawn, execFile } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { Builder, By, Key } from 'selenium-webdriver';

export { By, Key };

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const APP_BINARY = process.env.SLANTFORS_BINARY ?? path.join(ROOT, 'build', 'slantfors');
export const PICK_FOLDER_ANSWER = 'SLANTFORS_PICK_FOLDER_ANSWER';
const run = promisify(execFile);

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function waitFor(
  check,
  { timeout = 10000, interval = 50, message = 'condition' } = {},
) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    await sleep(interval);
  }
  throw new Error(`timed out waiting for ${message} (last: ${last})`);
}

// ---- display ---------------------------------------------------------------

let display = null;

// One Xvfb per test process; it ends with the process.
export async function ensureDisplay() {
  if (display) return display.name;
  const xvfb = spawn(
    'Xvfb',
    ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'],
    {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    },
  );
  const number = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    xvfb.on('error', reject);
    xvfb.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  // Let the test process end on its own; Xvfb goes with it.
  xvfb.stdio[3].destroy();
  xvfb.stdio[2].destroy();
  xvfb.unref();
  process.on('exit', () => xvfb.kill());
  display = { name: `:${number}`, process: xvfb };
  return display.name;
}

export async function xdotool(...args) {
  const { stdout } = await run('xdotool', args, {
    env: { ...process.env, DISPLAY: await ensureDisplay() },
  });
  return stdout.trim();
}

// ---- session bus -----------------------------------------------------------

// A bus that starts no service on demand: names are owned and called, as
// the single-instance handover needs, and a call for the accessibility bus
// fails at once instead of starting it.
const BARE_BUS_CONFIG = `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

// A private session bus, as a desktop session has one; ended by stop().
// Only with {services: true} does it start services on demand, as the
// accessibility tests need; then starting the accessibility bus can take
// the engine's start-up tens of seconds on a loaded machine, which is no part
// of what the other tests look at.
//
// The services it starts (the accessibility bus and its registry) outlive a
// killed daemon and inherit its output, so the daemon runs in a process group
// of its own that stop() ends whole, with its own home and runtime folder:
// the accessibility bus's socket then never collides with one a previous bus
// left behind.
export async function startSessionBus({ services = false } = {}) {
  const home = makeHome();
  const config = path.join(home, 'session.conf');
  fs.writeFileSync(config, BARE_BUS_CONFIG);
  const kind = services ? '--session' : `--config-file=${config}`;
  const daemon = spawn('dbus-daemon', [kind, '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
    env: {
      PATH: process.env.PATH,
      HOME: home,
      XDG_RUNTIME_DIR: fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-run-')),
      XDG_CACHE_HOME: path.join(home, '.cache'),
    },
  });
  // Its warnings (an fd limit it may not raise here) matter only if it fails.
  let complaints = '';
  daemon.stderr.on('data', (chunk) => (complaints += chunk));
  const address = await new Promise((resolve, reject) => {
    let text = '';
    daemon.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    daemon.once('error', reject);
    daemon.once('exit', (code) =>
      reject(new Error(`dbus-daemon exited with ${code}: ${complaints}`)),
    );
  });
  // Still read (a closed pipe would kill the daemon at its next line), but
  // output a leftover service holds must not keep the test process alive.
  daemon.stdout.unref();
  daemon.stderr.unref();
  return {
    address,
    stop() {
      try {
        process.kill(-daemon.pid, 'SIGTERM');
      } catch {
        // The group has already ended.
      }
    },
  };
}

// ---- folders ---------------------------------------------------------------

export function makeHome() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-e2e-'));
}

// Where the app keeps its files for a home the harness made: environmentFor
// sets the base folders below it.
export const dataDirOf = (home) => path.join(home, '.local', 'share', 'slantfors');
export const configDirOf = (home) => path.join(home, '.config', 'slantfors');
// Where earlier versions kept everything; a start moves it to the two above.
export const oldDataDirOf = (home) =>
  path.join(home, 'Library', 'Application Support', 'Slantfors');

// The settings file, and what is set aside of it, live in the configuration
// folder; every other file in the data folder.
const isSettingsName = (name) => name === 'settings.json' || name.startsWith('settings.json.');

/** The full path of the app's file of that name for this home. */
export const appFileOf = (home, name) =>
  path.join(isSettingsName(name) ? configDirOf(home) : dataDirOf(home), name);

/**
 * A fresh home that already holds the given files (name → text), each where
 * the app keeps it, e.g. {'settings.json': '{"backup_path":"/tmp/x","theme":"light"}'}.
 */
export function makeHomeWith(files) {
  const home = makeHome();
  // Both folders, as an app that has run leaves them.
  fs.mkdirSync(dataDirOf(home), { recursive: true });
  fs.mkdirSync(configDirOf(home), { recursive: true });
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(appFileOf(home, name), text);
  return home;
}

export function environmentFor(home, displayName, extra) {
  return {
    PATH: process.env.PATH,
    LANG: process.env.LANG ?? 'C.UTF-8',
    DISPLAY: displayName,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local', 'share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_RUNTIME_DIR: fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-run-')),
    // No desktop session here: keep GTK and GIO from looking for one.
    GTK_USE_PORTAL: '0',
    GIO_USE_VFS: 'local',
    NO_AT_BRIDGE: '1',
    ...extra,
  };
}

async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// ---- the app -----------------------------------------------------------------

async function startDriver(env) {
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const output = [];
  driverProcess.stdout.on('data', (chunk) => output.push(String(chunk)));
  driverProcess.stderr.on('data', (chunk) => output.push(String(chunk)));
  await waitFor(async () => (await fetch(`http://127.0.0.1:${port}/status`)).ok, {
    timeout: 10000,
    message: 'WebKitWebDriver to listen',
  });
  return { process: driverProcess, url: `http://127.0.0.1:${port}`, output };
}

/** Pids of the processes whose parent is `pid`. */
export function childPidsOf(pid) {
  const children = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === pid) children.push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  return children;
}

// A process that has ended but is not yet reaped by its parent counts as ended.
const isAlive = (pid) => {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
  } catch {
    return false;
  }
};

/**
 * Starts the app and waits until its page has loaded.
 * options.home: reuse a home folder (restart on the same files); a fresh one otherwise.
 * options.env: extra environment for the app (e.g. PICK_FOLDER_ANSWER).
 * options.ready: page condition (script returning truthy) to wait for after load.
 * options.binary: another build of the app (an installed one, say).
 */
export async function launchApp(options = {}) {
  const home = options.home ?? makeHome();
  const env = environmentFor(home, await ensureDisplay(), options.env);
  const driverService = await startDriver(env);
  const driver = await new Builder()
    .disableEnvironmentOverrides()
    .usingServer(driverService.url)
    .withCapabilities({
      browserName: 'Slantfors',
      'webkitgtk:browserOptions': { binary: options.binary ?? APP_BINARY, args: ['--automation'] },
    })
    .build();
  const app = makeApp({ home, driver, driverService, env });
  await app.waitForPage(options.ready);
  return app;
}

function makeApp({ home, driver, driverService, env }) {
  const dataDir = dataDirOf(home);
  const app = {
    home,
    dataDir,
    configDir: configDirOf(home),
    driver,
    env,
    /** The app's stdout and stderr so far (page console lines included). */
    output: () => driverService.output.join(''),

    async waitForPage(readyScript = 'return true') {
      await waitFor(
        () =>
          driver.executeScript(
            `return location.href.startsWith('slantfors://main/') && document.readyState === 'complete' && !!globalThis.host && (() => { ${readyScript} })()`,
          ),
        { timeout: 20000, message: 'the page to load' },
      );
    },

    /** Calls a host command from the page: {ok, value} or {ok: false, error}. */
    invoke(command, args) {
      return driver.executeAsyncScript(
        `const [command, args, done] = arguments;
                 host.invoke(command, args).then(
                     (value) => done({ ok: true, value }),
                     (error) => done({ ok: false, error, type: typeof error }));`,
        command,
        args,
      );
    },

    script: (source, ...args) => driver.executeScript(source, ...args),
    asyncScript: (source, ...args) => driver.executeAsyncScript(source, ...args),
    find: (css) => driver.findElement(By.css(css)),
    findAll: (css) => driver.findElements(By.css(css)),
    async click(css) {
      await (await app.find(css)).click();
    },
    async type(css, text) {
      await (await app.find(css)).sendKeys(text);
    },
    /** Types text key by key into whatever has the focus, like a user. */
    async typeKeys(text) {
      await driver.actions({ async: true }).sendKeys(text).perform();
    },
    async doubleClick(css) {
      await driver
        .actions({ async: true })
        .doubleClick(await app.find(css))
        .perform();
    },
    /** Screenshot of the app window only (menu bar included) into a PNG file. */
    async screenshot(file) {
      await run('import', ['-window', await app.windowId(), file], {
        env: { ...process.env, DISPLAY: await ensureDisplay() },
      });
    },
    /** Presses keys on whatever has the focus; e.g. press(Key.CONTROL, 'z'). */
    async press(...keys) {
      const actions = driver.actions({ async: true });
      for (const key of keys) actions.keyDown(key);
      for (const key of [...keys].reverse()) actions.keyUp(key);
      await actions.perform();
    },

    // The app's own files by name, in whichever of its folders it keeps each.
    dataPath: (name) => appFileOf(home, name),
    readData: (name) => fs.readFileSync(appFileOf(home, name), 'utf8'),
    hasData: (name) => fs.existsSync(appFileOf(home, name)),

    /** Pid of the app process (a child of the driver). */
    appPid() {
      const pid = childPidsOf(driverService.process.pid).find((child) => {
        try {
          return fs.readFileSync(`/proc/${child}/comm`, 'utf8').trim() === 'slantfors';
        } catch {
          return false;
        }
      });
      if (!pid) throw new Error('the app process is not running');
      return pid;
    },

    /** The X window of the app, for xdotool. */
    async windowId() {
      const pid = app.appPid();
      return waitFor(
        async () =>
          // --all: xdotool matches any one condition unless told otherwise, and
          // another app window on the display has the same name.
          (
            await xdotool(
              'search',
              '--sync',
              '--all',
              '--onlyvisible',
              '--pid',
              String(pid),
              '--name',
              '^Slantfors$',
            )
          ).split('\n')[0],
        {
          message: 'the app window',
        },
      );
    },

    /** Sends keys through X, so they pass GTK's accelerators like a user's keys. */
    async xkey(...chords) {
      const window = await app.windowId();
      await xdotool('windowfocus', '--sync', window);
      await xdotool('key', '--clearmodifiers', ...chords);
    },

    /**
     * Quits the way a user does (Ctrl+Q, the menu's Quit), so the page gets its
     * last word and the window state is written; waits until the process has ended.
     * A WebDriver session's end would instead stop the process at once.
     */
    async quit({ how = 'ctrl+q' } = {}) {
      let pid = null;
      try {
        pid = app.appPid();
      } catch {
        // already gone
      }
      try {
        if (pid) {
          if (how === 'ctrl+q') await app.xkey('ctrl+q');
          else process.kill(pid, how);
          await waitFor(() => !isAlive(pid), { timeout: 10000, message: 'the app to exit' });
        }
      } catch (error) {
        process.kill(pid, 'SIGKILL');
        throw error;
      } finally {
        await app.endSession();
      }
    },

    async endSession() {
      try {
        await driver.quit();
      } catch {
        // the app is gone, and the session with it
      }
      await app.stopDriver();
    },

    /** Ends the app without letting it close (a crash or power loss). */
    async kill(signal = 'SIGKILL') {
      process.kill(app.appPid(), signal);
    },

    async stopDriver() {
      const driverProcess = driverService.process;
      if (driverProcess.exitCode !== null || driverProcess.signalCode !== null) return;
      const exited = new Promise((resolve) => driverProcess.once('exit', resolve));
      driverProcess.kill();
      await Promise.race([exited, sleep(5000)]);
    },
  };
  return app;
}

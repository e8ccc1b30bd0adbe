// The window around the page: keys and the menu, geometry across restarts, the
// page's last save at close, a crash in a burst of saves, and a second start:
// handed to the running window over the session bus, or refused by the data-folder
// lock when the bus cannot reach it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import {
  APP_BINARY,
  PICK_FOLDER_ANSWER,
  childPidsOf,
  ensureDisplay,
  environmentFor,
  launchApp,
  makeHome,
  sleep,
  startSessionBus,
  waitFor,
  xdotool,
} from './harness.js';

const run = promisify(execFile);

// Rounds of saves of both years before the crash: the first writes every file,
// the later ones write over them.
const BURST_ROUNDS_BEFORE_CRASH = 3;
// The folder chooser completes a typed path from folders it reads in the
// background, and nothing of that shows outside it: Return waits a moment,
// a fixed one, so that no late completion lands after the path.
const CHOOSER_COMPLETION_MS = 300;

test('keys reach the page before the menu; Ctrl+comma still opens the settings', async () => {
  const app = await launchApp();
  try {
    await app.script(`
            window.seen = { events: [], keys: [] };
            host.listen('open-settings', (payload) => seen.events.push(['open-settings', payload]));
            host.listen('open-help', () => seen.events.push(['open-help']));
            const field = document.createElement('input');
            field.id = 'probe';
            document.body.append(field);
            field.value = 'abc';
            field.focus();
            document.addEventListener('keydown', (event) => {
                if (event.ctrlKey && event.key === 'z') {
                    event.preventDefault();
                    seen.keys.push('undo');
                }
            });
        `);
    await app.xkey('ctrl+z');
    await waitFor(() => app.script('return seen.keys.length === 1'), {
      message: 'the page to see Ctrl+Z',
    });
    assert.equal(await app.script('return document.getElementById("probe").value'), 'abc');

    await app.xkey('ctrl+comma');
    await waitFor(() => app.script('return seen.events.length === 1'), {
      message: 'open-settings',
    });
    await app.xkey('ctrl+comma');
    await waitFor(() => app.script('return seen.events.length === 2'), {
      message: 'a second open-settings',
    });
    assert.deepEqual(await app.script('return seen.events'), [
      ['open-settings', null],
      ['open-settings', null],
    ]);
  } finally {
    await app.quit();
  }
});

test('the window opens centred at 1280×800 and comes back where the user left it', async () => {
  const home = makeHome();
  let app = await launchApp({ home });
  try {
    let window = await app.windowId();
    const first = await xdotool('getwindowgeometry', '--shell', window);
    assert.match(first, /WIDTH=1280\nHEIGHT=800/);
    assert.match(first, /X=320\nY=140/); // centred on the 1920×1080 screen
    await xdotool('windowmove', '--sync', window, '40', '60');
    await xdotool('windowsize', '--sync', window, '1000', '640');
    // The app notes its geometry from the X server's reports, which come in
    // order: once the page has the new width, the app has had the report of
    // the move made before the resize as well.
    await waitFor(() => app.script('return innerWidth === 1000'), {
      message: 'the page to take the new size',
    });
    await app.quit();
    const state = JSON.parse(
      fs.readFileSync(
        path.join(home, '.config', 'se.slantfors.slantfors', '.window-state.json'),
        'utf8',
      ),
    );
    assert.equal(state.main.width, 1000);
    assert.equal(state.main.height, 640);

    app = await launchApp({ home });
    window = await app.windowId();
    const second = await xdotool('getwindowgeometry', '--shell', window);
    assert.match(second, /WIDTH=1000\nHEIGHT=640/);
    assert.match(second, /X=40\nY=60/);

    // The window cannot be made smaller than 900×500 (the window manager enforces the hint).
    const hints = (
      await run('xprop', ['-id', window, 'WM_NORMAL_HINTS'], {
        env: { ...process.env, DISPLAY: await ensureDisplay() },
      })
    ).stdout;
    assert.match(hints, /minimum size: 900 by 500/);
  } finally {
    await app.quit();
  }
});

test('quitting waits for the page to write what it holds, from the menu, on SIGTERM and SIGHUP', async () => {
  for (const how of ['ctrl+q', 'SIGTERM', 'SIGHUP']) {
    const app = await launchApp();
    await app.script(`
            host.onBeforeClose(async () => {
                await new Promise((resolve) => setTimeout(resolve, 400));
                await host.invoke('save_data', { year: 2026, data: '{"saved":"at close"}' });
            });
        `);
    await app.quit({ how });
    assert.equal(app.readData('slantfors-2026.json'), '{"saved":"at close"}', how);
  }
});

test('a page whose last word never ends does not keep the app open', async () => {
  const app = await launchApp();
  await app.script('host.onBeforeClose(() => new Promise(() => {}))');
  const started = Date.now();
  await app.quit({ how: 'SIGTERM' });
  assert.ok(Date.now() - started < 8000);
});

test('a crash in the middle of a burst of saves leaves every year file whole', async () => {
  const app = await launchApp();
  const backup = path.join(app.home, 'backup');
  // The chosen folder must exist: only its "Slantfors Backup" is ever made.
  fs.mkdirSync(backup);
  await app.invoke('save_settings', {
    settings: JSON.stringify({ backup_path: backup, theme: 'light' }),
  });
  // Large documents so that a write is caught half-way if it is not whole-or-nothing.
  await app.script(`
        const filler = 'x'.repeat(400000);
        window.rounds = 0;
        window.burst = (async () => {
            for (let i = 0; ; i++) {
                await host.invoke('save_data', { year: 2026, data: JSON.stringify({ i, filler }) });
                await host.invoke('save_data', { year: 2027, data: JSON.stringify({ i, filler }) });
                window.rounds = i + 1;
            }
        })();
    `);
  // Every file is written, each save also into the backup before it answers,
  // and then written over again and again: the crash comes amid the overwrites.
  await waitFor(() => app.script(`return window.rounds >= ${BURST_ROUNDS_BEFORE_CRASH}`), {
    message: 'the burst of saves under way',
  });
  await app.kill('SIGKILL');
  await app.endSession();
  for (const folder of [app.dataDir, path.join(backup, 'Slantfors Backup')]) {
    for (const year of [2026, 2027]) {
      const text = fs.readFileSync(path.join(folder, `slantfors-${year}.json`), 'utf8');
      const document = JSON.parse(text);
      assert.equal(document.filler.length, 400000);
    }
  }
});

// The environment the harness gives the app, for starting it the way a launcher
// does (without WebDriver), on the given session bus.
async function desktopEnv(home, bus) {
  return environmentFor(
    home,
    await ensureDisplay(),
    bus ? { DBUS_SESSION_BUS_ADDRESS: bus.address } : {},
  );
}

// Starts the app like a launcher; answers its exit code and stderr once it ends.
function startPlain(env) {
  const child = spawn(APP_BINARY, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const ended = new Promise((resolve) =>
    child.once('exit', (code, signal) => resolve({ code, signal, stderr })),
  );
  return { child, ended, started: Date.now() };
}

const visibleWindowOf = async (pid) =>
  (
    await xdotool('search', '--all', '--onlyvisible', '--pid', String(pid), '--name', '^Slantfors$')
  ).split('\n')[0];

test('a second start brings the running window forward and ends at once with 0', async () => {
  const bus = await startSessionBus();
  const home = makeHome();
  const env = await desktopEnv(home, bus);
  const first = startPlain(env);
  try {
    const window = await waitFor(() => visibleWindowOf(first.child.pid), {
      timeout: 20000,
      message: 'the first window',
    });
    // Out of sight, as if minimised or behind other windows (Xvfb has no window manager).
    await xdotool('windowunmap', '--sync', window);
    assert.equal(await visibleWindowOf(first.child.pid).catch(() => ''), '');

    const second = startPlain(env);
    const { code, stderr } = await second.ended;
    const seconds = (Date.now() - second.started) / 1000;
    assert.equal(code, 0, stderr);
    assert.doesNotMatch(stderr, /already running/);
    // Handing over takes well under a second; the bound is loose for a shared machine.
    assert.ok(seconds < 5, `the second start took ${seconds} s`);

    assert.equal(
      await waitFor(() => visibleWindowOf(first.child.pid), { message: 'the window to come back' }),
      window,
    );
    await waitFor(async () => (await xdotool('getwindowfocus')) === window, {
      message: 'the window to take the focus',
    });
    assert.equal(first.child.exitCode, null, 'the first keeps running');
  } finally {
    first.child.kill('SIGTERM');
    const { code, stderr } = await first.ended;
    bus.stop();
    assert.equal(code, 0, stderr);
  }
});

test('a start under automation runs on its own beside an app on the same session bus', async () => {
  const bus = await startSessionBus();
  const running = startPlain(await desktopEnv(makeHome(), bus));
  try {
    await waitFor(() => visibleWindowOf(running.child.pid), {
      timeout: 20000,
      message: 'the running window',
    });
    // Handed over to the running app, this start would leave WebDriver no page to drive.
    const app = await launchApp({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
    try {
      assert.notEqual(app.appPid(), running.child.pid);
      assert.ok(await app.windowId());
      assert.deepEqual(await app.invoke('load_data', { year: 2026 }), { ok: true, value: 'null' });
    } finally {
      await app.quit();
    }
    assert.equal(running.child.exitCode, null, 'the running app is untouched');
  } finally {
    running.child.kill('SIGTERM');
    await running.ended;
    bus.stop();
  }
});

test('a second process the running one cannot hear is refused by the instance lock', async () => {
  // Without a session bus every start runs on its own (the harness's starts have
  // none); on another bus (another login on the same account) the running app is
  // out of reach too. Either way the data folder stays with the first. Logins of
  // one account on one machine share the session's runtime folder, where the
  // lock is.
  for (const secondBus of ['none', 'another']) {
    const app = await launchApp();
    const bus = secondBus === 'another' ? await startSessionBus() : null;
    try {
      await app.invoke('save_data', { year: 2026, data: '{"first":true}' });
      const second = startPlain({
        ...(await desktopEnv(app.home, bus)),
        XDG_RUNTIME_DIR: app.env.XDG_RUNTIME_DIR,
      });
      // It tells the user in a dialog, which the user dismisses.
      const dialog = await waitFor(
        async () =>
          (await xdotool('search', '--onlyvisible', '--pid', String(second.child.pid))).split(
            '\n',
          )[0],
        { timeout: 20000, message: 'the already-running dialog' },
      );
      await xdotool('windowfocus', '--sync', dialog);
      await xdotool('key', 'Return');
      const { code, stderr } = await second.ended;
      assert.equal(code, 1, secondBus);
      assert.match(stderr, /already running/, secondBus);
      assert.ok(stderr.includes(`the data folder ${app.dataDir} `), stderr);
      assert.equal(app.readData('slantfors-2026.json'), '{"first":true}');
      assert.deepEqual(await app.invoke('load_data', { year: 2026 }), {
        ok: true,
        value: '{"first":true}',
      });
    } finally {
      await app.quit();
      bus?.stop();
    }
  }
});

test('the folder dialog: answered by the test variable, and the real GTK dialog', async () => {
  const chosen = makeHome();
  let app = await launchApp({ env: { [PICK_FOLDER_ANSWER]: chosen } });
  try {
    assert.equal(await app.asyncScript('host.pickFolder("Välj mapp").then(arguments[0])'), chosen);
  } finally {
    await app.quit();
  }
  app = await launchApp({ env: { [PICK_FOLDER_ANSWER]: '' } });
  try {
    assert.equal(await app.asyncScript('host.pickFolder("Välj mapp").then(arguments[0])'), null);
  } finally {
    await app.quit();
  }

  app = await launchApp();
  try {
    await app.script(
      'window.picked = undefined; host.pickFolder("Välj backup-mapp").then((p) => { window.picked = p; })',
    );
    const dialog = await waitFor(
      async () => (await xdotool('search', '--name', '^Välj backup-mapp$')).split('\n')[0],
      {
        message: 'the folder dialog',
      },
    );
    await xdotool('windowfocus', '--sync', dialog);
    await xdotool('key', 'ctrl+l');
    await xdotool('type', '--delay', '5', chosen + '/');
    await sleep(CHOOSER_COMPLETION_MS);
    await xdotool('key', 'Return');
    await waitFor(() => app.script('return window.picked !== undefined'), {
      message: 'the dialog answer',
    });
    assert.equal(await app.script('return window.picked'), chosen);
  } finally {
    await app.quit();
  }
});

test('without a display the app says so on stderr and exits non-zero', async () => {
  const home = makeHome();
  const result = await run(APP_BINARY, [], {
    env: { PATH: process.env.PATH, HOME: home },
    timeout: 15000,
  }).then(
    () => ({ code: 0, stderr: '' }),
    (error) => error,
  );
  assert.notEqual(result.code, 0);
  assert.match(result.stderr, /slantfors: cannot start: cannot open the display/);
  assert.match(result.stderr, /xvfb-run/);
});

// The page's script gains nothing from the engine's top compiler tier, which
// costs the web process memory; a value set in the environment still wins.
test('the web process starts without the top script compiler unless the environment names it', async () => {
  for (const [env, expected] of [
    [{}, 'JSC_useFTLJIT=0'],
    [{ JSC_useFTLJIT: '1' }, 'JSC_useFTLJIT=1'],
  ]) {
    const app = await launchApp({ env });
    try {
      const webProcess = childPidsOf(app.appPid()).find(
        (pid) => fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'WebKitWebProces',
      );
      assert.ok(webProcess, 'the web process is a child of the app');
      const environment = fs.readFileSync(`/proc/${webProcess}/environ`, 'utf8').split('\0');
      assert.ok(environment.includes(expected), `${expected} in the web process`);
    } finally {
      await app.quit();
    }
  }
});

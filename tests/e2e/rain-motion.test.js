// When the rain moves: only while the window is in front, and never when the
// desktop asks for less motion (GTK's gtk-enable-animations off, as GNOME's
// "Animations" switch sets it). The host counts the frames it draws on its
// timer; the page asks for the count through the bridge.
import { after, describe, test } from 'node:test';
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import { ensureDisplay, launchApp, sleep, waitFor, xdotool } from './harness.js';
import { READY_MONTH, homeWithYears } from './ui-page.js';

const run = promisify(execFile);
let app;
let other;

// The window's pixels, rows of RGB from the top of its menu bar.
async function windowPixels() {
  const { stdout } = await run(
    'import',
    ['-window', await app.windowId(), '-depth', '8', 'rgb:-'],
    {
      env: { ...process.env, DISPLAY: await ensureDisplay() },
      encoding: 'buffer',
      maxBuffer: 64 * 1024 * 1024,
    },
  );
  return stdout;
}

// How many pixels of the rows under the summary bar differ from the page's background.
async function tintedUnderTheBar(pixels) {
  const geometry = await xdotool('getwindowgeometry', await app.windowId());
  const [, width, height] = /Geometry: (\d+)x(\d+)/.exec(geometry).map(Number);
  const { bottom, inner, background } = await app.script(`
    return { bottom: Math.ceil(document.getElementById('bottom-banner').getBoundingClientRect().bottom) + 3,
             inner: innerHeight,
             background: getComputedStyle(document.body).backgroundColor.match(/\\d+/g).map(Number) };`);
  const menu = height - inner;
  let tinted = 0;
  for (let y = bottom; y < inner; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const i = ((y + menu) * width + x) * 3;
      if ([0, 1, 2].some((c) => pixels[i + c] !== background[c])) tinted += 1;
    }
  }
  return tinted;
}

const framesDrawn = () =>
  app.asyncScript('const done = arguments[0]; host.backdropFrames().then(done, () => done(-1))');

// A window of another program, in front of the app once it has the focus.
async function otherWindow() {
  other = spawn('xmessage', ['-geometry', '+0+0', 'ett annat program'], {
    env: { ...process.env, DISPLAY: await ensureDisplay() },
    stdio: 'ignore',
  });
  const id = await waitFor(
    async () => (await xdotool('search', '--onlyvisible', '--class', 'xmessage')).split('\n')[0],
    { message: 'the other window' },
  );
  return id;
}

describe('rain motion', () => {
  after(async () => {
    other?.kill();
    await app?.quit();
  });

  test('in the background the rain pauses where it is, and goes on with the focus', async () => {
    app = await launchApp({ home: homeWithYears([]).home, ready: READY_MONTH });
    const window = await app.windowId();
    await xdotool('windowfocus', '--sync', window);
    const start = await framesDrawn();
    await waitFor(async () => (await framesDrawn()) >= start + 3, {
      message: 'frames while the window is in front',
    });

    await xdotool('windowfocus', '--sync', await otherWindow());
    await sleep(300);
    const paused = await framesDrawn();
    await sleep(1500);
    assert.equal(await framesDrawn(), paused, 'no frame while another window has the focus');

    await xdotool('windowfocus', '--sync', window);
    await waitFor(async () => (await framesDrawn()) >= paused + 3, {
      message: 'frames again once the window has the focus back',
    });
    other.kill();
    other = null;
    await app.quit();
    app = null;
  });

  test('with animations off no frame is drawn, and the digits stand still', async () => {
    const { home } = homeWithYears([]);
    const gtk = path.join(home, '.config', 'gtk-3.0');
    fs.mkdirSync(gtk, { recursive: true });
    fs.writeFileSync(path.join(gtk, 'settings.ini'), '[Settings]\ngtk-enable-animations=false\n');
    app = await launchApp({ home, ready: READY_MONTH });
    await xdotool('windowfocus', '--sync', await app.windowId());
    await sleep(500);
    const first = await windowPixels();
    await sleep(1500);
    assert.equal(await framesDrawn(), 0, 'no frame drawn on the timer');
    const later = await windowPixels();
    assert.ok(first.equals(later), 'the window looks the same a second and a half later');
    // Still, but there: the band shows the fall as it stood.
    assert.ok((await tintedUnderTheBar(later)) > 0, 'digits under the summary bar');
  });
});

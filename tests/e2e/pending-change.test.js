// A web process that dies a moment after an edit, before its save: the host
// still holds the change, and the page loaded again offers it back.
import { test } from 'node:test';
import fs from 'node:fs';
import assert from 'node:assert/strict';
import { childPidsOf, launchApp, sleep, waitFor, xdotool } from './harness.js';
import {
  READY_MONTH,
  YEAR,
  cell,
  enter,
  homeWithYears,
  inPage,
  readYear,
  yearDocument,
} from './ui-page.js';

const MISSING = 'Sidan startades om efter ett fel. Den senaste ändringen kan saknas.';
const TAKE_BACK = 'ÅTERTA ÄNDRINGEN';

const commandOf = (pid) => {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
};

// Where the offer's button will stand, in the window: the driver's session
// ends with the page it drove, so the new page is clicked through X. The line
// is laid out here once with the same text and choice, and taken away again.
async function buttonInWindow(app) {
  const place = await inPage(
    app,
    (store, _renderer, _app, text, label) => {
      store.reportStatus({ topic: 'probe', level: 'error', text, action: { label, run() {} } });
      const box = document.getElementById('status-action').getBoundingClientRect();
      store.reportStatus({ topic: 'probe', level: 'clear' });
      return {
        x: box.left + box.width / 2,
        y: box.top + box.height / 2,
        below: innerHeight - box.top,
      };
    },
    MISSING,
    TAKE_BACK,
  );
  const window = await app.windowId();
  const geometry = await xdotool('getwindowgeometry', '--shell', window);
  const height = Number(/HEIGHT=(\d+)/.exec(geometry)[1]);
  const pageHeight = await app.script('return innerHeight');
  // The page fills the window below its menu bar.
  return { window, x: Math.round(place.x), y: Math.round(height - pageHeight + place.y) };
}

test('an edit made just before the web process dies is offered back and written', async () => {
  const { home } = homeWithYears([yearDocument(YEAR)]);
  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    const button = await buttonInWindow(app);
    await enter(app, cell('inkomst', 0, 'amount'), '4711');
    await sleep(300);
    const web = childPidsOf(app.appPid()).filter((pid) =>
      commandOf(pid).startsWith('WebKitWebProc'),
    );
    assert.equal(web.length, 1, 'one web process');
    process.kill(web[0], 'SIGKILL');
    assert.equal(readYear(app).months.jan.inkomst[0].amount, 0, 'the edit was not yet saved');

    // The page loaded again says so on its status line, which its console shows.
    await waitFor(() => app.output().includes(MISSING), {
      timeout: 20000,
      message: 'the offer of the change',
    });
    await sleep(300);
    await xdotool('mousemove', '--window', button.window, String(button.x), String(button.y));
    await xdotool('click', '1');
    await waitFor(() => readYear(app).months.jan.inkomst[0].amount === 4711, {
      message: 'the change written',
    });
  } finally {
    await app.quit();
  }
  assert.equal(readYear(app, YEAR).months.jan.inkomst[0].amount, 4711);
});

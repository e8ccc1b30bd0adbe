// Redigera → Ångra and Gör om, pressed with the real pointer: they take the
// document's steps as Ctrl+Z and Ctrl+Shift+Z do, so a typed amount goes and
// comes back, in the sheet and in the file. The menu's places on the screen
// are read over the accessibility bus.
import { after, before, test } from 'node:test';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { launchApp, startSessionBus, waitFor, xdotool } from './harness.js';
import {
  READY_MONTH,
  YEAR,
  cell,
  enter,
  homeWithYears,
  inPage,
  readYear,
  yearFile,
} from './ui-page.js';

const run = promisify(execFile);
const MENU_SCRIPT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'atspi-menu.py');

let app;
let bus;
let home;

before(async () => {
  bus = await startSessionBus({ services: true });
  ({ home } = homeWithYears([], { lastView: 'jan' }));
  app = await launchApp({
    home,
    env: { DBUS_SESSION_BUS_ADDRESS: bus.address, NO_AT_BRIDGE: undefined },
    ready: READY_MONTH,
  });
});

after(async () => {
  await app?.quit().catch(() => app.endSession());
  bus?.stop();
});

// Presses the item the names lead to from the menu bar, once it is on the screen.
async function pressMenu(...names) {
  const place = await waitFor(
    async () => {
      const { stdout } = await run('/usr/bin/python3', [MENU_SCRIPT, ...names], {
        env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address, DISPLAY: app.env.DISPLAY },
        timeout: 30000,
      });
      const numbers = stdout.trim().split(' ').map(Number);
      return numbers.length === 2 && numbers.every(Number.isFinite) ? numbers : null;
    },
    { timeout: 30000, message: `${names.join(' → ')} on the screen` },
  );
  await xdotool('mousemove', '--sync', String(place[0]), String(place[1]));
  await xdotool('click', '1');
}

const amountShown = () =>
  inPage(app, (store) => store.getEntry('mat_tobak', 0, 'jan')?.amount ?? null);
const amountSaved = () =>
  app.hasData(yearFile(YEAR)) ? (readYear(app).months.jan.mat_tobak[0]?.amount ?? null) : 'no file';

test('Redigera → Ångra takes back a typed amount, Gör om brings it again', async () => {
  await enter(app, cell('mat_tobak', 0, 'amount'), '123');
  await waitFor(() => amountSaved() === 123, { message: '123 saved' });

  await pressMenu('Redigera');
  await pressMenu('Redigera', 'Ångra');
  // An empty cell holds 0.
  await waitFor(async () => (await amountShown()) === 0, { message: '123 taken back' });
  await waitFor(() => amountSaved() === 0, { message: 'the file without 123' });

  await pressMenu('Redigera');
  await pressMenu('Redigera', 'Gör om');
  await waitFor(async () => (await amountShown()) === 123, { message: '123 again' });
  await waitFor(() => amountSaved() === 123, { message: 'the file with 123 again' });
});

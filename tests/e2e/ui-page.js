// Helpers shared by the end-to-end tests of the interface: year documents
// prepared on disk before a launch, cell selectors, clicks and entries made
// as a person makes them, and calls into the page's own modules.
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { createDefaultData, createEmptyEntry } from '../../ui/js/year-format.js';
import { Key, makeHomeWith, waitFor } from './harness.js';

const run = promisify(execFile);

const now = new Date();
export const YEAR = now.getFullYear();
export const yearFile = (year = YEAR) => `slantfors-${year}.json`;
// Today as a row stores its date, and as a date cell shows it.
export const TODAY = `${YEAR}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
export const TODAY_SHORT = `${now.getDate()}/${now.getMonth() + 1}`;

// Amounts are shown with a no-break space between thousands and a true minus.
export const NBSP = '\u00a0';
export const MINUS = '\u2212';

export const cell = (cat, row, field, month = 'jan') =>
  `#content input[data-cat="${cat}"][data-row="${row}"][data-field="${field}"][data-month="${month}"]`;
export const sparCell = (col, row, field) =>
  `#content input[data-cat="spar_${col}"][data-row="${row}"][data-field="${field}"]`;

/**
 * A year document as the app writes it, with entries filled in:
 * rows = [[month, catId, row, {desc, amount, date}], ...].
 */
export function yearDocument(year, rows = [], extra = {}) {
  const data = createDefaultData(year);
  for (const [month, catId, row, values] of rows) {
    const entries = month === 'spar' ? data.spar[catId] : data.months[month][catId];
    while (entries.length <= row) entries.push(createEmptyEntry());
    Object.assign(entries[row], values);
  }
  return Object.assign(data, extra);
}

/**
 * A home whose data folder holds the settings (light theme, a fresh backup
 * folder) and the given year documents; returns {home, backupDir}.
 */
export function homeWithYears(documents = [], settings = {}) {
  const backupDir = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-backup-'));
  const files = {
    'settings.json': JSON.stringify({ backup_path: backupDir, theme: 'light', ...settings }),
  };
  for (const data of documents) files[yearFile(data.year)] = JSON.stringify(data);
  return { home: makeHomeWith(files), backupDir };
}

export const READY_MONTH = "return !!document.querySelector('.month-grid')";

export const showView = (app, view) => app.click(`.tab[data-view="${view}"]`);

// A click as a person makes it: the button stays down a moment, long enough
// for the cell's focus handling to run before the release.
export async function humanClick(app, css) {
  const target = await app.find(css);
  await app.driver
    .actions({ async: true })
    .move({ origin: target })
    .press()
    .pause(150)
    .release()
    .perform();
}

/** Clicks a cell, types, and leaves it with Enter. */
export async function enter(app, css, text) {
  await app.click(css);
  await app.typeKeys(text);
  await app.press(Key.ENTER);
}

// Marks the drawn sheet so that a later check can tell whether it was drawn
// again. A month drawn again may keep its grid and write into it, but every
// redraw replaces the first element of the content area (a month's heading
// bar, the savings grid).
export const markGrid = (app) =>
  app.script("document.querySelector('#content > :first-child').dataset.probe = 'same'");
export const gridIsSame = (app) =>
  app.script("return document.querySelector('#content > :first-child')?.dataset.probe === 'same'");

/**
 * Runs `body(store, renderer, app, ...args)` in the page with the modules the
 * page itself imported, and hands back its (awaited) result.
 */
export async function inPage(app, body, ...args) {
  const answer = await app.asyncScript(
    `const done = arguments[arguments.length - 1];
     const args = Array.from(arguments).slice(0, -1);
     Promise.all([import('./js/store.js'), import('./js/renderer.js'), import('./js/app.js')])
       .then(([store, renderer, app]) => (${body})(store, renderer, app, ...args))
       .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
    ...args,
  );
  if (!answer.ok) throw new Error(answer.error);
  return answer.value;
}

/** The amount a month sheet's cell holds in the page's document (January unless told). */
export const amountIn = (app, catId, row, month = 'jan') =>
  inPage(app, (store, _r, _a, ...at) => store.getEntry(...at)?.amount ?? null, catId, row, month);

/** Selects rows `from`..`to` of one column, as a Shift-press would. */
export function selectRows(app, catId, from, to, month = 'jan', field = 'amount') {
  return inPage(
    app,
    (store, renderer, _app, catId, from, to, month, field) => {
      const first = { catId, row: from, field, month: month ?? undefined };
      store.setSelectedCell(first);
      store.setSelectedRange(first, { ...first, row: to });
      renderer.updateSelectionUI();
      return store.getSelectedCells().length;
    },
    catId,
    from,
    to,
    month,
    field,
  );
}

export const readYear = (app, year = YEAR) => JSON.parse(app.readData(yearFile(year)));

/** Waits until the year file satisfies `check`; returns the document. */
export function waitForYear(app, check, message, year = YEAR) {
  return waitFor(
    () => {
      if (!app.hasData(yearFile(year))) return false;
      const data = readYear(app, year);
      return check(data) ? data : false;
    },
    { message },
  );
}

export const valueOf = (app, css) =>
  app.script('return document.querySelector(arguments[0])?.value ?? null', css);
export const textOf = (app, css) =>
  app.script('return document.querySelector(arguments[0])?.textContent ?? null', css);

/** Fires a host event at the page, as the menu does. */
export const hostEvent = (app, name) =>
  app.script('__slantforsHost.dispatch(arguments[0], null)', name);

// ---- the X clipboard ---------------------------------------------------------

export async function readClipboard(app) {
  return readSelection(app, 'clipboard');
}

/** What the X primary selection offers as `target` (text by default). */
export function readPrimary(app, target) {
  return readSelection(app, 'primary', target);
}

async function readSelection(app, selection, target) {
  const { stdout } = await run(
    'xclip',
    ['-selection', selection, ...(target ? ['-t', target] : []), '-o'],
    { env: { ...process.env, DISPLAY: app.env.DISPLAY }, maxBuffer: 64 << 20 },
  );
  return stdout;
}

/** Puts text on the clipboard; xclip stays to serve it until another owner. */
export async function writeClipboard(app, text) {
  const xclip = spawn('xclip', ['-selection', 'clipboard', '-i'], {
    env: { ...process.env, DISPLAY: app.env.DISPLAY },
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  xclip.stdin.end(text);
  await new Promise((resolve, reject) => {
    xclip.on('exit', resolve);
    xclip.on('error', reject);
  });
  await waitFor(async () => (await readClipboard(app)) === text, { message: 'the clipboard text' });
}

// ---- the status line ---------------------------------------------------------

/**
 * What the status line shows: its level, text, choices and whether × shows;
 * a hidden line shows no choices.
 */
export const statusLine = (app) =>
  app.script(`
    const line = document.getElementById('status-line');
    const shown = (id) =>
      !line.classList.contains('hidden') &&
      !document.getElementById(id).classList.contains('hidden');
    return {
      shown: !line.classList.contains('hidden'),
      level: line.dataset.level ?? null,
      text: document.getElementById('status-text').textContent,
      choices: ['status-action', 'status-action-2']
        .filter(shown)
        .map((id) => document.getElementById(id).textContent),
      dismissable: shown('status-dismiss'),
    };`);

/** Waits until the status line shows something that passes `check`. */
export function waitForStatusLine(app, check, message) {
  return waitFor(
    async () => {
      const line = await statusLine(app);
      return line.shown && check(line) ? line : false;
    },
    { message, timeout: 15000 },
  );
}

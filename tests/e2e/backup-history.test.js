// The backup keeps a dated history of each year, thinned as it ages, and a
// whole-backup restore puts back all of its years or none.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { PICK_FOLDER_ANSWER, launchApp, waitFor } from './harness.js';
import {
  READY_MONTH,
  YEAR,
  cell,
  enter,
  homeWithYears,
  hostEvent,
  textOf,
  waitForYear,
  yearDocument,
  yearFile,
} from './ui-page.js';

const HOUR = 60 * 60 * 1000;
const DAY = 24 * HOUR;

// "slantfors-2026-20261216-184700.json", in UTC like the host names them.
function copyName(year, when) {
  const stamp = new Date(when).toISOString().replace(/[-:]/g, '').slice(0, 15).replace('T', '-');
  return `slantfors-${year}-${stamp}.json`;
}

const historyOf = (backupDir, year = YEAR) =>
  path.join(backupDir, 'Slantfors Backup', 'Historik', String(year));

test('edits leave dated copies, at most one per ten minutes, thinned as they age', async () => {
  const { home, backupDir } = homeWithYears([yearDocument(YEAR)]);
  const history = historyOf(backupDir);
  fs.mkdirSync(history, { recursive: true });
  const now = Date.now();
  // Copies as earlier weeks of editing left them: two of one (UTC) day a week
  // ago, two of one month more than a year ago, one of an hour ago.
  const today = new Date(now);
  const weekAgo = Date.UTC(today.getUTCFullYear(), today.getUTCMonth(), today.getUTCDate() - 7);
  const monthsAgo = Date.UTC(today.getUTCFullYear() - 1, today.getUTCMonth() - 1, 1);
  const weekAgoEarly = copyName(YEAR, weekAgo + 9 * HOUR);
  const weekAgoLate = copyName(YEAR, weekAgo + 17 * HOUR);
  const yearAgoEarly = copyName(YEAR, monthsAgo + 4 * DAY);
  const yearAgoLate = copyName(YEAR, monthsAgo + 20 * DAY);
  const hourAgo = copyName(YEAR, now - HOUR);
  for (const name of [weekAgoEarly, weekAgoLate, yearAgoEarly, yearAgoLate, hourAgo]) {
    fs.writeFileSync(path.join(history, name), '{}');
  }

  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    await enter(app, cell('inkomst', 0, 'amount'), '100');
    await waitForYear(app, (d) => d.months.jan.inkomst[0].amount === 100, 'the first edit');
    const added = await waitFor(
      () => {
        const names = fs.readdirSync(history);
        return names.length === 4 ? names : false;
      },
      { message: 'a new copy, and the older ones thinned' },
    );
    const fresh = added.filter((name) => ![hourAgo, weekAgoLate, yearAgoLate].includes(name));
    assert.equal(fresh.length, 1, added.join());
    assert.ok(!added.includes(weekAgoEarly) && !added.includes(yearAgoEarly), added.join());
    assert.equal(
      JSON.parse(fs.readFileSync(path.join(history, fresh[0]), 'utf8')).months.jan.inkomst[0]
        .amount,
      100,
    );

    // A second edit within ten minutes adds no copy.
    await enter(app, cell('inkomst', 1, 'amount'), '200');
    await waitForYear(app, (d) => d.months.jan.inkomst[1].amount === 200, 'the second edit');
    assert.equal(fs.readdirSync(history).length, 4);
  } finally {
    await app.quit();
  }
});

test('a whole-backup restore that fails on one file leaves every year file untouched', async () => {
  const mine = yearDocument(YEAR, [['jan', 'inkomst', 0, { desc: 'Min', amount: 1, date: '' }]]);
  const { home } = homeWithYears([mine, yearDocument(YEAR - 1)]);
  const other = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-other-'));
  const backup = path.join(other, 'Slantfors Backup');
  fs.mkdirSync(backup);
  fs.writeFileSync(path.join(backup, yearFile(YEAR)), JSON.stringify(yearDocument(YEAR)));
  fs.writeFileSync(path.join(backup, yearFile(YEAR - 1)), JSON.stringify(yearDocument(YEAR - 1)));
  // A folder of a year file's name cannot be copied, wherever it comes in the listing.
  fs.mkdirSync(path.join(backup, yearFile(YEAR - 2)));
  fs.writeFileSync(path.join(backup, yearFile(YEAR - 3)), '{}');

  const app = await launchApp({ home, ready: READY_MONTH, env: { [PICK_FOLDER_ANSWER]: other } });
  try {
    const before = Object.fromEntries(
      fs.readdirSync(app.dataDir).map((name) => [name, app.readData(name)]),
    );
    await hostEvent(app, 'open-settings');
    await app.click('#settings-restore-btn');
    await waitFor(
      async () =>
        (await textOf(app, '#settings-restore-status')) ===
        'Återställningen misslyckades: the source path is neither a regular file nor a symlink to a regular file',
      { message: 'the reason shown' },
    );
    const after = Object.fromEntries(
      fs.readdirSync(app.dataDir).map((name) => [name, app.readData(name)]),
    );
    assert.deepEqual(after, before);
  } finally {
    await app.quit();
  }
});

const warningShown = (app) =>
  app.script("return !document.getElementById('backup-warning').classList.contains('hidden')");

test('the header warns while the backup fails, opens the settings, and clears once a copy lands', async () => {
  const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-stick-'));
  const stick = path.join(parent, 'usb');
  const { home } = homeWithYears([yearDocument(YEAR)], { backup_path: stick });
  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    await waitFor(() => warningShown(app), { message: 'the mark for a missing backup folder' });
    await app.click('#backup-warning');
    await waitFor(
      async () =>
        (await textOf(app, '#settings-backup-health')) ===
        `Backupen fungerar inte: mappen ${stick} finns inte`,
      { message: 'the settings to say why' },
    );
    await app.click('#settings-close-btn');

    fs.mkdirSync(stick);
    await enter(app, cell('inkomst', 0, 'amount'), '10');
    await waitFor(async () => !(await warningShown(app)), { message: 'the mark to clear' });
    assert.ok(fs.existsSync(path.join(stick, 'Slantfors Backup', yearFile())));
  } finally {
    await app.quit();
  }
});

test('a year restored to an earlier version, and back again with a second restore', async () => {
  const now = yearDocument(YEAR, [['jan', 'inkomst', 0, { desc: 'Nu', amount: 100, date: '' }]]);
  const earlier = yearDocument(YEAR, [
    ['jan', 'inkomst', 0, { desc: 'Förr', amount: 5000, date: '' }],
    ['jan', 'mat_tobak', 0, { desc: 'Mat', amount: 1200, date: '' }],
  ]);
  const { home, backupDir } = homeWithYears([now]);
  const history = historyOf(backupDir);
  fs.mkdirSync(history, { recursive: true });
  const earlierName = copyName(YEAR, Date.now() - 2 * DAY);
  fs.writeFileSync(path.join(history, earlierName), JSON.stringify(earlier));

  const app = await launchApp({ home, ready: READY_MONTH });
  const restore = async (pick) => {
    await hostEvent(app, 'open-settings');
    await app.click('#settings-versions-btn');
    const item = await waitFor(
      async () => {
        const items = await app.script(
          `return [...document.querySelectorAll('#versions-list .versions-item')]
             .map((b) => ({ name: b.dataset.version, text: b.textContent }))`,
        );
        return items.length > 0 ? pick(items) : false;
      },
      { message: 'the versions listed' },
    );
    await app.click(`.versions-item[data-version="${item.name}"]`);
    await app.click('#versions-confirm-yes');
    return item;
  };
  try {
    const chosen = await restore((items) => items.find((i) => i.name === earlierName));
    // Told apart by their totals: IN 5 000, UT 1 200, KVAR 3 800.
    assert.match(chosen.text.replace(/\u00a0/g, ' '), /IN 5 000 kr · UT 1 200 kr · KVAR 3 800 kr/);
    await waitForYear(app, (d) => d.months.jan.inkomst[0].amount === 5000, 'the earlier version');
    await waitFor(
      async () => (await textOf(app, '#bottom-banner')).replace(/\u00a0/g, ' ').includes('5 000'),
      { message: 'the sheet drawn from the earlier version' },
    );

    // The year as it was is the newest version now; restoring it undoes the first.
    await app.click('#settings-close-btn');
    const kept = await restore((items) => items[0]);
    assert.notEqual(kept.name, earlierName);
    await waitForYear(app, (d) => d.months.jan.inkomst[0].amount === 100, 'the year as it was');
  } finally {
    await app.quit();
  }
});

test('a version dated ahead of the clock is listed, and marked so', async () => {
  const { home, backupDir } = homeWithYears([yearDocument(YEAR)]);
  const history = historyOf(backupDir);
  fs.mkdirSync(history, { recursive: true });
  const ahead = copyName(YEAR, Date.now() + 3 * DAY);
  const behind = copyName(YEAR, Date.now() - 3 * DAY);
  for (const name of [ahead, behind]) {
    fs.writeFileSync(path.join(history, name), JSON.stringify(yearDocument(YEAR)));
  }
  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    await hostEvent(app, 'open-settings');
    await app.click('#settings-versions-btn');
    const listed = await waitFor(
      async () => {
        const items = await app.script(
          `return Object.fromEntries([...document.querySelectorAll('#versions-list .versions-item')]
             .map((b) => [b.dataset.version, b.querySelector('.versions-time').textContent]))`,
        );
        return Object.keys(items).length >= 2 ? items : false;
      },
      { message: 'the versions listed' },
    );
    assert.match(listed[ahead], / \(framtida tid\)$/);
    assert.doesNotMatch(listed[behind], /framtida/);
  } finally {
    await app.quit();
  }
});

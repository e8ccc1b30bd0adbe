// One year on two computers: two apps with two homes whose year folders are
// two folders that two real Syncthing instances keep in step, on loopback in
// a private network. What one computer saves shows on the other; changes made
// apart are merged when they meet; a cell changed on both is a listed
// conflict with both values kept.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchApp, waitFor } from './harness.js';
import { closeWithApps, startSyncPair } from './syncthing.js';
import {
  READY_MONTH,
  amountIn,
  YEAR,
  cell,
  enter,
  homeWithYears,
  inPage,
  valueOf,
  yearDocument,
  yearFile,
} from './ui-page.js';

const SYNC_TIMEOUT = 45000;
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-two-'));
let pair;
const homes = {};
const backups = {};
const apps = {};
const folderOf = (name) => pair.folders[name === 'a' ? 0 : 1];
const isConflictCopy = (name) => name.includes('conflict') && !name.startsWith('.');
const yearPath = (name) => path.join(folderOf(name), yearFile(YEAR));

function launch(name) {
  return launchApp({ home: homes[name], ready: READY_MONTH }).then((app) => {
    apps[name] = app;
    return app;
  });
}

before(async () => {
  pair = await startSyncPair({ root });
  fs.writeFileSync(yearPath('a'), JSON.stringify(yearDocument(YEAR)));
  await pair.waitInSync(yearFile(YEAR), { timeout: SYNC_TIMEOUT });
  for (const name of ['a', 'b']) {
    const { home, backupDir } = homeWithYears([], {
      year_path: folderOf(name),
      computer_name: `Dator ${name.toUpperCase()}`,
    });
    homes[name] = home;
    backups[name] = backupDir;
  }
  await Promise.all(['a', 'b'].map(launch));
});

after(() => closeWithApps(pair, apps));

function waitForAmount(app, catId, row, amount, message) {
  return waitFor(async () => (await amountIn(app, catId, row)) === amount, {
    timeout: SYNC_TIMEOUT,
    interval: 100,
    message,
  });
}

const fileAmount = (name, catId, row) => {
  try {
    return JSON.parse(fs.readFileSync(yearPath(name), 'utf8')).months.jan[catId][row].amount;
  } catch {
    return null;
  }
};

// Both computers end on the same bytes: a merge made on both sides must not
// give the sync engine a conflict of its own.
async function bothYearFilesAlike() {
  const text = await pair.waitInSync(yearFile(YEAR), { timeout: SYNC_TIMEOUT });
  return JSON.parse(text);
}

test('a change saved on one computer shows on the other without a restart', async () => {
  await enter(apps.a, cell('inkomst', 0, 'amount'), '4200');
  const saved = await waitFor(() => (fileAmount('a', 'inkomst', 0) === 4200 ? Date.now() : 0), {
    interval: 20,
    message: 'A to save',
  });
  await waitFor(
    async () =>
      (await valueOf(apps.b, cell('inkomst', 0, 'amount'))).replace(/\s/g, '').startsWith('4200'),
    { timeout: SYNC_TIMEOUT, interval: 20, message: 'the sheet on B to show the amount' },
  );
  const shown = Date.now();
  console.log(`saved on A → sheet updated on B: ${shown - saved} ms`);
  const status = await apps.b.script("return document.getElementById('status-text').textContent");
  assert.match(status, /^Året uppdaterades från en annan dator/);
});

test('changes made apart on different cells are both kept when the computers meet', async () => {
  await pair.stop('b');
  await enter(apps.a, cell('inkomst', 1, 'amount'), '11');
  await enter(apps.b, cell('inkomst', 2, 'amount'), '22');
  await waitFor(
    () => fileAmount('a', 'inkomst', 1) === 11 && fileAmount('b', 'inkomst', 2) === 22,
    {
      message: 'both to save apart',
    },
  );
  await pair.start('b');
  await pair.waitConnected();
  for (const name of ['a', 'b']) {
    await waitForAmount(apps[name], 'inkomst', 1, 11, `${name} to hold A's change`);
    await waitForAmount(apps[name], 'inkomst', 2, 22, `${name} to hold B's change`);
  }
  const merged = await bothYearFilesAlike();
  assert.deepEqual(
    [0, 1, 2].map((row) => merged.months.jan.inkomst[row].amount),
    [4200, 11, 22],
  );
  // Merged conflict copies leave both year folders for the backup history.
  await waitFor(
    () => ['a', 'b'].every((name) => !fs.readdirSync(folderOf(name)).some(isConflictCopy)),
    { timeout: SYNC_TIMEOUT, message: 'no conflict copy left in the year folders' },
  );
});

// A cell that held something before both computers changed it. (Rows both
// type into past a column's end are two new entries, and both are kept.)
test('the same cell changed on both: a listed conflict, the later save kept, the other too', async () => {
  await pair.stop('b');
  await enter(apps.a, cell('inkomst', 0, 'amount'), '111');
  await waitFor(() => fileAmount('a', 'inkomst', 0) === 111, { message: 'A to save' });
  await new Promise((resolve) => setTimeout(resolve, 1100));
  await enter(apps.b, cell('inkomst', 0, 'amount'), '222');
  await waitFor(() => fileAmount('b', 'inkomst', 0) === 222, { message: 'B to save' });
  await pair.start('b');
  await pair.waitConnected();
  for (const name of ['a', 'b']) {
    await waitForAmount(apps[name], 'inkomst', 0, 222, `${name} to keep the later save`);
  }
  const merged = await bothYearFilesAlike();
  assert.deepEqual(
    [0, 1, 2].map((row) => merged.months.jan.inkomst[row].amount),
    [222, 11, 22],
  );
  // Whichever computer merged lists the conflict with both values.
  const { listed, merger } = await waitFor(
    async () => {
      for (const name of ['a', 'b']) {
        const conflicts = await inPage(apps[name], (store) => store.shownYearConflicts());
        const amounts = conflicts.filter((c) => c.field === 'amount');
        if (amounts.length > 0) return { listed: amounts, merger: apps[name] };
      }
      return false;
    },
    { timeout: SYNC_TIMEOUT, message: 'a conflict listed' },
  );
  assert.deepEqual(
    listed.map((c) => [c.catId, c.row, c.value, c.otherValue, c.winner.computer]),
    [['inkomst', 0, 222, 111, 'Dator B']],
  );
  // The header's mark opens the list; taking the other value is an edit
  // like any other, and reaches the other computer.
  await merger.click('#sync-warning');
  const row = await merger.script(
    "return [...document.querySelectorAll('#conflicts-list .conflict-item')].map((item) => item.textContent)",
  );
  assert.equal(row.length, 1);
  assert.match(row[0], /Inkomst, rad 1, belopp \(januari\)/);
  assert.match(row[0], /Behölls: 222 \(Dator B, /);
  assert.match(row[0], /Andra: 111 \(Dator A, /);
  await merger.click('#conflicts-list .conflict-item button');
  await merger.click('#conflicts-close-btn');
  for (const name of ['a', 'b']) {
    await waitForAmount(apps[name], 'inkomst', 0, 111, `${name} to hold the value taken`);
  }
  // A's whole year is kept as a dated version named for it.
  const history = (name) => path.join(backups[name], 'Slantfors Backup', 'Historik', String(YEAR));
  const kept = await waitFor(
    () => {
      for (const name of ['a', 'b']) {
        if (!fs.existsSync(history(name))) continue;
        for (const file of fs.readdirSync(history(name))) {
          if (!/^slantfors-\d+-\d{8}-\d{6}-Dator-A\.json$/.test(file)) continue;
          const data = JSON.parse(fs.readFileSync(path.join(history(name), file), 'utf8'));
          if (data.months.jan.inkomst[0].amount === 111) return file;
        }
      }
      return false;
    },
    { timeout: SYNC_TIMEOUT, message: "A's year kept as a dated version" },
  );
  assert.ok(kept);
});

test('an app killed during a sync round loses nothing', async () => {
  await pair.stop('b');
  await enter(apps.b, cell('inkomst', 4, 'amount'), '44');
  await enter(apps.a, cell('inkomst', 5, 'amount'), '55');
  await waitFor(
    () => fileAmount('a', 'inkomst', 5) === 55 && fileAmount('b', 'inkomst', 4) === 44,
    {
      message: 'both to save apart',
    },
  );
  const before = fs.statSync(yearPath('b')).mtimeMs;
  await pair.start('b');
  // The moment the other side's year lands on B, B is killed mid-round.
  await waitFor(
    () =>
      fs.statSync(yearPath('b')).mtimeMs !== before ||
      fs.readdirSync(folderOf('b')).some((n) => n.includes('conflict')),
    {
      timeout: SYNC_TIMEOUT,
      interval: 10,
      message: 'the sync round to reach B',
    },
  );
  await apps.b.kill();
  await apps.b.endSession();
  await launch('b');
  for (const name of ['a', 'b']) {
    await waitForAmount(apps[name], 'inkomst', 4, 44, `${name} to hold B's change`);
    await waitForAmount(apps[name], 'inkomst', 5, 55, `${name} to hold A's change`);
  }
  const merged = await bothYearFilesAlike();
  assert.deepEqual(
    [0, 1, 2, 3, 4, 5].map((row) => merged.months.jan.inkomst[row].amount),
    [111, 11, 22, 0, 44, 55],
  );
});

// What happens to the year folder behind the app's back: a year file edited
// by a script that kept its revision, a year file deleted, a year file that
// is a link, a damaged file landing. None of them may cost an entry, and
// each is shown on the page.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { dataDirOf, launchApp, sleep, waitFor } from './harness.js';
import {
  READY_MONTH,
  YEAR,
  cell,
  enter,
  homeWithYears,
  inPage,
  statusLine,
  waitForStatusLine,
  yearDocument,
  yearFile,
} from './ui-page.js';

const rows = [
  ['jan', 'inkomst', 0, { desc: 'Lön', amount: 412.34, date: '' }],
  ['jan', 'mat_tobak', 0, { desc: 'ICA', amount: 250, date: '' }],
];

let app;
let home;
let backupDir;

before(async () => {
  ({ home, backupDir } = homeWithYears([yearDocument(YEAR, rows)], { lastView: 'jan' }));
  app = await launchApp({ home, ready: READY_MONTH });
});
after(() => app?.quit());

const yearPath = () => path.join(app.dataDir, yearFile(YEAR));
const readFile = () => JSON.parse(fs.readFileSync(yearPath(), 'utf8'));
const entry = (catId, row) =>
  inPage(app, (store, _r, _a, ...at) => store.getEntry(...at), catId, row, 'jan');

// Writes the year file with one change the way the app itself would
// (a save first, so the file carries a revision), then waits for it.
async function savedOnce() {
  await enter(app, cell('inkomst', 1, 'amount'), '1');
  return waitFor(
    () => {
      const data = fs.existsSync(yearPath()) ? readFile() : null;
      return data?.revision && data.months.jan.inkomst[1].amount === 1 ? data : false;
    },
    { message: 'a save with a revision' },
  );
}

describe('a year file changed by a script that kept its revision', () => {
  test('is shown within two seconds and kept by the next save', async () => {
    await savedOnce();
    const text = fs.readFileSync(yearPath(), 'utf8');
    assert.ok(text.includes('"amount":412.34'));
    const changedAt = Date.now();
    fs.writeFileSync(yearPath(), text.replace('"amount":412.34', '"amount":4242'));
    await waitFor(async () => (await entry('inkomst', 0)).amount === 4242, {
      timeout: 2000,
      interval: 20,
      message: '4242 on the sheet within two seconds',
    });
    console.log(`script's edit → sheet: ${Date.now() - changedAt} ms`);
    await enter(app, cell('mat_tobak', 1, 'amount'), '9');
    const saved = await waitFor(
      () => (readFile().months.jan.mat_tobak[1].amount === 9 ? readFile() : false),
      { message: 'the next save' },
    );
    assert.equal(saved.months.jan.inkomst[0].amount, 4242);
  });
});

describe('a year file deleted while the app runs', () => {
  test('is said; nothing is written until SPARA IGEN writes the year back', async () => {
    await savedOnce();
    fs.unlinkSync(yearPath());
    const line = await waitForStatusLine(
      app,
      (shown) => shown.text.startsWith(`Årsfilen för ${YEAR} togs bort ur årsmappen`),
      'the removal on the status line',
    );
    assert.deepEqual(line.choices, ['SPARA IGEN', 'STÄNG ÅRET']);
    await enter(app, cell('inkomst', 2, 'amount'), '22');
    await sleep(3000);
    assert.equal(fs.existsSync(yearPath()), false, 'nothing written before the choice');
    await app.click('#status-action');
    const back = await waitFor(() => (fs.existsSync(yearPath()) ? readFile() : false), {
      message: 'the year written back',
    });
    assert.equal(back.months.jan.inkomst[0].amount, 4242);
    assert.equal(back.months.jan.inkomst[2].amount, 22);
  });
});

describe('a year file that is a link', () => {
  test('is moved aside and never written through', async () => {
    const outside = path.join(
      fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-outside-')),
      'x.json',
    );
    const before = fs.readFileSync(yearPath(), 'utf8');
    fs.writeFileSync(outside, before);
    fs.unlinkSync(yearPath());
    fs.symlinkSync(outside, yearPath());
    await sleep(1500);
    await enter(app, cell('inkomst', 3, 'amount'), '33');
    await waitFor(
      () =>
        !fs.lstatSync(yearPath()).isSymbolicLink() &&
        readFile().months.jan.inkomst[3].amount === 33,
      { message: 'the year saved as a plain file' },
    );
    assert.equal(fs.readFileSync(outside, 'utf8'), before, 'the file outside untouched');
    const line = await statusLine(app);
    assert.ok(line.shown);
  });
});

describe('a damaged file landing in the year folder', () => {
  // [what lands]
  for (const [what, text] of [
    ['null', 'null'],
    ['a list', '[]'],
  ]) {
    test(`${what}: told once, moved out of the folder, the good year written back`, async () => {
      await savedOnce();
      const temporary = path.join(app.dataDir, '.landing.tmp');
      fs.writeFileSync(temporary, text);
      fs.renameSync(temporary, yearPath());
      await waitForStatusLine(
        app,
        (shown) => shown.text.includes(`"${yearFile(YEAR)}" i årsmappen kunde inte tas in`),
        'the damaged arrival on the status line',
      );
      const back = await waitFor(
        () => {
          const data = fs.readFileSync(yearPath(), 'utf8');
          return data.startsWith('{') ? JSON.parse(data) : false;
        },
        { message: 'the good year written back', timeout: 10000 },
      );
      assert.equal(back.months.jan.inkomst[0].amount, 4242);
    });
  }
});

describe('a year file deleted while the app is closed', () => {
  test('is offered back at the next start, and the backup keeps its entries', async () => {
    await savedOnce();
    await app.quit();
    app = null;
    const backupCopy = path.join(backupDir, 'Slantfors Backup', yearFile(YEAR));
    fs.unlinkSync(path.join(dataDirOf(home), yearFile(YEAR)));
    app = await launchApp({ home, ready: READY_MONTH });
    const line = await waitForStatusLine(
      app,
      (shown) => shown.text.startsWith(`Årsfilen för ${YEAR} finns inte i årsmappen`),
      'the offer',
    );
    assert.deepEqual(line.choices, ['LÄGG TILLBAKA', 'BÖRJA MED ETT TOMT ÅR']);
    assert.equal(
      JSON.parse(fs.readFileSync(backupCopy, 'utf8')).months.jan.inkomst[0].amount,
      4242,
    );
    await app.click('#status-action');
    const back = await waitFor(() => (fs.existsSync(yearPath()) ? readFile() : false), {
      message: 'the year put back',
    });
    assert.equal(back.months.jan.inkomst[0].amount, 4242);
    assert.equal(back.months.jan.mat_tobak[0].amount, 250);
  });
});

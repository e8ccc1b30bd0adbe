// A year another computer saved, renamed into the year folder as a sync
// engine puts it there: the sheet follows within two seconds and stays where
// the user was, and what is being typed when it lands is never dropped.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { Key, launchApp, sleep, waitFor } from './harness.js';
import {
  READY_MONTH,
  YEAR,
  cell,
  homeWithYears,
  inPage,
  selectRows,
  statusLine,
  yearDocument,
  yearFile,
} from './ui-page.js';
import { nextRevision } from '../../ui/js/year-revision.js';

const rows = Array.from({ length: 80 }, (_, row) => [
  'jan',
  'inkomst',
  row,
  { desc: `Rad ${row}`, amount: 10, date: '' },
]);

let app;

before(async () => {
  const { home } = homeWithYears([yearDocument(YEAR, rows)], { lastView: 'jan' });
  app = await launchApp({ home, ready: READY_MONTH });
});
after(() => app?.quit());

const yearPath = () => path.join(app.dataDir, yearFile(YEAR));

// The shown year's file as another computer saves it on top of it.
function landFromElsewhere(edit) {
  const data = JSON.parse(fs.readFileSync(yearPath(), 'utf8'));
  const parent = data.revision ?? null;
  edit(data);
  data.revision = nextRevision(parent, {
    id: Math.floor(Math.random() * 2 ** 52)
      .toString(16)
      .padStart(16, '0'),
    now: Date.now(),
    computer: 'Köksdatorn',
  });
  const temporary = path.join(app.dataDir, '.sync-landing.tmp');
  fs.writeFileSync(temporary, JSON.stringify(data));
  fs.renameSync(temporary, yearPath());
  return Date.now();
}

const amountShown = (catId, row, month = 'jan') =>
  app.script(
    'return document.querySelector(arguments[0])?.value ?? null',
    cell(catId, row, 'amount', month),
  );

test('the sheet follows at once and keeps its view, selected cell and scroll', async () => {
  await selectRows(app, 'inkomst', 60, 60);
  await app.script("document.getElementById('content').scrollTop = 900");
  const scrolled = await app.script("return document.getElementById('content').scrollTop");
  const selected = await inPage(app, (store) => store.getSelectedCell());
  const landed = landFromElsewhere((data) => (data.months.jan.mat_tobak[2].amount = 345));
  await waitFor(async () => (await amountShown('mat_tobak', 2))?.startsWith('345'), {
    timeout: 2000,
    interval: 20,
    message: 'the landed year on the sheet within two seconds',
  });
  console.log(`landed → sheet: ${Date.now() - landed} ms`);
  assert.equal(await app.script("return document.getElementById('content').scrollTop"), scrolled);
  assert.deepEqual(await inPage(app, (store) => store.getSelectedCell()), selected);
  assert.equal(
    await app.script("return document.querySelector('.tab.active')?.dataset.view"),
    'jan',
  );
  const line = await statusLine(app);
  assert.match(line.text, /^Året uppdaterades från en annan dator kl\. \d\d:\d\d\.$/);
});

test('a year that lands while a cell is typed in waits for it: "5", a landing, "25" + Enter is 525', async () => {
  await app.click(cell('inkomst', 3, 'amount'));
  await app.typeKeys('5');
  landFromElsewhere((data) => (data.months.jan.mat_tobak[4].amount = 456));
  // Long enough for the watch to have told the page (it waits 150 ms).
  await sleep(1000);
  assert.equal(
    await app.script('return document.activeElement?.value ?? null'),
    '5',
    'the field keeps what was typed, and the focus',
  );
  await app.typeKeys('25');
  await app.typeKeys(Key.ENTER);
  await waitFor(async () => (await amountShown('mat_tobak', 4))?.startsWith('456'), {
    timeout: 5000,
    interval: 20,
    message: 'the landed change on the sheet once the field is left',
  });
  assert.equal(await inPage(app, (store) => store.getEntry('inkomst', 3, 'jan').amount), 525);
  const saved = await waitFor(
    () => {
      const data = JSON.parse(fs.readFileSync(yearPath(), 'utf8'));
      return data.months.jan.inkomst[3].amount === 525 ? data : false;
    },
    { message: 'the merge written' },
  );
  assert.equal(saved.months.jan.mat_tobak[4].amount, 456);
  assert.equal(saved.months.jan.mat_tobak[2].amount, 345);
});

test('a cell with the focus and nothing typed keeps it when a year lands: the next keys count', async () => {
  await app.click(cell('inkomst', 5, 'amount'));
  landFromElsewhere((data) => (data.months.jan.mat_tobak[6].amount = 66));
  await waitFor(async () => (await amountShown('mat_tobak', 6))?.startsWith('66'), {
    timeout: 5000,
    interval: 20,
    message: 'the landed change on the sheet',
  });
  assert.equal(
    await app.script(
      'const f = document.activeElement; return f ? `${f.dataset.cat}/${f.dataset.row}/${f.dataset.field}` : null',
    ),
    'inkomst/5/amount',
  );
  await app.typeKeys('77');
  await app.typeKeys(Key.ENTER);
  await waitFor(
    async () => (await inPage(app, (store) => store.getEntry('inkomst', 5, 'jan').amount)) === 77,
    { message: '77 committed' },
  );
});

// The year files in a folder of their own, as a household that shares them
// between two computers sets it up: chosen in the settings, the years copied
// there and saved there from then on, while the settings stay on this
// computer. A folder that is not there is said, never made or written to.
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
  valueOf,
  waitForStatusLine,
  yearDocument,
  yearFile,
} from './ui-page.js';

const amountOf = (file, row) =>
  JSON.parse(fs.readFileSync(file, 'utf8')).months.jan.inkomst[row].amount;
const withIncome = (amount) =>
  yearDocument(YEAR, [['jan', 'inkomst', 0, { desc: 'Lön', amount, date: '' }]]);

test('a chosen year folder gets the years and every later save; the settings stay', async () => {
  const share = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-share-'));
  const { home } = homeWithYears([withIncome(31000), yearDocument(YEAR - 1)]);
  const app = await launchApp({ home, ready: READY_MONTH, env: { [PICK_FOLDER_ANSWER]: share } });
  try {
    const before = app.readData(yearFile());
    await hostEvent(app, 'open-settings');
    await waitFor(
      async () =>
        (await textOf(app, '#settings-year-folder')) === `Appens datamapp (${app.dataDir})`,
      { message: 'the data folder shown while none is named' },
    );
    await app.click('#settings-change-year-folder');
    const told = `Årsfilerna kopierades till ${share}. De gamla filerna finns kvar i ${app.dataDir}.`;
    await waitFor(async () => (await textOf(app, '#settings-year-folder-note')) === told, {
      message: 'the move told under the row',
    });
    await waitFor(async () => (await textOf(app, '#settings-year-folder')) === share, {
      message: 'the new folder shown',
    });
    await waitForStatusLine(app, (line) => line.text === told, 'the move told on the status line');

    assert.deepEqual(fs.readdirSync(share).sort(), [yearFile(YEAR - 1), yearFile(YEAR)].sort());
    assert.equal(fs.readFileSync(path.join(share, yearFile()), 'utf8'), before);
    const settings = JSON.parse(app.readData('settings.json'));
    assert.equal(settings.year_path, share);

    await app.click('#settings-close-btn');
    await enter(app, cell('inkomst', 1, 'amount'), '250');
    await waitFor(() => amountOf(path.join(share, yearFile()), 1) === 250, {
      message: 'the next save in the new folder',
    });
    assert.equal(app.readData(yearFile()), before, 'the old file stays as it was');
    assert.equal(fs.existsSync(path.join(share, 'settings.json')), false);
  } finally {
    await app.quit();
  }
});

test('a year folder that is not there is said, never made, and read once it is back', async () => {
  const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-mnt-'));
  const share = path.join(parent, 'sync');
  const { home } = homeWithYears([], { year_path: share });
  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    const said = await waitForStatusLine(
      app,
      (line) => line.choices.includes('LÄS IN IGEN'),
      'the missing folder said, with a way to read again',
    );
    assert.equal(said.level, 'error');
    assert.equal(
      said.text,
      `Året ${YEAR} kunde inte läsas: årsmappen ${share} finns inte. Inget sparas förrän året lästs in.`,
    );
    assert.equal(fs.existsSync(share), false);
    assert.equal(app.hasData(yearFile()), false, 'nothing saved in the data folder instead');

    fs.mkdirSync(share);
    fs.writeFileSync(path.join(share, yearFile()), JSON.stringify(withIncome(31000)));
    await app.click('#status-action');
    await waitFor(async () => (await valueOf(app, cell('inkomst', 0, 'desc'))) === 'Lön', {
      message: 'the stored year shown',
    });
    assert.equal(amountOf(path.join(share, yearFile()), 0), 31000);
  } finally {
    await app.quit();
  }
});

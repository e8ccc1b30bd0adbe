// What the app does with year files it cannot read: the text is set aside under a
// name no restore picks up before anything is saved for that year, the backup
// copy is kept before a save can mirror over it, and the user's new entries go
// into a fresh year file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { Key, dataDirOf, launchApp, waitFor } from './harness.js';
import {
  READY_MONTH,
  YEAR,
  cell,
  homeWithYears,
  readYear,
  statusLine,
  waitForStatusLine,
  yearDocument,
  yearFile,
} from './ui-page.js';

const cases = [
  ['text that is not JSON', '{"year": 2026, "months": {'],
  ['JSON that is no year document', '[1, 2, 3]'],
  // Valid JSON, but no year: never taken for a year without a file.
  ['null', 'null'],
  ['zero', '0'],
  ['false', 'false'],
  ['an empty object', '{}'],
  ['an object without months', '{"version": 2, "categories": [], "spar": {}}'],
];

// The whole year as the backup folder held it before the damage.
const good = JSON.stringify(
  yearDocument(YEAR, [['jan', 'inkomst', 0, { desc: 'Lön', amount: 31000, date: '' }]]),
);

for (const [name, stored] of cases) {
  test(`a year file holding ${name} survives the next save`, async () => {
    const { home, backupDir } = homeWithYears();
    const backupFolder = path.join(backupDir, 'Slantfors Backup');
    fs.mkdirSync(backupFolder);
    fs.writeFileSync(path.join(backupFolder, yearFile()), good);
    fs.writeFileSync(path.join(dataDirOf(home), yearFile()), stored);
    const kept = () =>
      fs
        .readdirSync(backupFolder)
        .filter((name) => name.startsWith(`${yearFile()}.kept-`))
        .map((name) => fs.readFileSync(path.join(backupFolder, name), 'utf8'));
    const app = await launchApp({ home, ready: READY_MONTH });
    try {
      // Said at once, and the backup copy is kept before anything is saved.
      await waitForStatusLine(app, (line) => line.level === 'error', 'the damage said');
      assert.match((await statusLine(app)).text, new RegExp(`Årsfilen för ${YEAR} kunde inte`));
      assert.equal(fs.readFileSync(path.join(backupFolder, yearFile()), 'utf8'), good);
      assert.deepEqual(kept(), [good]);

      await app.click(cell('inkomst', 0, 'amount'));
      await app.typeKeys('1234');
      await app.press(Key.ENTER);

      const aside = await waitFor(
        () => fs.readdirSync(app.dataDir).find((name) => name.includes('.unreadable-')),
        { message: 'the damaged text to be set aside' },
      );
      assert.match(
        aside,
        new RegExp(`^${yearFile().replace('.', '\\.')}\\.unreadable-\\d{8}T\\d{6}Z`),
      );
      assert.equal(fs.readFileSync(app.dataPath(aside), 'utf8'), stored);
      await waitFor(
        () => app.hasData(yearFile()) && readYear(app).months.jan.inkomst[0].amount === 1234,
        {
          message: 'the new entry to be saved',
        },
      );
      assert.match(app.output(), /Kunde inte ladda data:.*unreadable/);
      // The save mirrored the new year into the backup folder; the good one is kept.
      assert.deepEqual(kept(), [good]);
    } finally {
      await app.quit();
    }
  });
}

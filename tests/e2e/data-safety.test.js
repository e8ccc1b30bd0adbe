// What the app does with year files it cannot read: the text is set aside under a
// name no restore picks up before anything is saved for that year, and the user's
// new entries go into a fresh year file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { Key, dataDirOf, launchApp, waitFor } from './harness.js';
import { READY_MONTH, cell, homeWithYears, readYear, yearFile } from './ui-page.js';

const cases = [
  ['text that is not JSON', '{"year": 2026, "months": {'],
  ['JSON that is no year document', '[1, 2, 3]'],
];

for (const [name, stored] of cases) {
  test(`a year file holding ${name} survives the next save`, async () => {
    const { home } = homeWithYears();
    fs.writeFileSync(path.join(dataDirOf(home), yearFile()), stored);
    const app = await launchApp({ home, ready: READY_MONTH });
    try {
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
    } finally {
      await app.quit();
    }
  });
}

// Closing the window right after an edit: what was typed is on disk, both a
// value already entered and one still being typed in its cell.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launchApp } from './harness.js';
import { READY_MONTH, cell, enter, homeWithYears, readYear, yearFile } from './ui-page.js';

test('closing the window right after an edit keeps the edit', async () => {
  const { home, backupDir } = homeWithYears();
  const app = await launchApp({ home, ready: READY_MONTH });
  try {
    await enter(app, cell('inkomst', 0, 'amount'), '4711');
    // Still in the cell, not yet committed, when the window closes.
    await app.click(cell('mat_tobak', 1, 'desc'));
    await app.typeKeys('sista köpet');
    // The text in the cell is not committed, so only the close can write it;
    // a save of the amount may land first, whatever the typing's pace.
    const before = app.hasData(yearFile()) ? readYear(app) : null;
    assert.notEqual(before?.months.jan.mat_tobak[1]?.desc, 'sista köpet', 'not written before');
  } finally {
    await app.quit();
  }
  const data = readYear(app);
  assert.equal(data.months.jan.inkomst[0].amount, 4711);
  assert.equal(data.months.jan.mat_tobak[1].desc, 'sista köpet');
  assert.equal(
    fs.readFileSync(path.join(backupDir, 'Slantfors Backup', yearFile()), 'utf8'),
    app.readData(yearFile()),
  );
});

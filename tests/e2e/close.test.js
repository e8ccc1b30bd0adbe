// Closing the window right after an edit: what was typed is on disk, both a
// value already entered and one still being typed in its cell.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Key, launchApp, makeHomeWith } from './harness.js';

const YEAR = new Date().getFullYear();
const YEAR_FILE = `slantfors-${YEAR}.json`;
const cell = (cat, row, field) =>
  `#content input[data-cat="${cat}"][data-row="${row}"][data-field="${field}"][data-month="jan"]`;

test('closing the window right after an edit keeps the edit', async () => {
  const backup = fs.mkdtempSync(path.join(os.tmpdir(), 'slantfors-close-'));
  const app = await launchApp({
    home: makeHomeWith({
      'settings.json': JSON.stringify({ backup_path: backup, theme: 'light' }),
    }),
    ready: "return !!document.querySelector('.month-grid')",
  });
  try {
    await app.click(cell('inkomst', 0, 'amount'));
    await app.typeKeys('4711');
    await app.press(Key.ENTER);
    // Still in the cell, not yet committed, when the window closes.
    await app.click(cell('mat_tobak', 1, 'desc'));
    await app.typeKeys('sista köpet');
    assert.equal(app.hasData(YEAR_FILE), false, 'nothing saved before the close');
  } finally {
    await app.quit();
  }
  const data = JSON.parse(app.readData(YEAR_FILE));
  assert.equal(data.months.jan.inkomst[0].amount, 4711);
  assert.equal(data.months.jan.mat_tobak[1].desc, 'sista köpet');
  assert.equal(
    fs.readFileSync(path.join(backup, 'Slantfors Backup', YEAR_FILE), 'utf8'),
    app.readData(YEAR_FILE),
  );
});

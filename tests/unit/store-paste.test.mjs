// Spreadsheet lines pasted downwards from one cell: the column grows as far
// as the lines reach, one undo step takes it all back, and what cannot be
// taken is counted for the user.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { store } from './ui-modules.mjs';
import { useFakeEnvironment, openYear, documentText, arrangeCell } from './store-setup.mjs';

useFakeEnvironment();

const lines = (count, make) => Array.from({ length: count }, (_, i) => make(i));

describe('pasteLines', () => {
  test('lines past the last row grow the column instead of being dropped', async () => {
    await openYear(2026);
    const before = documentText();
    const result = store.pasteLines(
      { catId: 'mat_tobak', row: 20, month: 'mar' },
      'desc',
      lines(30, (i) => `Köp ${i}\t${i + 1},50`),
    );
    assert.deepEqual(result, { pasted: 30, leftOut: 0, refused: 0 });
    const column = store.getData().months.mar.mat_tobak;
    assert.equal(column.length, 50);
    assert.deepEqual(column[49], { desc: 'Köp 29', amount: 30.5, date: '' });
    assert.deepEqual(column[20], { desc: 'Köp 0', amount: 1.5, date: '' });
    assert.equal(store.getData().months.apr.mat_tobak.length, 25, 'other months untouched');
    store.undo();
    assert.equal(documentText(), before, 'one undo step');
  });

  test('beyond the limit the rest is left out and counted', async () => {
    await openYear(2026);
    const result = store.pasteLines(
      { catId: 'spar_uttag', row: 0 },
      'amount',
      lines(store.PASTE_LINE_LIMIT + 234, () => '1'),
    );
    assert.deepEqual(result, { pasted: store.PASTE_LINE_LIMIT, leftOut: 234, refused: 0 });
    assert.equal(store.getData().spar.uttag.length, store.PASTE_LINE_LIMIT);
  });

  test('amounts out of range leave their rows alone; the rest is written', async () => {
    await openYear(2026);
    arrangeCell('inkomst', 1, 'jan', { amount: 500 });
    const result = store.pasteLines({ catId: 'inkomst', row: 0, month: 'jan' }, 'amount', [
      '−5',
      '1e308',
      '12,345.67',
    ]);
    assert.deepEqual(result, { pasted: 3, leftOut: 0, refused: 1 });
    const amounts = store
      .getData()
      .months.jan.inkomst.slice(0, 3)
      .map((e) => e.amount);
    assert.deepEqual(amounts, [-5, 500, 12345.67]);
  });

  test('a paste into a column that does not exist changes nothing', async () => {
    await openYear(2026);
    const before = documentText();
    for (const target of [
      { catId: 'ingen', row: 0, month: 'jan' },
      { catId: 'spar_ingen', row: 0 },
      { catId: 'inkomst', row: -1, month: 'jan' },
    ]) {
      assert.deepEqual(store.pasteLines(target, 'amount', ['1', '2']), {
        pasted: 0,
        leftOut: 0,
        refused: 0,
      });
    }
    assert.equal(documentText(), before);
    assert.equal(store.undo(), false, 'no undo step taken');
  });
});

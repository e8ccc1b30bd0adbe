// The text a copy writes and a paste reads.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { clipboardLines } from './ui-modules.mjs';

const { copyLine, readPastedLine, splitPastedText } = clipboardLines;

const entry = (desc, amount, date) => ({ desc, amount, date });

describe('copy and paste texts', () => {
  const copies = [
    [entry('Hyra', 5000, '2026-01-01'), 'Hyra\t5000'],
    [entry('', 0, ''), '\t'],
    [entry('El', 90.48, ''), 'El\t90.48'],
    [entry('Återbetalning', -200, ''), 'Återbetalning\t-200'],
    [entry(undefined, null, ''), '\t'],
    [null, ''], // a selected row that does not exist
  ];
  for (const [copied, line] of copies) {
    test(`copy of ${JSON.stringify(copied)}`, () => assert.equal(copyLine(copied), line));
  }

  const splits = [
    ['a\nb', ['a', 'b']],
    ['a\r\nb\r\n', ['a', 'b']],
    ['a\n\n\nb\n', ['a', 'b']],
    ['  \nb', ['  ', 'b']], // a line of blanks is not empty
    ['', []],
  ];
  for (const [text, lines] of splits) {
    test(`lines of ${JSON.stringify(text)}`, () => assert.deepEqual(splitPastedText(text), lines));
  }

  // [focused field, line, what the row takes]
  const lines = [
    ['desc', 'Hyra\t5000', { desc: 'Hyra', amount: 5000 }],
    ['desc', 'Hyra', { desc: 'Hyra' }],
    ['desc', 'Hyra\t', { desc: 'Hyra' }],
    ['desc', '\t', { desc: '' }],
    ['desc', 'El\t90,48\tmer', { desc: 'El', amount: 90.48 }],
    ['desc', 'Stort\t1e13', { desc: 'Stort', refused: true }],
    ['amount', '12 345,5\tHyra', { amount: 12345.5 }],
    ['amount', 'text', { amount: 0 }],
    ['amount', '−1e13', { refused: true }],
    ['date', '2026-01-01\tx', {}],
  ];
  for (const [field, line, taken] of lines) {
    test(`${field} takes ${JSON.stringify(line)}`, () => {
      assert.deepEqual(readPastedLine(field, line), taken);
    });
  }
});

// The rows a column shows and the savings cells' names.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { yearFormat } from './ui-modules.mjs';

const { MIN_VISIBLE_ROWS, calcVisibleRows, isSparId, sparColumnOf } = yearFormat;

const entry = (desc, amount, date) => ({ desc, amount, date });
const filled = (rows) => Array.from({ length: rows }, () => entry('', 0, ''));

describe('calcVisibleRows', () => {
  const withData = (length, index, values) => {
    const rows = filled(length);
    rows[index] = values;
    return rows;
  };
  // [what, entries, rows shown]
  const cases = [
    ['no list', undefined, MIN_VISIBLE_ROWS],
    ['an empty column', filled(25), 25],
    ['the 24th row filled', withData(25, 23, entry('x', 0, '')), 25],
    ['the 25th row filled', withData(25, 24, entry('', 5, '')), 26],
    ['row 30 filled', withData(40, 30, entry('x', 0, '')), 32],
    ['a date alone', withData(40, 30, entry('', 0, '2026-01-01')), 25],
    ['a null amount', withData(40, 30, entry('', null, '')), 25],
  ];
  for (const [what, entries, expected] of cases) {
    test(`${what}: ${expected}`, () => assert.equal(calcVisibleRows(entries), expected));
  }
});

describe('savings ids', () => {
  const cases = [
    ['spar_uttag', true, 'uttag'],
    ['spar_', true, ''],
    ['spar', false, null], // the default category "Spar" is a month category
    ['inkomst', false, null],
    [undefined, false, null],
  ];
  for (const [catId, isSpar, column] of cases) {
    test(`${String(catId)}`, () => {
      assert.equal(isSparId(catId), isSpar);
      assert.equal(sparColumnOf(catId), column);
    });
  }
});

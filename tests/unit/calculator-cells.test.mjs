// The pure helpers behind the sheets' cells: dates, the ISO week, where a key
// moves the caret, how many rows a column shows, the automatic date, and the
// text a copy writes and a paste reads.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { calculator } from './ui-modules.mjs';

const {
  MIN_VISIBLE_ROWS,
  calcVisibleRows,
  copyLine,
  dateForAmount,
  formatDateShort,
  getWeekNumber,
  isSparId,
  keyTarget,
  readPastedLine,
  sparColumnOf,
  splitPastedText,
  todayStr,
} = calculator;

const entry = (desc, amount, date) => ({ desc, amount, date });
const filled = (rows) => Array.from({ length: rows }, () => entry('', 0, ''));

describe('formatDateShort', () => {
  const cases = [
    ['2026-04-04', '4/4'],
    ['2026-12-09', '9/12'],
    ['2026-10-31', '31/10'],
    ['', ''],
    [undefined, ''],
    [null, ''],
    ['2026-04', '2026-04'], // not three parts: shown as stored
    ['fredag', 'fredag'],
    ['2026-xx-07', '7/xx'], // a part that is no number stays as it is
  ];
  for (const [stored, shown] of cases) {
    test(`${JSON.stringify(stored)} shows as ${JSON.stringify(shown)}`, () => {
      assert.equal(formatDateShort(stored), shown);
    });
  }
});

describe('todayStr', () => {
  const cases = [
    [new Date(2026, 2, 5, 23, 59), '2026-03-05'],
    [new Date(2027, 11, 31, 0, 0), '2027-12-31'],
    [new Date(987, 0, 9, 12, 0), '0987-01-09'],
  ];
  for (const [now, expected] of cases) {
    test(`${now.toString()} is ${expected}`, () => assert.equal(todayStr(now), expected));
  }
});

describe('getWeekNumber', () => {
  // [year, month, day, ISO week]; each read at 23:30 local time, so that a
  // day counted in UTC would spill into the next one east of Greenwich.
  const cases = [
    [2026, 4, 4, 14], // Saturday
    [2026, 1, 1, 1], // Thursday
    [2027, 1, 1, 53], // Friday: still the last week of 2026
    [2025, 12, 29, 1], // Monday: already the first week of 2026
    [2021, 1, 3, 53], // Sunday
    [2021, 1, 4, 1], // the Monday after
    [2024, 12, 31, 1], // Tuesday
    [2020, 12, 31, 53], // Thursday of a 53-week year
    [2026, 3, 29, 13], // Sunday of the spring clock change
    [2026, 10, 25, 43], // Sunday of the autumn clock change
    [2023, 1, 1, 52], // Sunday
    [2026, 6, 15, 25],
  ];
  // Node reads TZ again whenever it is set, so the same cases run on both
  // sides of Greenwich and across a date line.
  const zones = ['UTC', 'Europe/Stockholm', 'America/Los_Angeles', 'Pacific/Auckland'];
  for (const zone of zones) {
    test(`weeks of the local calendar day in ${zone}`, () => {
      const saved = process.env.TZ;
      process.env.TZ = zone;
      try {
        const weeks = cases.map(([y, m, d]) => getWeekNumber(new Date(y, m - 1, d, 23, 30)));
        assert.deepEqual(
          weeks,
          cases.map((row) => row[3]),
        );
      } finally {
        if (saved === undefined) delete process.env.TZ;
        else process.env.TZ = saved;
      }
    });
  }
});

describe('keyTarget', () => {
  const place = (field, col, row = 5, lastCol = 3) => ({ field, col, row, lastCol });
  const key = (name, extra = {}) => ({ key: name, code: name, shiftKey: false, ...extra });
  const shiftTab = { key: 'Tab', code: 'Tab', shiftKey: true };
  // GTK's Shift+Tab arrives as a key WebKitGTK cannot name.
  const gtkShiftTab = { key: 'Unidentified', code: 'Tab', shiftKey: true };
  // [from, key, target]; null stays in the cell, undefined is left to the platform.
  const cases = [
    [place('date', 1), key('ArrowUp'), { field: 'date', col: 1, row: 4 }],
    [place('amount', 2, 0), key('ArrowUp'), { field: 'amount', col: 2, row: -1 }],
    [place('desc', 0), key('ArrowDown'), { field: 'desc', col: 0, row: 6 }],
    [place('amount', 1), key('ArrowLeft'), { field: 'desc', col: 1, row: 5 }],
    [place('desc', 1), key('ArrowLeft'), { field: 'date', col: 1, row: 5 }],
    [place('date', 1), key('ArrowLeft'), { field: 'amount', col: 0, row: 5 }],
    [place('date', 0), key('ArrowLeft'), null],
    [place('date', 3), key('ArrowRight'), { field: 'desc', col: 3, row: 5 }],
    [place('desc', 3), key('ArrowRight'), { field: 'amount', col: 3, row: 5 }],
    [place('amount', 2), key('ArrowRight'), { field: 'date', col: 3, row: 5 }],
    [place('amount', 3), key('ArrowRight'), null],
    [place('amount', 0), key('Tab'), { field: 'amount', col: 1, row: 5 }],
    [place('amount', 3), key('Tab'), undefined],
    [place('amount', 2), shiftTab, { field: 'amount', col: 1, row: 5 }],
    [place('amount', 2), gtkShiftTab, { field: 'amount', col: 1, row: 5 }],
    [place('amount', 0), shiftTab, undefined],
    [place('desc', 1), key('Tab'), undefined],
    [place('date', 1), shiftTab, undefined],
    [place('amount', 1), key('Enter'), undefined],
    [place('desc', 1), key('a'), undefined],
    [place('desc', 1), { key: 'Unidentified', code: 'KeyQ', shiftKey: false }, undefined],
  ];
  for (const [from, pressed, expected] of cases) {
    const shift = pressed.shiftKey ? 'Shift+' : '';
    test(`${shift}${pressed.key} from ${from.field} ${from.col},${from.row}`, () => {
      assert.deepEqual(keyTarget(from, pressed), expected);
    });
  }
});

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

describe('dateForAmount', () => {
  const TODAY = '2026-05-17';
  // [what, entry, new amount, keeps a date with a description, date after or null]
  const cases = [
    ['an amount dates a row without date', entry('', 0, ''), 50, false, TODAY],
    ['a missing date counts as none', { desc: 'x', amount: 0 }, 50, false, TODAY],
    ['a row with a date keeps it', entry('', 10, '2026-01-02'), 50, false, null],
    ['no amount takes the date', entry('Hyra', 10, '2026-01-02'), 0, false, ''],
    ['no amount on an undated row', entry('', 0, ''), 0, false, null],
    ['a savings row with a description', entry('Konto', 10, '2026-01-02'), 0, true, null],
    ['a savings row without one', entry('', 10, '2026-01-02'), 0, true, ''],
    ['a savings row is dated alike', entry('Konto', 0, ''), -5, true, TODAY],
  ];
  for (const [what, before, amount, keeps, expected] of cases) {
    test(what, () => assert.equal(dateForAmount(before, amount, TODAY, keeps), expected));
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

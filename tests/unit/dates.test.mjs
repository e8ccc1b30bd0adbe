// Dates as the sheets show them, the ISO week, and the date a row takes
// with its amount.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { dates } from './ui-modules.mjs';

const { dateForAmount, formatDateShort, getWeekNumber, todayStr } = dates;

const entry = (desc, amount, date) => ({ desc, amount, date });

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

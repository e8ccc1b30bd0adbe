// The date chooser draws the weeks a month's days fill, from Monday: no row
// of the next month's days alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';

await import('./ui-modules.mjs');
const { weeksOfMonth } = await import('../../ui/js/date-picker.js');

test('four to six rows, as the month falls', () => {
  const cases = [
    { month: 'February 2027: Monday the 1st, 28 days', year: 2027, index: 1, weeks: 4 },
    { month: 'January 2026: Thursday the 1st', year: 2026, index: 0, weeks: 5 },
    {
      month: 'December 2026: Tuesday the 1st, ends on a Thursday',
      year: 2026,
      index: 11,
      weeks: 5,
    },
    { month: 'February 2026: Sunday the 1st', year: 2026, index: 1, weeks: 5 },
    { month: 'August 2026: Saturday the 1st, 31 days', year: 2026, index: 7, weeks: 6 },
    { month: 'February 2032: leap year, Sunday the 1st', year: 2032, index: 1, weeks: 5 },
    { month: 'May 2027: Saturday the 1st, 31 days', year: 2027, index: 4, weeks: 6 },
  ];
  for (const { month, year, index, weeks } of cases) {
    assert.equal(weeksOfMonth(year, index), weeks, month);
  }
});

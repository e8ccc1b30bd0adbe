// Where the printout breaks a sheet's rows into pages: full pages first, a
// last page with room for the totals, never a last page of totals alone.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import './ui-modules.mjs';

const { pageBreaks, ROWS_PER_PAGE, ROWS_ON_LAST_PAGE } = await import('../../ui/js/printout.js');

describe('pageBreaks', () => {
  const full = ROWS_PER_PAGE;
  const last = ROWS_ON_LAST_PAGE;
  const cases = [
    [0, [[0, 0]]], // an empty sheet still prints its headings and totals
    [1, [[0, 1]]],
    [last, [[0, last]]],
    // One row more than the last page holds: one row goes over, with the totals.
    [
      last + 1,
      [
        [0, last],
        [last, last + 1],
      ],
    ],
    [
      full + 1,
      [
        [0, full],
        [full, full + 1],
      ],
    ],
    [
      60,
      [
        [0, full],
        [full, 60],
      ],
    ], // a month of 60 rows in one column: two pages
    [
      full + last,
      [
        [0, full],
        [full, full + last],
      ],
    ],
    [
      // Too many for the last page: it takes what it holds, one row goes over.
      full + last + 1,
      [
        [0, full],
        [full, full + last],
        [full + last, full + last + 1],
      ],
    ],
  ];
  for (const [rows, pages] of cases) {
    test(`${rows} rows → ${JSON.stringify(pages)}`, () => {
      assert.deepEqual(pageBreaks(rows), pages);
    });
  }

  test('no page holds more than a page can, and every row prints once', () => {
    for (let rows = 0; rows <= 200; rows += 1) {
      const pages = pageBreaks(rows);
      const lastPage = pages.at(-1);
      assert.ok(lastPage[1] - lastPage[0] <= last, `${rows}: last page`);
      for (const [from, to] of pages.slice(0, -1)) assert.ok(to - from <= full && to > from);
      assert.deepEqual(
        pages.flatMap(([from, to]) => Array.from({ length: to - from }, (_, i) => from + i)),
        Array.from({ length: rows }, (_, i) => i),
      );
    }
  });
});

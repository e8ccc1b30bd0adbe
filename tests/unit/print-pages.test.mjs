// Where the printout breaks a sheet's rows into pages: each page filled with
// rows while they fit, a last page with room for the totals, never a last
// page of totals alone while a row can keep them company.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import './ui-modules.mjs';

const { pageBreaks } = await import('../../ui/js/print-pages.js');

// Rows of one line each: a page holds 32 of them, 29 with the totals below.
const FULL = 32;
const LAST = 29;
const ROOM = FULL * 4.5;
const CLOSING = (FULL - LAST) * 4.5;
const lines = (count) => Array(count).fill(4.5);

describe('pageBreaks of rows of one height', () => {
  const cases = [
    [0, [[0, 0]]], // an empty sheet still prints its headings and totals
    [1, [[0, 1]]],
    [LAST, [[0, LAST]]],
    // One row more than the last page holds: one row goes over, with the totals.
    [
      LAST + 1,
      [
        [0, LAST],
        [LAST, LAST + 1],
      ],
    ],
    [
      FULL + 1,
      [
        [0, FULL],
        [FULL, FULL + 1],
      ],
    ],
    // A month of 60 rows in one column: two pages.
    [
      60,
      [
        [0, FULL],
        [FULL, 60],
      ],
    ],
    [
      FULL + LAST,
      [
        [0, FULL],
        [FULL, FULL + LAST],
      ],
    ],
    // Too many for the last page: it takes what it holds, one row goes over.
    [
      FULL + LAST + 1,
      [
        [0, FULL],
        [FULL, FULL + LAST],
        [FULL + LAST, FULL + LAST + 1],
      ],
    ],
  ];
  for (const [rows, pages] of cases) {
    test(`${rows} rows → ${JSON.stringify(pages)}`, () => {
      assert.deepEqual(pageBreaks(lines(rows), ROOM, CLOSING), pages);
    });
  }
});

describe('pageBreaks of wrapped rows', () => {
  const cases = [
    // A row of three lines where a single line was left: the page ends there.
    [
      'a tall row goes to the next page',
      [...lines(31), 13.5, 4.5],
      [
        [0, 31],
        [31, 33],
      ],
    ],
    // Once it fits, the rows after it fill the rest of its page.
    ['tall rows take the room of several', [13.5, 13.5, ...lines(23)], [[0, 25]]],
    [
      'one row more than fits with the totals',
      [13.5, 13.5, ...lines(24)],
      [
        [0, 25],
        [25, 26],
      ],
    ],
    // Taller than a page: it still prints, alone on its page, never lost.
    [
      'a row taller than a page',
      [4.5, ROOM + 10, 4.5],
      [
        [0, 1],
        [1, 2],
        [2, 3],
      ],
    ],
    [
      'a last row too tall to share with the totals',
      [ROOM - 1],
      [
        [0, 1],
        [1, 1],
      ],
    ],
  ];
  for (const [name, heights, pages] of cases) {
    test(name, () => {
      assert.deepEqual(pageBreaks(heights, ROOM, CLOSING), pages);
    });
  }
});

test('every row prints once, pages are full, the totals fit the last page', () => {
  // Row heights of one to four lines, in a fixed but irregular order.
  let seed = 7;
  const nextHeight = () => {
    seed = (seed * 48271) % 2147483647;
    return 4.5 * (1 + (seed % 4));
  };
  for (let rows = 0; rows <= 150; rows += 1) {
    const heights = Array.from({ length: rows }, nextHeight);
    const pages = pageBreaks(heights, ROOM, CLOSING);
    const height = (from, to) => heights.slice(from, to).reduce((sum, h) => sum + h, 0);
    const [lastFrom, lastTo] = pages.at(-1);
    assert.ok(height(lastFrom, lastTo) + CLOSING <= ROOM, `${rows}: the last page`);
    for (const [index, [from, to]] of pages.slice(0, -1).entries()) {
      assert.ok(to > from && height(from, to) <= ROOM, `${rows}: page ${index + 1} holds`);
      // Full: the next row did not fit, or it is the last row, kept for the totals.
      const keptForTotals = index === pages.length - 2 && to === rows - 1;
      assert.ok(keptForTotals || height(from, to + 1) > ROOM, `${rows}: page ${index + 1} full`);
    }
    assert.deepEqual(
      pages.flatMap(([from, to]) => Array.from({ length: to - from }, (_, i) => from + i)),
      Array.from({ length: rows }, (_, i) => i),
    );
  }
});

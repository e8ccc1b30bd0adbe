// The charts' axes, their words and numbers, and how they fill the printed
// pages: pure parts, each checked on a table of cases.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import './ui-modules.mjs';

const { amountAxis, scale } = await import('../../ui/js/chart-scale.js');
const { changeKr, comparedMonths, comparisonNote, kr, percentText, readouts } =
  await import('../../ui/js/chart-text.js');
const { packChartPages } = await import('../../ui/js/printed-charts.js');

const NBSP = '\u00a0';
const MINUS = '\u2212';

describe('amountAxis', () => {
  // [low, high, ticks]
  const cases = [
    [0, 37000, [0, 10000, 20000, 30000, 40000]],
    [0, 1, [0, 0.25, 0.5, 0.75, 1]],
    [0, 0.3, [0, 0.1, 0.2, 0.3]],
    [-13770.3, 31250.5, [-20000, 0, 20000, 40000]],
    [-500, -100, [-600, -400, -200, 0]],
    [1200, 9000, [0, 2500, 5000, 7500, 10000]],
  ];
  for (const [low, high, ticks] of cases) {
    test(`${low} … ${high}`, () => {
      const axis = amountAxis(low, high);
      assert.deepEqual(axis.ticks, ticks);
      assert.equal(axis.min, ticks[0]);
      assert.equal(axis.max, ticks.at(-1));
      assert.ok(axis.min <= Math.min(0, low) && axis.max >= Math.max(0, high));
    });
  }

  test('an axis over nothing but zero keeps a length, and its one tick', () => {
    assert.deepEqual(amountAxis(0, 0), { min: 0, max: 1, ticks: [0] });
  });

  test('an amount’s place between two ends, either way up', () => {
    const axis = amountAxis(-100, 300);
    const y = scale(axis, 200, 0);
    assert.deepEqual([y(axis.min), y(axis.max), y(0)], [200, 0, 150]);
  });
});

describe('chart texts', () => {
  const cases = [
    [kr(1234.5), `1${NBSP}234,5${NBSP}kr`],
    [kr(-99.95), `${MINUS}99,95${NBSP}kr`],
    [percentText(23.45), `23,5${NBSP}%`],
    [percentText(100), `100${NBSP}%`],
    [percentText(-4.04), `${MINUS}4${NBSP}%`],
    [percentText(-0.01), `0${NBSP}%`],
    [changeKr(1200), `+1${NBSP}200${NBSP}kr`],
    [changeKr(-1200), `${MINUS}1${NBSP}200${NBSP}kr`],
    [changeKr(0), `0${NBSP}kr`],
  ];
  for (const [actual, expected] of cases) {
    test(expected, () => assert.equal(actual, expected));
  }

  test('the comparison says plainly when a category is of one year only', () => {
    const note = (figures) => comparisonNote(figures, 2026, 2025);
    assert.equal(
      note({ difference: 500, percent: 10, onlyIn: null }),
      `+500${NBSP}kr (+10${NBSP}%)`,
    );
    assert.equal(
      note({ difference: -250, percent: -12.5, onlyIn: null }),
      `${MINUS}250${NBSP}kr (${MINUS}12,5${NBSP}%)`,
    );
    assert.equal(note({ difference: 800, percent: null, onlyIn: null }), `+800${NBSP}kr`);
    assert.equal(note({ difference: 800, percent: null, onlyIn: 'now' }), 'finns bara 2026');
    assert.equal(note({ difference: -90, percent: null, onlyIn: 'before' }), 'fanns bara 2025');
  });

  test('the months compared', () => {
    const names = ['Januari', 'Februari', 'Mars', 'April'];
    assert.deepEqual(
      [0, 1, 3, 4].map((count) => comparedMonths(count, names)),
      ['inga månader ännu', 'januari', 'januari–mars', 'hela året'],
    );
  });

  test('a month to come reads as empty, not as zero', () => {
    assert.equal(
      readouts.month({ name: 'Maj', shown: false, totalIn: null }),
      'Maj: inga siffror ännu',
    );
    assert.equal(
      readouts.month({ name: 'Mars', shown: true, totalIn: 100, totalUt: 250, kvar: -150 }),
      `Mars: IN 100${NBSP}kr · UT 250${NBSP}kr · KVAR ${MINUS}150${NBSP}kr`,
    );
  });
});

describe('packChartPages', () => {
  // [heights in mm, pages of indices]
  const cases = [
    [[], []],
    [[80, 70], [[0, 1]]],
    [
      [80, 80],
      [[0], [1]],
    ],
    [
      [76, 60, 90, 64],
      [
        [0, 1],
        [2, 3],
      ],
    ],
    // Taller than a page: on one of its own, drawn smaller, never split.
    [
      [40, 300, 40],
      [[0], [1], [2]],
    ],
  ];
  for (const [heights, pages] of cases) {
    test(`${JSON.stringify(heights)} → ${JSON.stringify(pages)}`, () => {
      assert.deepEqual(packChartPages(heights, 159), pages);
    });
  }
});

// Totals of a column, a month, the year and the savings sheet.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { amounts, sums, yearFormat } from './ui-modules.mjs';

const { formatKr } = amounts;
const { calcCategoryTotal, calcMonthSummary, calcYearSummary, calcSparSummary } = sums;
const { createDefaultData, MONTHS } = yearFormat;

const MINUS = '\u2212';

function entries(...amounts) {
  return amounts.map((amount) => ({ desc: '', amount, date: '' }));
}

describe('sums', () => {
  test('calcCategoryTotal adds real amounts only, unrounded, in order', () => {
    const rows = [
      ...entries(0.1, 0.2, 0, null, NaN),
      { desc: 'no amount' },
      { desc: 'text', amount: '12' },
      null,
    ];
    assert.equal(calcCategoryTotal(rows), 0.30000000000000004);
    assert.equal(calcCategoryTotal([]), 0);
    assert.equal(calcCategoryTotal(undefined), 0);
    assert.equal(calcCategoryTotal(entries(-5, 2.5)), -2.5);
  });

  test('calcMonthSummary: income against every other type; tiny negative remainder shows −0', () => {
    const categories = [
      { id: 'inkomst', name: 'Inkomst', type: 'income' },
      { id: 'spar', name: 'Spar', type: 'expense' },
      { id: 'odd', name: 'Odd', type: 'Income' }, // not exactly "income": counts as out
      { id: 'empty', name: 'Empty', type: 'expense' },
    ];
    const month = {
      inkomst: entries(100.3),
      spar: entries(50.1),
      odd: entries(50.2),
      stray: entries(1000), // not a listed category: counts nowhere
    };
    const summary = calcMonthSummary(month, categories);
    assert.deepEqual(summary.catTotals, { inkomst: 100.3, spar: 50.1, odd: 50.2, empty: 0 });
    assert.equal(summary.totalIn, 100.3);
    assert.equal(summary.totalUt, 50.1 + 50.2);
    assert.ok(summary.kvar < 0 && summary.kvar > -1e-13, String(summary.kvar));
    assert.equal(formatKr(summary.kvar), `${MINUS}0`);
  });

  test('calcYearSummary: twelve rows in month order and the year totals', () => {
    const data = createDefaultData(2026);
    MONTHS.forEach((month, i) => {
      data.months[month].inkomst[0].amount = 1000 + i;
      data.months[month].mat_tobak[3].amount = 10;
    });
    data.months.dec.spar[0].amount = 500;
    data.spar.uttag[0].amount = 99999; // the savings sheet counts in no month
    const summary = calcYearSummary(data);
    assert.deepEqual(
      summary.rows.map((row) => row.month),
      [...MONTHS],
    );
    assert.deepEqual(Object.keys(summary.rows[0]), [
      'month',
      'catTotals',
      'totalIn',
      'totalUt',
      'kvar',
    ]);
    assert.equal(summary.rows[11].totalUt, 510);
    assert.equal(summary.yearTotals.inkomst, 12 * 1000 + 66);
    assert.equal(summary.yearTotals.mat_tobak, 120);
    assert.equal(summary.yearTotals.spar, 500);
    assert.equal(summary.yearTotals.sma_inkop, 0);
    assert.equal(summary.yearIn, 12066);
    assert.equal(summary.yearUt, 620);
    assert.equal(summary.yearKvar, 12066 - 620);
  });

  test('calcSparSummary', () => {
    const zero = {
      totalStaende: 0,
      totalExtraIn: 0,
      totalInsattning: 0,
      totalUttag: 0,
      totalIn: 0,
      totalUt: 0,
      kvar: 0,
    };
    assert.deepEqual(
      calcSparSummary({ staende: [], extra_in: [], insattning: [], uttag: [] }),
      zero,
    );
    assert.deepEqual(calcSparSummary({}), zero);
    assert.deepEqual(calcSparSummary({ uttag: entries(300) }), {
      ...zero,
      totalUttag: 300,
      totalUt: 300,
      kvar: -300,
    });
    const full = calcSparSummary({
      staende: entries(1000, 1000),
      extra_in: entries(250),
      insattning: entries(0.5),
      uttag: entries(100, 50),
    });
    assert.deepEqual(full, {
      totalStaende: 2000,
      totalExtraIn: 250,
      totalInsattning: 0.5,
      totalUttag: 150,
      totalIn: 2250.5,
      totalUt: 150,
      kvar: 2100.5,
    });
  });
});

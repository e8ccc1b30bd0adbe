// Amounts a year file holds that no sum can count: too large for a double
// (1e400), large enough to overflow a sum (1e308), or beyond the bound typed
// amounts keep (5e12). They count as nothing, show as "?", are named on the
// status line, and are written back as the file held them.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { amounts, statusHub, store, sums, yearFormat, yearText } from './ui-modules.mjs';
import { env, openYear, useFakeEnvironment } from './store-setup.mjs';
import { yearFile } from './fake-host.mjs';

const { buildExportModel } = await import('../../ui/js/export-model.js');
const { AMOUNT_LIMIT, amountOf, isUncountedAmount } = amounts;
const { calcCategoryTotal, calcSparSummary, calcYearSummary, uncountedCells } = sums;
const { createDefaultData, entryHasData } = yearFormat;
const { readYearText, writeYearText } = yearText;

const KEPT = '\u0000';

describe('amounts that are counted and amounts that are not', () => {
  // [stored amount, counted as, uncounted]
  const cases = [
    [125.5, 125.5, false],
    [0, 0, false],
    [AMOUNT_LIMIT, AMOUNT_LIMIT, false], // the bound typing keeps is still counted
    [-AMOUNT_LIMIT, -AMOUNT_LIMIT, false],
    [5e12, 0, true],
    [-5e12, 0, true],
    [1e308, 0, true],
    [-1.7976931348623157e308, 0, true],
    [Infinity, 0, true],
    [-Infinity, 0, true],
    [`${KEPT}1e400`, 0, true], // how reading keeps a number a double cannot hold
    [`${KEPT}-1e400`, 0, true],
    [`${KEPT}${KEPT}1e400`, 0, false], // a stored text that only looks like one
    [`${KEPT}abc`, 0, false],
    ['1e400', 0, false], // stored as text: no amount at all, as before
    [null, 0, false],
    [undefined, 0, false],
  ];
  for (const [amount, counted, uncounted] of cases) {
    test(`${JSON.stringify(amount) ?? 'undefined'}`, () => {
      assert.equal(amountOf({ amount }), counted);
      assert.equal(isUncountedAmount(amount), uncounted);
      // A row with only an uncounted amount still holds data: it is shown.
      assert.equal(entryHasData({ desc: '', amount, date: '' }), counted !== 0 || uncounted);
    });
  }
});

describe('sums with uncounted amounts stay finite', () => {
  const column = (...amounts) => amounts.map((amount) => ({ desc: '', amount, date: '' }));
  // [amounts of a column, total]
  const cases = [
    [[1e308, 1e308, 10], 10],
    [[Infinity, -Infinity, 2.5], 2.5],
    [[5e12, 4e12, -1], -1],
    [[AMOUNT_LIMIT, AMOUNT_LIMIT, `${KEPT}1e400`], 2 * AMOUNT_LIMIT],
  ];
  for (const [amounts, total] of cases) {
    test(`${amounts.join(', ')}`, () => {
      assert.equal(calcCategoryTotal(column(...amounts)), total);
    });
  }

  test('the year, the savings and the export model', () => {
    const data = createDefaultData(2026);
    for (const month of ['jan', 'feb', 'mar']) data.months[month].mat_tobak = column(1e308, 7);
    data.months.jan.inkomst = column(Infinity, 100);
    data.spar.staende = column(1e308, 50);
    data.spar.uttag = column(`${KEPT}1e400`, 20);
    const year = calcYearSummary(data);
    assert.deepEqual([year.yearIn, year.yearUt, year.yearKvar], [100, 21, 79]);
    assert.deepEqual(calcSparSummary(data.spar).kvar, 30);
    const model = buildExportModel(data);
    const numbers = JSON.stringify(model).match(/-?\d[\d.e+-]*|null|Infinity|NaN/g);
    assert.ok(!numbers.some((n) => n === 'null' || n === 'Infinity' || n === 'NaN'));
    // Such an amount leaves the app as 0, its row kept; the totals as the page's.
    assert.deepEqual(model.months[0].columns[3].rows, [
      { date: '', desc: '', amount: 0 },
      { date: '', desc: '', amount: 7 },
    ]);
    assert.equal(model.savings.columns[3].rows[0].amount, 0);
    assert.equal(model.overview.summary.kvar, 79);
  });
});

describe('uncountedCells', () => {
  test('named in the order the sheets show them, savings last', () => {
    const data = createDefaultData(2026);
    data.spar.uttag[1].amount = 1e308;
    data.months.mar.mat_tobak[2].amount = 5e12;
    data.months.jan.fasta_utgifter[0].amount = `${KEPT}1e400`;
    data.months.jan.inkomst[4].amount = -Infinity;
    data.months.jan.inkomst[5].amount = 12;
    assert.deepEqual(uncountedCells(data), [
      { month: 'jan', catId: 'inkomst', row: 4 },
      { month: 'jan', catId: 'fasta_utgifter', row: 0 },
      { month: 'mar', catId: 'mat_tobak', row: 2 },
      { month: null, catId: 'spar_uttag', row: 1 },
    ]);
  });
});

describe('the year text: numbers a double cannot hold are written back as they were', () => {
  // [stored text, the amount the document holds]
  const cases = [
    ['{"amount":1e400}', `${KEPT}1e400`],
    ['{"amount": -1E+400 }', `${KEPT}-1E+400`],
    ['{"amount":1e308}', 1e308],
    ['{"amount":5e12}', 5e12],
    ['{"amount":"\\u00001e400"}', `${KEPT}${KEPT}1e400`], // a text that looks kept stays text
    ['{"amount":"\\u0000"}', `${KEPT}${KEPT}`],
    ['{"desc":"\\"amount\\":1e400","amount":2}', 2], // inside a text it is no amount
    ['{"desc":"1e400","amount":3}', 3],
  ];
  for (const [text, amount] of cases) {
    test(text, () => {
      const read = readYearText(text);
      assert.equal(read.amount, amount);
      // Read back from what is written, the document is the same again.
      assert.deepEqual(readYearText(writeYearText(read)), read);
    });
  }

  test('the written text holds the number as the file wrote it', () => {
    const text =
      '{"rows":[{"desc":"a","amount":1e400},{"desc":"b","amount":-2e999}],"x":"\\u0000y"}';
    assert.equal(writeYearText(readYearText(text)), text.replace(/\s/g, ''));
  });
});

describe('a year file with uncounted amounts in the store', () => {
  useFakeEnvironment();

  test('loads, names the cells on the status line, and an edit elsewhere keeps them', async () => {
    const stored = JSON.stringify(createDefaultData(2026))
      .replace('"amount":0', '"amount":1e308')
      .replace(/("mar":\{"inkomst":\[(?:\{[^}]*\},){2}\{"desc":"","amount":)0/, '$11e400');
    assert.match(stored, /1e400/);
    const reports = [];
    const stop = statusHub.onStatus((report) => reports.push(report));
    let host;
    try {
      host = await openYear(2026, stored);
    } finally {
      stop();
    }
    assert.deepEqual(
      reports.filter((report) => report.topic === 'uncounted'),
      [
        {
          topic: 'uncounted',
          level: 'notice',
          text: 'Belopp som inte kan räknas visas som ?: Inkomst, rad 1 (januari); Inkomst, rad 3 (mars).',
        },
      ],
    );
    assert.equal(calcYearSummary(store.getData()).yearIn, 0);
    store.setCellField({ catId: 'mat_tobak', row: 0, month: 'feb' }, 'amount', 40);
    await store.flushPendingSave();
    const written = host.files.get(yearFile(2026));
    assert.match(written, /"months":\{"jan":\{"inkomst":\[\{"desc":"","amount":1e\+308,/);
    assert.match(written, /"mar":\{"inkomst":\[(?:\{[^}]*\},){2}\{"desc":"","amount":1e400,/);
    assert.equal(JSON.parse(written).months.feb.mat_tobak[0].amount, 40);
    assert.equal(env.output.lines.error.length, 0);
  });

  test('an undo step holds them too', async () => {
    const stored = JSON.stringify(createDefaultData(2026)).replace('"amount":0', '"amount":1e400');
    const host = await openYear(2026, stored);
    store.beginCellEdit();
    store.setCellField({ catId: 'mat_tobak', row: 0, month: 'feb' }, 'amount', 40);
    store.undo();
    await store.flushPendingSave();
    const written = host.files.get(yearFile(2026));
    assert.match(written, /"jan":\{"inkomst":\[\{"desc":"","amount":1e400,/);
  });

  test('many cells are named by the first three and a count', async () => {
    let stored = JSON.stringify(createDefaultData(2026));
    for (let i = 0; i < 5; i += 1) stored = stored.replace('"amount":0,', '"amount":5e12,');
    const reports = [];
    const stop = statusHub.onStatus((report) => reports.push(report));
    try {
      await openYear(2026, stored);
    } finally {
      stop();
    }
    assert.equal(
      reports.find((report) => report.topic === 'uncounted')?.text,
      'Belopp som inte kan räknas visas som ?: Inkomst, rad 1 (januari); Inkomst, rad 2 (januari); Inkomst, rad 3 (januari) och 2 till.',
    );
  });
});

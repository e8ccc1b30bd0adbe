// A year without a file, after a year with one: the "Nytt år" overlay offers
// to start it from the year before (its columns, templates, link and savings
// sum, no amounts) or empty; the choice is made once, and the year before is
// only read.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchApp, waitFor } from './harness.js';
import {
  NBSP,
  READY_MONTH,
  YEAR,
  cell,
  homeWithYears,
  inPage,
  readYear,
  showView,
  textOf,
  valueOf,
  yearDocument,
  yearFile,
} from './ui-page.js';
import { createDefaultData, MONTHS } from '../../ui/js/year-format.js';

const NEXT = YEAR + 1;
const CUSTOM = 'custom_1767225600000';

// This year as the user has built it: a renamed and a custom column, rent as a
// template, income linked into the savings sheet, the monthly saving summed
// into standing savings; amounts, dates and completed months all over.
function thisYear() {
  const rows = [];
  for (const [index, month] of MONTHS.entries()) {
    const date = `${YEAR}-${String(index + 1).padStart(2, '0')}-25`;
    rows.push([month, 'inkomst', 0, { desc: 'Lön', amount: 30000, date }]);
    rows.push([month, 'spar', 0, { desc: 'Spar Månad Auto', amount: 1000, date }]);
    rows.push([month, 'fasta_utgifter', 2, { desc: 'Hyra', amount: 8500, date }]);
    rows.push([month, 'mat_tobak', 4, { desc: 'Lidl', amount: 356.75, date }]);
  }
  rows.push(['spar', 'staende', 0, { desc: 'Buffert', amount: 12000, date: `${YEAR}-12-31` }]);
  rows.push(['spar', 'insattning', 0, { desc: 'Bonus', amount: 5000, date: `${YEAR}-06-01` }]);
  rows.push(['spar', 'uttag', 0, { desc: 'Bil', amount: 2000.5, date: `${YEAR}-08-01` }]);
  const data = yearDocument(YEAR, rows, {
    templates: { fasta_utgifter: { 2: 'Hyra' }, [CUSTOM]: { 0: 'Försäkring' } },
    links: [
      {
        sourceCat: 'inkomst',
        sourceRow: 0,
        targetCat: 'spar_extra_in',
        targetRow: 0,
        sourceMonth: 'jan',
      },
    ],
    sparSums: [{ sourceCat: 'spar', sourceRow: 0, targetCol: 'staende', targetRow: 0 }],
  });
  data.spar.extra_in[0].amount = 30000;
  data.categories.find((c) => c.id === 'fasta_utgifter').name = 'Boende';
  data.categories.push({ id: CUSTOM, name: 'Bil', type: 'expense' });
  for (const month of MONTHS) {
    data.months[month][CUSTOM] = createDefaultData(YEAR).months.jan.inkomst;
    data.months[month][CUSTOM][0] = { desc: 'Försäkring', amount: 410, date: `${YEAR}-01-05` };
    data.completedMonths[month] = true;
  }
  return data;
}

// 12 × 1000 standing, 30 000 extra, 5 000 deposited, 2 000,50 taken out.
const LEFT = 12000 + 30000 + 5000 - 2000.5;

let app;

const isShown = (id) =>
  app.script('return !document.getElementById(arguments[0]).classList.contains("hidden")', id);

async function chooseYear(year) {
  await app.click('#year-select');
  await app.click(`#year-select option[value="${year}"]`);
  // The list is released once the year is drawn and anything offered is shown.
  await waitFor(
    () =>
      app.script(
        `const s = document.getElementById('year-select');
         return !s.disabled && s.value === arguments[0];`,
        String(year),
      ),
    { message: `the year ${year} to be drawn` },
  );
}

// Whether the year's rows hold anything but what a template filled in.
function amountsAndDates(data) {
  const found = [];
  for (const month of MONTHS) {
    for (const [id, rows] of Object.entries(data.months[month])) {
      rows.forEach((row, i) => {
        if (row.amount !== 0 || row.date !== '') found.push(`${month}.${id}[${i}]`);
      });
    }
  }
  for (const [column, rows] of Object.entries(data.spar)) {
    rows.forEach((row, i) => {
      if (row.amount !== 0 || row.date !== '') found.push(`spar.${column}[${i}]`);
    });
  }
  return found;
}

describe('a new year from the one before', () => {
  let thisYearText;

  before(async () => {
    const { home } = homeWithYears([thisYear()]);
    app = await launchApp({ home, ready: READY_MONTH });
    thisYearText = app.readData(yearFile(YEAR));
  });

  after(async () => {
    await app?.quit();
  });

  test('a year with its own file is offered nothing', async () => {
    assert.equal(await inPage(app, (store) => store.newYearOffer()), null);
    assert.equal(await isShown('new-year-overlay'), false);
  });

  test('switching to a year without a file offers to start it from this one', async () => {
    await chooseYear(NEXT);
    assert.equal(await isShown('new-year-overlay'), true);
    assert.equal(await textOf(app, '#new-year-title'), 'Nytt år');
    assert.equal(
      await textOf(app, '#new-year-text'),
      `Börja ${NEXT} med kategorierna från ${YEAR}?`,
    );
    assert.equal(await textOf(app, '#new-year-continue'), `FORTSÄTT FRÅN ${YEAR}`);
    assert.equal(await textOf(app, '#new-year-empty'), 'BÖRJA TOMT');
    assert.equal(
      await textOf(app, '#new-year-balance-text'),
      `Ta med kvar på spar (44${NBSP}999,5) som första insättning`,
    );
    assert.equal(
      await app.script("return document.getElementById('new-year-balance').checked"),
      false,
    );
    assert.equal(
      await app.script('return document.activeElement.id'),
      'new-year-continue',
      'the focus is on the choice',
    );
    assert.equal(app.hasData(yearFile(NEXT)), false, 'nothing is written before the choice');
  });

  test('FORTSÄTT gives the same columns, prefilled rows, link and sum, and no amounts', async () => {
    await app.click('#new-year-balance');
    await app.click('#new-year-continue');
    await waitFor(async () => !(await isShown('new-year-overlay')), {
      message: 'the overlay to close',
    });
    await waitFor(() => app.hasData(yearFile(NEXT)), { message: `the file of ${NEXT}` });

    const before = thisYear();
    const next = readYear(app, NEXT);
    assert.equal(next.year, NEXT);
    assert.deepEqual(next.categories, before.categories);
    assert.deepEqual(next.templates, before.templates);
    assert.deepEqual(next.links, before.links);
    assert.deepEqual(next.sparSums, before.sparSums);
    assert.deepEqual(Object.values(next.completedMonths), Array(12).fill(false));
    for (const month of MONTHS) {
      assert.equal(next.months[month].fasta_utgifter[2].desc, 'Hyra', month);
      assert.equal(next.months[month][CUSTOM][0].desc, 'Försäkring', month);
      assert.equal(next.months[month].mat_tobak[4].desc, '', `${month}: no template, no text`);
      assert.equal(next.months[month].inkomst[0].desc, '', `${month}: no template, no text`);
    }
    assert.equal(next.spar.staende[0].desc, 'Buffert');
    // The opening balance is the one row with an amount and a date.
    assert.deepEqual(amountsAndDates(next), ['spar.insattning[0]']);
    assert.deepEqual(next.spar.insattning[0], {
      desc: `Ingående från ${YEAR}`,
      amount: LEFT,
      date: `${NEXT}-01-01`,
    });
    assert.equal(app.readData(yearFile(YEAR)), thisYearText, 'this year is only read');

    // As drawn: the columns with their names, the template in a late month.
    await showView(app, 'nov');
    assert.deepEqual(
      await app.script(
        "return [...document.querySelectorAll('.cat-header')].map((h) => h.dataset.catId + ':' + h.textContent.trim())",
      ),
      before.categories.map((c) => `${c.id}:${c.name}`),
    );
    assert.equal(await valueOf(app, cell('fasta_utgifter', 2, 'desc', 'nov')), 'Hyra');
    assert.equal(await valueOf(app, cell('fasta_utgifter', 2, 'amount', 'nov')), '');
    assert.equal(await inPage(app, (store) => store.undo()), false, 'no undo step');
  });

  test('switching to that year again offers nothing', async () => {
    await chooseYear(YEAR);
    await chooseYear(NEXT);
    assert.equal(await isShown('new-year-overlay'), false);
    assert.equal(await valueOf(app, cell('fasta_utgifter', 2, 'desc', 'nov')), 'Hyra');
  });

  test('BÖRJA TOMT gives the default year, once', async () => {
    // The year after the one just started has the same question.
    await chooseYear(NEXT + 1);
    assert.equal(await isShown('new-year-overlay'), true);
    assert.equal(
      await textOf(app, '#new-year-text'),
      `Börja ${NEXT + 1} med kategorierna från ${NEXT}?`,
    );
    await app.click('#new-year-balance');
    await app.click('#new-year-empty');
    await waitFor(() => app.hasData(yearFile(NEXT + 1)), { message: `the file of ${NEXT + 1}` });
    assert.deepEqual(readYear(app, NEXT + 1), createDefaultData(NEXT + 1));
    assert.equal(await isShown('new-year-overlay'), false);

    await chooseYear(NEXT);
    await chooseYear(NEXT + 1);
    assert.equal(await isShown('new-year-overlay'), false);
  });
});

describe('the question at start', () => {
  test('a start in a year without a file, after a year with one, asks at once', async () => {
    const { home } = homeWithYears([
      yearDocument(YEAR - 1, [['jan', 'inkomst', 0, { desc: 'Lön', amount: 100 }]]),
    ]);
    const started = await launchApp({
      home,
      ready: "return !document.getElementById('new-year-overlay').classList.contains('hidden')",
    });
    try {
      assert.equal(
        await started.script("return document.getElementById('new-year-text').textContent"),
        `Börja ${YEAR} med kategorierna från ${YEAR - 1}?`,
      );
      await started.click('#new-year-continue');
      await waitFor(() => started.hasData(yearFile(YEAR)), { message: `the file of ${YEAR}` });
      assert.deepEqual(readYear(started, YEAR), createDefaultData(YEAR));
    } finally {
      await started.quit();
    }
  });

  test('the first start, with no year files at all, asks nothing', async () => {
    const { home } = homeWithYears([]);
    const started = await launchApp({ home, ready: READY_MONTH });
    try {
      assert.equal(await inPage(started, (store) => store.newYearOffer()), null);
      assert.equal(
        await started.script(
          "return document.getElementById('new-year-overlay').classList.contains('hidden')",
        ),
        true,
      );
      assert.equal(started.hasData(yearFile(YEAR)), false);
    } finally {
      await started.quit();
    }
  });
});

// A year started from the one before it: the pure structure copy, the
// previous year's KVAR PÅ SPAR, and the store's offer and start commands.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { nextYear, saveScheduler, store, undoHistory, yearFormat } from './ui-modules.mjs';
import { installFakeHost, UNREADABLE, withoutRevision, yearFile } from './fake-host.mjs';
import { useFakeEnvironment } from './store-setup.mjs';

const { nextYearFrom, savingsLeft, openingBalanceText } = nextYear;
const { MONTHS, MAX_ROWS, createDefaultData } = yearFormat;

useFakeEnvironment();

const entry = (desc, amount, date = '2026-03-09') => ({ desc, amount, date });

// A year with the user's own structure and plenty of amounts, dates and
// completed months that must not reach the next year.
function previousYear() {
  const data = createDefaultData(2026);
  data.categories[2].name = 'Boende';
  data.categories.push({ id: 'custom_1767225600000', name: 'Bil', type: 'expense', colour: 'red' });
  for (const month of MONTHS) {
    data.months[month].fasta_utgifter[0] = entry('Hyra', 8500);
    data.months[month].custom_1767225600000 = Array.from({ length: 31 }, () => entry('', 0, ''));
    data.months[month].custom_1767225600000[30] = entry('Försäkring', 410);
    data.months[month].mat_tobak[3] = entry('Lidl', 356.75);
    data.months[month].spar[0] = entry('Spar Månad Auto', 500);
    data.completedMonths[month] = true;
  }
  data.templates = { fasta_utgifter: { 0: 'Hyra' }, custom_1767225600000: { 30: 'Försäkring' } };
  data.links = [
    { sourceCat: 'inkomst', sourceRow: 0, targetCat: 'spar', targetRow: 1, sourceMonth: null },
  ];
  data.merges = [
    { sources: [{ catId: 'mat_tobak', row: 3 }], targetCat: 'sma_inkop', targetRow: 2 },
  ];
  data.sparSums = [{ sourceCat: 'spar', sourceRow: 0, targetCol: 'staende', targetRow: 0 }];
  data.spar.staende[0] = entry('Buffert', 6000); // the savings sum: 12 × 500
  data.spar.staende[2] = entry('Semester', 1200);
  data.spar.insattning[0] = entry('Bonus', 5000);
  data.spar.uttag[0] = entry('Bil', 2000);
  data.somethingElse = { kept: 'not in the next year' };
  return data;
}

const isEmpty = (row) => row.desc === '' && row.amount === 0 && row.date === '';

describe('nextYearFrom', () => {
  test('copies the structure and none of the amounts, dates or completed months', () => {
    const previous = previousYear();
    const before = structuredClone(previous);
    const next = nextYearFrom(previous, 2027);

    assert.deepEqual(previous, before, 'the previous year is only read');
    assert.equal(next.year, 2027);
    assert.equal(next.version, 2);
    assert.deepEqual(next.categories, previous.categories);
    assert.notEqual(next.categories[6], previous.categories[6]);
    for (const key of ['templates', 'links', 'merges', 'sparSums']) {
      assert.deepEqual(next[key], previous[key], key);
      assert.notEqual(next[key], previous[key], `${key} is a copy`);
    }
    assert.deepEqual(Object.values(next.completedMonths), Array(12).fill(false));
    assert.equal('somethingElse' in next, false);

    for (const month of MONTHS) {
      assert.deepEqual(
        Object.keys(next.months[month]),
        next.categories.map((c) => c.id),
        month,
      );
      for (const [id, rows] of Object.entries(next.months[month])) {
        assert.ok(rows.every(isEmpty), `${month}.${id} is empty`);
      }
      // A template further down than a new column reaches still has its row.
      assert.equal(next.months[month].custom_1767225600000.length, 31);
      assert.equal(next.months[month].inkomst.length, MAX_ROWS);
    }
  });

  test('keeps the standing-savings descriptions only', () => {
    const next = nextYearFrom(previousYear(), 2027);
    assert.deepEqual(next.spar.staende.slice(0, 3), [
      entry('Buffert', 0, ''),
      entry('', 0, ''),
      entry('Semester', 0, ''),
    ]);
    assert.equal(next.spar.staende.length, MAX_ROWS);

    // Far down the column, the rows keep their places.
    const longer = previousYear();
    while (longer.spar.staende.length < 31) longer.spar.staende.push(entry('', 0, ''));
    longer.spar.staende[30] = entry('Pension', 1500);
    const rows = nextYearFrom(longer, 2027).spar.staende;
    assert.equal(rows.length, 31);
    assert.deepEqual(rows[30], entry('Pension', 0, ''));
    for (const column of ['extra_in', 'insattning', 'uttag']) {
      assert.ok(next.spar[column].every(isEmpty), column);
      assert.equal(next.spar[column].length, MAX_ROWS, column);
    }
  });

  // [what, change to the previous year, balance, deposit row that carries it]
  const openingCases = [
    ['no balance adds no row', () => {}, 0, null],
    ['a balance goes into the first deposit row', () => {}, 12345.5, 0],
    ['a negative balance is carried as it is', () => {}, -80.25, 0],
    [
      'rows that sums and links fill are passed over',
      (d) => {
        d.sparSums.push({ sourceCat: 'spar', sourceRow: 2, targetCol: 'insattning', targetRow: 0 });
        d.links.push({
          sourceCat: 'inkomst',
          sourceRow: 1,
          targetCat: 'spar_insattning',
          targetRow: 1,
          sourceMonth: 'jan',
        });
        d.merges.push({ sources: [], targetCat: 'spar_insattning', targetRow: 2 });
      },
      500,
      3,
    ],
  ];
  for (const [what, change, balance, row] of openingCases) {
    test(`opening balance: ${what}`, () => {
      const previous = previousYear();
      change(previous);
      const rows = nextYearFrom(previous, 2027, { openingBalance: balance }).spar.insattning;
      const carried = rows.map((r, i) => [i, r]).filter(([, r]) => !isEmpty(r));
      const expected =
        row === null
          ? []
          : [[row, { desc: 'Ingående från 2026', amount: balance, date: '2027-01-01' }]];
      assert.deepEqual(carried, expected);
    });
  }

  test('the opening row is named after the year before', () => {
    assert.equal(openingBalanceText(2026), 'Ingående från 2026');
  });
});

describe('savingsLeft', () => {
  // [what, change to an empty year, KVAR PÅ SPAR]
  const cases = [
    ['an empty sheet', () => {}, 0],
    [
      'three columns in, withdrawals out',
      (d) => {
        d.spar.staende[0].amount = 100;
        d.spar.extra_in[3].amount = 50.5;
        d.spar.insattning[24].amount = 25.25;
        d.spar.uttag[1].amount = 30;
      },
      145.75,
    ],
    ['more out than in', (d) => (d.spar.uttag[0].amount = 10.1), -10.1],
    [
      'a savings sum counts as the sheet shows it: the year total of its row',
      (d) => {
        for (const month of MONTHS) d.months[month].spar[0].amount = 0.1;
        d.spar.staende[4].amount = 999; // written long ago; the sum replaces it
        d.sparSums.push({ sourceCat: 'spar', sourceRow: 0, targetCol: 'staende', targetRow: 4 });
      },
      1.2,
    ],
    [
      'a sum whose target row is missing changes nothing',
      (d) => {
        d.months.jan.spar[0].amount = 7;
        d.sparSums.push({ sourceCat: 'spar', sourceRow: 0, targetCol: 'staende', targetRow: 99 });
      },
      0,
    ],
  ];
  for (const [what, change, kvar] of cases) {
    test(what, () => {
      const data = createDefaultData(2026);
      change(data);
      const before = structuredClone(data);
      assert.equal(savingsLeft(data), kvar);
      assert.deepEqual(data, before, 'only read');
    });
  }
});

// ---------------------------------------------------------------------------
// The store's commands

async function showYear(year, files) {
  await store.flushPendingSave();
  const host = installFakeHost(
    Object.fromEntries(Object.entries(files).map(([y, d]) => [yearFile(y), d])),
  );
  await store.loadData(year);
  undoHistory.clearUndoHistory();
  host.calls.length = 0;
  return host;
}

const stored = (data) => JSON.stringify(data);

describe('newYearOffer', () => {
  // [what, files by year, offer for 2027]
  const cases = [
    ['first start: no year files at all', {}, null],
    [
      'the year has a file of its own',
      { 2026: stored(previousYear()), 2027: stored(createDefaultData(2027)) },
      null,
    ],
    ['only years before the previous one', { 2025: stored(previousYear()) }, null],
    ['the previous year cannot be read', { 2026: UNREADABLE }, null],
    ['the previous year is a stored null', { 2026: 'null' }, null],
    [
      'the previous year has a file',
      { 2026: stored(previousYear()) },
      { year: 2027, fromYear: 2026, savingsLeft: 6000 + 1200 + 5000 - 2000 },
    ],
  ];
  for (const [what, files, offer] of cases) {
    test(what, async () => {
      const host = await showYear(2027, files);
      assert.deepEqual(await store.newYearOffer(), offer);
      // Asking only ever reads.
      assert.deepEqual(
        host.commandNames().filter((name) => name !== 'load_data'),
        [],
      );
      assert.equal(host.files.get(yearFile(2026)), files[2026]);
    });
  }

  test('nothing is offered once the year has been written', async () => {
    await showYear(2027, { 2026: stored(previousYear()) });
    await saveScheduler.saveData();
    assert.equal(await store.newYearOffer(), null);
  });
});

describe('startNewYear', () => {
  test('from the previous year: its structure, templates filled in every month, written at once', async () => {
    const previousText = stored(previousYear());
    const host = await showYear(2027, { 2026: previousText });
    await store.newYearOffer();
    assert.equal(await store.startNewYear({ fromPrevious: true }), true);

    const data = store.getData();
    assert.deepEqual(
      data.categories.map((c) => c.name),
      ['Inkomst', 'Spar', 'Boende', 'Mat/Tobak', 'Stora inköp', 'Små inköp', 'Bil'],
    );
    for (const month of MONTHS) {
      assert.deepEqual(store.getEntry('fasta_utgifter', 0, month), entry('Hyra', 0, ''), month);
      assert.equal(store.getEntry('custom_1767225600000', 30, month).desc, 'Försäkring');
      assert.equal(store.getEntry('mat_tobak', 3, month).desc, '', 'no template, no text');
    }
    assert.deepEqual(data.spar.insattning[0], entry('', 0, ''));
    assert.deepEqual(JSON.parse(withoutRevision(host.files.get(yearFile(2027)))), data);
    assert.equal(host.files.get(yearFile(2026)), previousText);
    assert.equal(store.undo(), false, 'no undo step');
    assert.equal(await store.newYearOffer(), null, 'offered once');
    assert.equal(await store.startNewYear({ fromPrevious: true }), false, 'started once');
  });

  test('with the opening balance, KVAR PÅ SPAR is the first deposit', async () => {
    await showYear(2027, { 2026: stored(previousYear()) });
    await store.newYearOffer();
    await store.startNewYear({ fromPrevious: true, openingBalance: true });
    assert.deepEqual(store.getData().spar.insattning[0], {
      desc: 'Ingående från 2026',
      amount: 10200,
      date: '2027-01-01',
    });
  });

  test('empty: the default year, written at once', async () => {
    const host = await showYear(2027, { 2026: stored(previousYear()) });
    await store.newYearOffer();
    assert.equal(await store.startNewYear({ fromPrevious: false, openingBalance: true }), true);
    assert.deepEqual(
      JSON.parse(withoutRevision(host.files.get(yearFile(2027)))),
      createDefaultData(2027),
    );
    assert.equal(await store.newYearOffer(), null);
  });

  test('a year with a file of its own is never replaced', async () => {
    const own = createDefaultData(2027);
    own.months.jan.inkomst[0] = entry('Lön', 30000, '2027-01-25');
    const host = await showYear(2027, { 2026: stored(previousYear()), 2027: stored(own) });
    assert.equal(await store.startNewYear({ fromPrevious: true }), false);
    assert.deepEqual(host.commandNames(), []);
    assert.equal(store.getEntry('inkomst', 0, 'jan').amount, 30000);
  });

  test('a failed write is retried, and the year is started only once', async () => {
    const host = await showYear(2027, { 2026: stored(previousYear()) });
    await store.newYearOffer();
    host.failures.set('save_data', 'Disken är full');
    assert.equal(await store.startNewYear({ fromPrevious: true }), false);
    assert.equal(store.getData().categories.length, 7);
    assert.equal(saveScheduler.hasUnsavedChanges(), true);
    host.failures.delete('save_data');
    assert.equal(await store.flushPendingSave(), null);
    assert.equal(JSON.parse(host.files.get(yearFile(2027))).categories.length, 7);
    assert.equal(await store.newYearOffer(), null);
  });
});

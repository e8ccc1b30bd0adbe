// Finding rows of a year by their description or amount, and how a found
// row reads.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { yearFormat, yearSearch } from './ui-modules.mjs';

const { findMatches, matchLabel, matchesTotal, foldText, amountQuery } = yearSearch;
const { createDefaultData, MONTHS } = yearFormat;

const NBSP = '\u00a0';

// A small year: rent in most months, a few purchases, a savings row.
function year() {
  const data = createDefaultData(2026);
  data.categories.push({ id: 'custom_1', name: 'Hälsa', type: 'expense' });
  for (const month of MONTHS) {
    data.months[month].custom_1 = Array.from({ length: 25 }, () => ({
      desc: '',
      amount: 0,
      date: '',
    }));
    if (month !== 'jul') {
      data.months[month].fasta_utgifter[0] = { desc: 'Hyra', amount: 8500, date: '' };
    }
  }
  data.months.mar.mat_tobak[4] = { desc: 'Lidl', amount: 356.75, date: '2026-03-09' };
  data.months.mar.mat_tobak[5] = { desc: 'ICA Maxi', amount: 1243.9, date: '2026-03-12' };
  data.months.apr.custom_1[0] = { desc: 'Tandläkare Öberg', amount: 1200, date: '2026-04-02' };
  data.months.maj.sma_inkop[2] = { desc: '', amount: -50, date: '2026-05-20' };
  data.months.jun.stora_inkop[0] = { desc: 'Cykel', amount: 35600, date: '2026-06-01' };
  data.spar.insattning[1] = { desc: 'Hyra, deposition tillbaka', amount: 8500, date: '2026-02-01' };
  // A column no category names is carried along, but is not in any sheet.
  data.months.jan.old_column = [{ desc: 'Hyra gammal', amount: 1, date: '' }];
  return data;
}

// Each match as "view catId row field", in order.
const where = (matches) => matches.map((m) => `${m.view} ${m.catId} ${m.row} ${m.field}`);

describe('findMatches', () => {
  // [what, search text, matches as view catId row field]
  const cases = [
    ['nothing for an empty text', '', []],
    ['nothing for spaces', '   ', []],
    [
      'a description in every month that has it, then the savings sheet',
      'hyra',
      [
        ...MONTHS.filter((m) => m !== 'jul').map((m) => `${m} fasta_utgifter 0 desc`),
        'spar spar_insattning 1 desc',
      ],
    ],
    ['letter case and accents aside', 'TANDLAKARE oberg', ['apr custom_1 0 desc']],
    ['a part of a word', 'maxi', ['mar mat_tobak 5 desc']],
    ['an amount as shown, digit groups and öre', `1${NBSP}243,90`, ['mar mat_tobak 5 amount']],
    ['an amount typed with a plain space', '1 243,90', ['mar mat_tobak 5 amount']],
    ['an amount in its plain form', '1243,9', ['mar mat_tobak 5 amount']],
    ['an amount with a decimal point', '356.75', ['mar mat_tobak 4 amount']],
    ['the beginning of an amount', '356', ['mar mat_tobak 4 amount', 'jun stora_inkop 0 amount']],
    ['not the middle of an amount', '243', []],
    ['whole kronor find amounts with öre', '1200,00', ['apr custom_1 0 amount']],
    ['a minus finds only amounts below zero', '-50', ['maj sma_inkop 2 amount']],
    ['the true minus sign too', '\u221250', ['maj sma_inkop 2 amount']],
    ['without a sign, below zero too', '50', ['maj sma_inkop 2 amount']],
    ['a description before the amount of the same row', '35600', ['jun stora_inkop 0 amount']],
    ['a text that is no amount matches no amount', '8500 kr', []],
  ];
  for (const [what, query, expected] of cases) {
    test(what, () => {
      assert.deepEqual(where(findMatches(year(), query)), expected);
    });
  }

  test('a row whose description and amount both match is found once, by its description', () => {
    const data = year();
    data.months.feb.inkomst[0] = { desc: 'Återbetalning 120', amount: 120, date: '' };
    assert.deepEqual(where(findMatches(data, '120')), [
      'feb inkomst 0 desc',
      'apr custom_1 0 amount',
    ]);
  });

  test('a found row carries what its line shows, and the document is only read', () => {
    const data = year();
    const before = structuredClone(data);
    const [match] = findMatches(data, 'lidl');
    assert.deepEqual(match, {
      view: 'mar',
      month: 'mar',
      catId: 'mat_tobak',
      catName: 'Mat/Tobak',
      row: 4,
      field: 'desc',
      desc: 'Lidl',
      amount: 356.75,
      date: '2026-03-09',
    });
    assert.deepEqual(data, before);
  });

  test('rows of another shape are passed over', () => {
    const data = year();
    data.months.mar.mat_tobak[6] = null;
    data.months.mar.mat_tobak[7] = { desc: 42, amount: '7' };
    data.months.apr = null;
    assert.deepEqual(where(findMatches(data, '42')), ['mar mat_tobak 7 desc']);
    assert.deepEqual(findMatches(null, 'hyra'), []);
  });
});

describe('matchLabel', () => {
  // [what, found row, line]
  const cases = [
    [
      'a month row',
      { month: 'mar', catName: 'Mat/Tobak', date: '2026-03-09', desc: 'Lidl', amount: 356.75 },
      'MAR · Mat/Tobak · 9/3 · Lidl · 356,75',
    ],
    [
      'digit groups and a true minus',
      { month: 'okt', catName: 'Små inköp', date: '', desc: 'Retur', amount: -1243.9 },
      `OKT · Små inköp · Retur · \u22121${NBSP}243,9`,
    ],
    [
      'a savings row without an amount',
      { month: null, catName: 'Stående spar', date: '', desc: 'Buffert', amount: 0 },
      'SPAR · Stående spar · Buffert',
    ],
    [
      'an amount without a description',
      { month: 'maj', catName: 'Spar', date: '2026-05-20', desc: '', amount: 500 },
      'MAJ · Spar · 20/5 · 500',
    ],
  ];
  for (const [what, match, line] of cases) {
    test(what, () => assert.equal(matchLabel(match), line));
  }
});

describe('matchesTotal', () => {
  test('adds the found amounts to the öre', () => {
    assert.equal(matchesTotal([]), 0);
    assert.equal(matchesTotal(findMatches(year(), 'hyra')), 11 * 8500 + 8500);
    assert.equal(matchesTotal(Array.from({ length: 3 }, () => ({ amount: 0.1 }))), 0.3);
  });
});

describe('search text forms', () => {
  const folds = [
    ['Tandläkare', 'tandlakare'],
    ['ÅSA  Öberg', 'asa oberg'],
    [`  1${NBSP}243  `, '1 243'],
    [null, ''],
  ];
  for (const [text, folded] of folds) {
    test(`folds ${JSON.stringify(text)}`, () => assert.equal(foldText(text), folded));
  }

  const amounts = [
    ['1 243,90', '1243,90'],
    ['-50', '-50'],
    [',5', ',5'],
    ['12,', '12,'],
    ['1,2,3', null],
    ['12a', null],
    ['-', null],
    ['', null],
  ];
  for (const [text, wanted] of amounts) {
    test(`reads ${JSON.stringify(text)} as an amount's beginning`, () =>
      assert.equal(amountQuery(text), wanted));
  }
});

// The three-way merge of a year two computers both changed. Every merge
// with revisions on both sides is run both ways round: the two computers
// must write the same bytes and list the same conflicts.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { yearFormat, yearText } from './ui-modules.mjs';

const { mergeYears } = await import('../../ui/js/year-merge.js');
const { MONTHS, MAX_ROWS, createDefaultData, migrateData, normalizeData } = yearFormat;
const { writeYearText } = yearText;

const loaded = (doc) => normalizeData(migrateData(doc));
const entry = (desc, amount = 0, date = '') => ({ desc, amount, date });
const EMPTY = entry('');

const KOKET = {
  id: '00000000000000a1',
  gen: 4,
  savedAt: '2026-03-01T10:00:00.000Z',
  computer: 'Köket',
  lineage: [],
};
const HALLEN = {
  id: '00000000000000b1',
  gen: 4,
  savedAt: '2026-03-01T10:05:00.000Z',
  computer: 'Hallen',
  lineage: [],
};

function baseYear(change = () => {}) {
  const data = createDefaultData(2026);
  data.months.jan.fasta_utgifter[0] = entry('Hyra', 8500, '2026-01-25');
  data.months.jan.mat_tobak[0] = entry('Ica', 412.5);
  data.months.feb.inkomst[0] = entry('Lön', 30000);
  data.months.feb.inkomst[1] = entry('Barnbidrag', 1250);
  data.spar.staende[0] = entry('Buffert', 6000);
  data.spar.insattning[0] = entry('Bonus', 3000);
  data.links = [
    { sourceCat: 'inkomst', sourceRow: 0, targetCat: 'spar', targetRow: 0, sourceMonth: null },
  ];
  change(data);
  return loaded(data);
}

// A side: the base changed by `change`, loaded again, saved under `revision`.
function sideOf(base, revision, change) {
  const data = structuredClone(base);
  change(data);
  if (revision) data.revision = structuredClone(revision);
  return loaded(data);
}

// Merges both ways round; asserts that both give the same text and the same
// conflicts, and answers the first.
function mergeBoth(base, a, b) {
  const one = mergeYears({ base, ours: a, theirs: b });
  const other = mergeYears({ base, ours: b, theirs: a });
  assert.equal(writeYearText(one.merged), writeYearText(other.merged));
  assert.deepEqual(one.conflicts, other.conflicts);
  return one;
}

const cellsOf = (doc, cells) =>
  cells.map(([month, catId, row]) =>
    month === null ? doc.spar[catId][row] : doc.months[month][catId][row],
  );

// A conflict as [kind, month, catId, row, field, value, otherValue].
const brief = (conflicts) =>
  conflicts.map((c) => [c.kind, c.month, c.catId, c.row, c.field, c.value, c.otherValue]);

describe('cells', () => {
  const set = (month, catId, row, value) => (data) => {
    const rows = month === null ? data.spar[catId] : data.months[month][catId];
    rows[row] = { ...rows[row], ...value };
  };
  const both =
    (...changes) =>
    (data) =>
      changes.forEach((change) => change(data));

  // [what, Köket's change, Hallen's change, [cell, expected entry]..., expected conflicts]
  const cases = [
    [
      'a cell changed on one side',
      set('jan', 'mat_tobak', 0, { amount: 450 }),
      () => {},
      [[['jan', 'mat_tobak', 0], entry('Ica', 450)]],
      [],
    ],
    [
      'different cells, and different fields of one row',
      both(
        set('jan', 'mat_tobak', 0, { amount: 450 }),
        set('mar', 'inkomst', 0, entry('Lön', 31000)),
      ),
      both(
        set('jan', 'mat_tobak', 0, { desc: 'Ica Maxi' }),
        set('dec', 'spar', 2, entry('Buffert', 500)),
      ),
      [
        [['jan', 'mat_tobak', 0], entry('Ica Maxi', 450)],
        [['mar', 'inkomst', 0], entry('Lön', 31000)],
        [['dec', 'spar', 2], entry('Buffert', 500)],
      ],
      [],
    ],
    [
      'the same change on both sides',
      set('jan', 'mat_tobak', 0, { amount: 450 }),
      set('jan', 'mat_tobak', 0, { amount: 450 }),
      [[['jan', 'mat_tobak', 0], entry('Ica', 450)]],
      [],
    ],
    [
      'one cell changed differently: the later save wins',
      set('jan', 'fasta_utgifter', 0, { amount: 8700, date: '2026-01-26' }),
      set('jan', 'fasta_utgifter', 0, { amount: 8900 }),
      [[['jan', 'fasta_utgifter', 0], entry('Hyra', 8900, '2026-01-26')]],
      [['cell', 'jan', 'fasta_utgifter', 0, 'amount', 8900, 8700]],
    ],
    [
      'a savings row',
      both(set(null, 'insattning', 0, { amount: 5000 }), set(null, 'uttag', 1, entry('Bil', 2000))),
      both(
        set(null, 'insattning', 0, { amount: 4000 }),
        set(null, 'staende', 3, entry('Fond', 100)),
      ),
      [
        [[null, 'insattning', 0], entry('Bonus', 4000)],
        [[null, 'uttag', 1], entry('Bil', 2000)],
        [[null, 'staende', 3], entry('Fond', 100)],
      ],
      [['cell', null, 'spar_insattning', 0, 'amount', 4000, 5000]],
    ],
  ];
  for (const [what, koket, hallen, expected, conflicts] of cases) {
    test(what, () => {
      const base = baseYear();
      const a = sideOf(base, KOKET, koket);
      const b = sideOf(base, HALLEN, hallen);
      const { merged, conflicts: found } = mergeBoth(base, a, b);
      assert.deepEqual(
        cellsOf(
          merged,
          expected.map(([cell]) => cell),
        ),
        expected.map(([, value]) => value),
      );
      assert.deepEqual(brief(found), conflicts);
    });
  }

  test('a conflict tells who won and who lost, in month, column and row order', () => {
    const base = baseYear();
    const change = (amount) => (data) => {
      data.months.feb.inkomst[1] = entry(`Bidrag ${amount}`, amount);
      data.months.jan.mat_tobak[0].amount = amount;
      data.months.jan.fasta_utgifter[0].desc = `Hyra ${amount}`;
      data.spar.staende[0] = entry('', amount);
    };
    const { conflicts } = mergeBoth(
      base,
      sideOf(base, KOKET, change(1)),
      sideOf(base, HALLEN, change(2)),
    );
    assert.deepEqual(conflicts[0], {
      kind: 'cell',
      month: 'jan',
      catId: 'fasta_utgifter',
      row: 0,
      field: 'desc',
      value: 'Hyra 2',
      otherValue: 'Hyra 1',
      winner: { computer: 'Hallen', savedAt: HALLEN.savedAt },
      other: { computer: 'Köket', savedAt: KOKET.savedAt },
    });
    assert.deepEqual(
      conflicts.map((c) => [c.month, c.catId, c.row, c.field]),
      [
        ['jan', 'fasta_utgifter', 0, 'desc'],
        ['jan', 'mat_tobak', 0, 'amount'],
        ['feb', 'inkomst', 1, 'desc'],
        ['feb', 'inkomst', 1, 'amount'],
        [null, 'spar_staende', 0, 'amount'],
      ],
    );
  });

  // [what, Köket's revision, Hallen's revision, the amount kept]
  const winners = [
    ['the later save wins', KOKET, HALLEN, 2],
    [
      'the later save wins, whichever computer',
      { ...KOKET, savedAt: '2026-03-02T00:00:00.000Z' },
      HALLEN,
      1,
    ],
    [
      'a tie goes to the larger id',
      { ...KOKET, savedAt: HALLEN.savedAt, id: 'f0000000000000a1' },
      HALLEN,
      1,
    ],
  ];
  for (const [what, koket, hallen, kept] of winners) {
    test(what, () => {
      const base = baseYear();
      const change = (amount) => (data) => (data.months.jan.mat_tobak[0].amount = amount);
      const { merged, conflicts } = mergeBoth(
        base,
        sideOf(base, koket, change(1)),
        sideOf(base, hallen, change(2)),
      );
      assert.equal(merged.months.jan.mat_tobak[0].amount, kept);
      assert.equal(conflicts[0].value, kept);
      assert.equal(conflicts[0].winner.computer, kept === 1 ? 'Köket' : 'Hallen');
    });
  }

  test('without revisions on both sides the other side wins', () => {
    const base = baseYear();
    const change = (amount) => (data) => (data.months.jan.mat_tobak[0].amount = amount);
    for (const [ourRevision, theirRevision] of [
      [null, null],
      [HALLEN, null],
    ]) {
      const ours = sideOf(base, ourRevision, change(1));
      const theirs = sideOf(base, theirRevision, change(2));
      const { merged, conflicts } = mergeYears({ base, ours, theirs });
      assert.equal(merged.months.jan.mat_tobak[0].amount, 2);
      assert.deepEqual(conflicts[0].winner, {
        computer: null,
        savedAt: null,
      });
    }
  });
});

describe('completed months', () => {
  test('are merged month by month', () => {
    const base = baseYear((data) => (data.completedMonths.jan = true));
    const a = sideOf(base, KOKET, (data) => {
      data.completedMonths.feb = true;
      data.completedMonths.jan = false;
    });
    const b = sideOf(base, HALLEN, (data) => (data.completedMonths.mar = true));
    const { merged, conflicts } = mergeBoth(base, a, b);
    assert.deepEqual(
      MONTHS.filter((month) => merged.completedMonths[month]),
      ['feb', 'mar'],
    );
    assert.deepEqual(conflicts, []);
  });
});

// Removing a category as the store does: its columns and the records that
// name it go with it.
function removeCategory(catId) {
  return (data) => {
    data.categories = data.categories.filter((category) => category.id !== catId);
    for (const month of MONTHS) delete data.months[month][catId];
    delete data.templates[catId];
    data.links = data.links.filter((link) => link.sourceCat !== catId && link.targetCat !== catId);
  };
}

function addCategory(catId, name, after, rows = {}) {
  return (data) => {
    const at = after ? data.categories.findIndex((category) => category.id === after) + 1 : 0;
    data.categories.splice(at, 0, { id: catId, name, type: 'expense' });
    for (const month of MONTHS) {
      data.months[month][catId] = Array.from({ length: MAX_ROWS }, () => entry(''));
    }
    for (const [row, value] of Object.entries(rows)) data.months.jan[catId][row] = value;
  };
}

const idsOf = (doc) => doc.categories.map((category) => category.id);

describe('categories', () => {
  test('one added on each side: the winner order, the other after its predecessor', () => {
    const base = baseYear();
    const a = sideOf(
      base,
      KOKET,
      addCategory('custom_1', 'Bil', 'inkomst', { 2: entry('Däck', 3000) }),
    );
    const b = sideOf(base, HALLEN, addCategory('custom_2', 'Resor', 'sma_inkop'));
    const { merged, conflicts } = mergeBoth(base, a, b);
    assert.deepEqual(idsOf(merged), [
      'inkomst',
      'custom_1',
      'spar',
      'fasta_utgifter',
      'mat_tobak',
      'stora_inkop',
      'sma_inkop',
      'custom_2',
    ]);
    assert.deepEqual(merged.months.jan.custom_1[2], entry('Däck', 3000));
    assert.equal(merged.months.dec.custom_2.length, MAX_ROWS);
    assert.deepEqual(conflicts, []);
  });

  test('added first on the loser side stays first', () => {
    const base = baseYear();
    const a = sideOf(base, KOKET, addCategory('custom_1', 'Bil', null));
    const b = sideOf(base, HALLEN, () => {});
    assert.deepEqual(idsOf(mergeBoth(base, a, b).merged).slice(0, 2), ['custom_1', 'inkomst']);
  });

  // [what, Köket's change, Hallen's change, the name kept, conflicts]
  const renames = [
    ['renamed on one side', (d) => (d.categories[3].name = 'Mat'), () => {}, 'Mat', []],
    [
      'renamed on both sides',
      (d) => (d.categories[3].name = 'Mat'),
      (d) => (d.categories[3].name = 'Livsmedel'),
      'Livsmedel',
      [['category', null, 'mat_tobak', null, 'name', 'Livsmedel', 'Mat']],
    ],
  ];
  for (const [what, koket, hallen, name, conflicts] of renames) {
    test(what, () => {
      const base = baseYear();
      const merged = mergeBoth(base, sideOf(base, KOKET, koket), sideOf(base, HALLEN, hallen));
      assert.equal(merged.merged.categories[3].name, name);
      assert.deepEqual(brief(merged.conflicts), conflicts);
    });
  }

  test('removed on one side, untouched on the other: gone with its columns', () => {
    const base = baseYear((data) => (data.templates.mat_tobak = { 0: 'Ica' }));
    const a = sideOf(base, KOKET, removeCategory('mat_tobak'));
    const b = sideOf(base, HALLEN, (data) => (data.months.mar.inkomst[0] = entry('Lön', 1)));
    const { merged, conflicts } = mergeBoth(base, a, b);
    assert.equal(idsOf(merged).includes('mat_tobak'), false);
    assert.deepEqual(
      MONTHS.filter((month) => 'mat_tobak' in merged.months[month]),
      [],
    );
    assert.equal('mat_tobak' in merged.templates, false);
    assert.deepEqual(merged.months.mar.inkomst[0], entry('Lön', 1));
    assert.deepEqual(conflicts, []);
  });

  // [which side removes, which side edits, the conflict's value and otherValue]
  const removedAgainstEdited = [
    ['Köket', 'Hallen', 'Mat/Tobak', null],
    ['Hallen', 'Köket', null, 'Mat/Tobak'],
  ];
  for (const [remover, editor, value, otherValue] of removedAgainstEdited) {
    test(`removed on ${remover}, edited on ${editor}: kept with the edit and its records`, () => {
      const base = baseYear((data) => {
        data.templates.mat_tobak = { 0: 'Ica' };
        data.links.push({
          sourceCat: 'mat_tobak',
          sourceRow: 0,
          targetCat: 'spar',
          targetRow: 1,
          sourceMonth: null,
        });
      });
      const edit = (data) => (data.months.apr.mat_tobak[1] = entry('Lidl', 99));
      const changes = { [remover]: removeCategory('mat_tobak'), [editor]: edit };
      const a = sideOf(base, KOKET, changes.Köket);
      const b = sideOf(base, HALLEN, changes.Hallen);
      const { merged, conflicts } = mergeBoth(base, a, b);
      assert.deepEqual(idsOf(merged), idsOf(base));
      assert.deepEqual(merged.months.apr.mat_tobak[1], entry('Lidl', 99));
      assert.deepEqual(merged.months.jan.mat_tobak[0], entry('Ica', 412.5));
      assert.deepEqual(merged.templates.mat_tobak, { 0: 'Ica' });
      assert.deepEqual(merged.links, base.links);
      assert.deepEqual(brief(conflicts), [
        ['category', null, 'mat_tobak', null, 'removed', value, otherValue],
      ]);
    });
  }
});

describe('rows at the end of a column', () => {
  const column = (doc) => doc.months.jan.mat_tobak;
  const withRows = (rows) => (data) => rows.forEach((value, i) => (column(data)[i] = value));

  test('both sides type into the first free row: both rows are kept, the winner first', () => {
    const base = baseYear();
    const a = sideOf(base, KOKET, withRows([entry('Ica', 412.5), entry('Coop', 120)]));
    const b = sideOf(
      base,
      HALLEN,
      withRows([entry('Ica', 412.5), entry('Lidl', 80), entry('Apotek', 45)]),
    );
    const { merged, conflicts } = mergeBoth(base, a, b);
    assert.deepEqual(column(merged).slice(0, 5), [
      entry('Ica', 412.5),
      entry('Lidl', 80),
      entry('Apotek', 45),
      entry('Coop', 120),
      EMPTY,
    ]);
    assert.equal(column(merged).length, MAX_ROWS);
    assert.deepEqual(conflicts, []);
  });

  test('rows past the base on both sides: the winner rows, then the new ones of the loser', () => {
    const full = Array.from({ length: 29 }, (_, i) => entry(`Rad ${i}`, i + 1));
    const base = baseYear(withRows(full));
    assert.equal(column(base).length, 30);
    const a = sideOf(
      base,
      KOKET,
      withRows([...full, entry('Buss', 30), entry('Tåg', 40), entry('Kaffe', 35)]),
    );
    const b = sideOf(base, HALLEN, withRows([...full, entry('Kaffe', 35), entry('Taxi', 200)]));
    const { merged } = mergeBoth(base, a, b);
    assert.deepEqual(column(merged).slice(29), [
      entry('Kaffe', 35),
      entry('Taxi', 200),
      entry('Buss', 30),
      entry('Tåg', 40),
      EMPTY,
    ]);
  });

  test('rows one side added in a gap keep their places', () => {
    const base = baseYear();
    const a = sideOf(
      base,
      KOKET,
      withRows([entry('Ica', 412.5), EMPTY, EMPTY, entry('Bensin', 600)]),
    );
    const b = sideOf(base, HALLEN, withRows([entry('Ica', 412.5), entry('Lidl', 80)]));
    const { merged } = mergeBoth(base, a, b);
    assert.deepEqual(column(merged).slice(0, 5), [
      entry('Ica', 412.5),
      entry('Lidl', 80),
      EMPTY,
      entry('Bensin', 600),
      EMPTY,
    ]);
  });
});

describe('records', () => {
  const link = (sourceRow, targetRow) => ({
    sourceCat: 'inkomst',
    sourceRow,
    targetCat: 'spar',
    targetRow,
    sourceMonth: null,
  });
  const sum = (sourceRow, targetRow) => ({
    sourceCat: 'spar',
    sourceRow,
    targetCol: 'staende',
    targetRow,
  });

  // [what, base records, Köket's, Hallen's, the merged links, the merged sums]
  const cases = [
    [
      'added on each side',
      [[link(0, 0)], []],
      [[link(0, 0), link(1, 1)], [sum(0, 0)]],
      [[link(0, 0)], [sum(1, 1)]],
      [link(0, 0), link(1, 1)],
      [sum(1, 1), sum(0, 0)],
    ],
    [
      'removed on one side',
      [[link(0, 0), link(1, 1)], [sum(0, 0)]],
      [[link(1, 1)], [sum(0, 0)]],
      [[link(0, 0), link(1, 1)], []],
      [link(1, 1)],
      [],
    ],
    [
      'one target relinked on both sides',
      [[link(0, 0)], [sum(0, 0)]],
      [[link(2, 0)], [sum(3, 0)]],
      [[link(5, 0)], [sum(0, 0)]],
      [link(5, 0)],
      [sum(3, 0)],
    ],
  ];
  for (const [
    what,
    [baseLinks, baseSums],
    [aLinks, aSums],
    [bLinks, bSums],
    links,
    sums,
  ] of cases) {
    test(what, () => {
      const base = baseYear((data) =>
        Object.assign(data, { links: baseLinks, sparSums: baseSums }),
      );
      const a = sideOf(base, KOKET, (data) =>
        Object.assign(data, { links: aLinks, sparSums: aSums }),
      );
      const b = sideOf(base, HALLEN, (data) =>
        Object.assign(data, { links: bLinks, sparSums: bSums }),
      );
      const { merged } = mergeBoth(base, a, b);
      assert.deepEqual(merged.links, links);
      assert.deepEqual(merged.sparSums, sums);
    });
  }

  test('templates are merged row by row', () => {
    const base = baseYear((data) => (data.templates = { fasta_utgifter: { 0: 'Hyra' } }));
    const a = sideOf(base, KOKET, (data) => (data.templates.fasta_utgifter[1] = 'El'));
    const b = sideOf(base, HALLEN, (data) => {
      data.templates.fasta_utgifter[0] = 'Hyra lägenhet';
      data.templates.inkomst = { 0: 'Lön' };
    });
    assert.deepEqual(mergeBoth(base, a, b).merged.templates, {
      fasta_utgifter: { 0: 'Hyra lägenhet', 1: 'El' },
      inkomst: { 0: 'Lön' },
    });
  });
});

describe('without a common version', () => {
  test('every cell that differs is a conflict; what only one side has is kept', () => {
    const base = baseYear();
    const a = sideOf(base, KOKET, (data) => {
      data.months.jan.mat_tobak[0].amount = 1;
      data.completedMonths.jan = true;
      addCategory('custom_1', 'Bil', 'spar')(data);
    });
    const b = sideOf(base, HALLEN, (data) => (data.months.feb.inkomst[3] = entry('Lön', 2)));
    const { merged, conflicts } = mergeBoth(null, a, b);
    assert.deepEqual(brief(conflicts), [
      ['completed', 'jan', null, null, 'completed', false, true],
      ['cell', 'jan', 'mat_tobak', 0, 'amount', 412.5, 1],
      ['cell', 'feb', 'inkomst', 3, 'desc', 'Lön', ''],
      ['cell', 'feb', 'inkomst', 3, 'amount', 2, 0],
    ]);
    assert.ok(idsOf(merged).includes('custom_1'));
    assert.deepEqual(merged.months.jan.fasta_utgifter[0], base.months.jan.fasta_utgifter[0]);
  });
});

describe('the merged document', () => {
  test('keeps the winner key order and unknown keys, and no revision', () => {
    const base = baseYear((data) => (data.note = 'base'));
    const a = sideOf(base, KOKET, (data) => (data.note = 'Köket'));
    const b = sideOf(base, HALLEN, (data) => {
      data.note = 'Hallen';
      data.extra = { kept: true };
    });
    const { merged } = mergeBoth(base, a, b);
    assert.equal(merged.note, 'Hallen');
    assert.deepEqual(merged.extra, { kept: true });
    assert.equal('revision' in merged, false);
    assert.deepEqual(
      Object.keys(merged),
      Object.keys(b).filter((key) => key !== 'revision'),
    );
  });

  test('leaves its inputs as they were and shares nothing with them', () => {
    const base = baseYear();
    const a = sideOf(base, KOKET, addCategory('custom_1', 'Bil', 'spar', { 0: entry('Däck', 1) }));
    const b = sideOf(base, HALLEN, removeCategory('stora_inkop'));
    const texts = [base, a, b].map((doc) => writeYearText(doc));
    const { merged } = mergeYears({
      base: deepFreeze(base),
      ours: deepFreeze(a),
      theirs: deepFreeze(b),
    });
    assert.deepEqual(
      [base, a, b].map((doc) => writeYearText(doc)),
      texts,
    );
    const unfrozen = (value) =>
      value === null ||
      typeof value !== 'object' ||
      (!Object.isFrozen(value) && Object.values(value).every(unfrozen));
    assert.ok(unfrozen(merged));
  });
});

function deepFreeze(value) {
  if (value !== null && typeof value === 'object') {
    Object.values(value).forEach(deepFreeze);
    Object.freeze(value);
  }
  return value;
}

// A large year: `categories` columns of `rows` filled rows in every month.
export function largeYear({ categories = 20, rows = 200 } = {}) {
  const data = createDefaultData(2026);
  data.categories = Array.from({ length: categories }, (_, i) => ({
    id: `custom_${1767225600000 + i}`,
    name: `Kategori ${i}`,
    type: i === 0 ? 'income' : 'expense',
  }));
  data.months = {};
  for (const [m, month] of MONTHS.entries()) {
    data.months[month] = {};
    for (const category of data.categories) {
      data.months[month][category.id] = Array.from({ length: rows }, (_, row) =>
        entry(`Rad ${row}`, (m + 1) * row, `2026-${String(m + 1).padStart(2, '0')}-01`),
      );
    }
  }
  return loaded(data);
}

describe('a large year', () => {
  test('merges scattered changes from both sides, the same both ways', () => {
    const base = largeYear();
    const [first, second] = [base.categories[0].id, base.categories[19].id];
    const a = sideOf(base, KOKET, (data) => {
      for (const month of MONTHS) data.months[month][first][10].amount = -1;
    });
    const b = sideOf(base, HALLEN, (data) => {
      for (const month of MONTHS) data.months[month][second][199].desc = 'Ändrad';
      data.months.jul[first][10].amount = -2;
    });
    const { merged, conflicts } = mergeBoth(base, a, b);
    assert.deepEqual(
      MONTHS.map((month) => merged.months[month][first][10].amount),
      MONTHS.map((month) => (month === 'jul' ? -2 : -1)),
    );
    assert.ok(MONTHS.every((month) => merged.months[month][second][199].desc === 'Ändrad'));
    assert.deepEqual(brief(conflicts), [['cell', 'jul', first, 10, 'amount', -2, -1]]);
  });
});

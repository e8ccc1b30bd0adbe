// Adding, renaming and removing categories, and the selection of rows.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { store, yearFormat } from './ui-modules.mjs';
import { useFakeEnvironment, openYear, storedText, documentText } from './store-setup.mjs';

const { MONTHS, MAX_ROWS, DEFAULT_CATEGORIES } = yearFormat;

useFakeEnvironment();

const EMPTY = { desc: '', amount: 0, date: '' };

describe('categories', () => {
  test('an added category is the last column, an expense with 25 empty rows in every month', async () => {
    await openYear(2026);
    const before = Date.now();
    const category = store.addCategory('Bil');
    const after = Date.now();
    const data = store.getData();
    assert.equal(data.categories.at(-1), category);
    assert.match(category.id, /^custom_\d+$/);
    const time = Number(category.id.slice('custom_'.length));
    assert.ok(time >= before && time <= after, category.id);
    assert.deepEqual(category, { id: category.id, name: 'Bil', type: 'expense' });
    for (const month of MONTHS) {
      assert.equal(Object.keys(data.months[month]).at(-1), category.id);
      assert.deepEqual(data.months[month][category.id], Array(MAX_ROWS).fill(EMPTY));
    }
    assert.notEqual(data.months.jan[category.id][0], data.months.feb[category.id][0]);
  });

  test('two categories added within the same millisecond get different ids', async () => {
    await openYear(2026);
    const realNow = Date.now;
    Date.now = () => 1767225600000;
    try {
      const first = store.addCategory('A');
      const second = store.addCategory('B');
      assert.equal(first.id, 'custom_1767225600000');
      assert.notEqual(second.id, first.id);
      assert.notEqual(store.getData().months.jan[first.id], store.getData().months.jan[second.id]);
    } finally {
      Date.now = realNow;
    }
  });

  test('rename changes the name only; an unknown id leaves an undo step that changes nothing', async () => {
    await openYear(2026);
    store.renameCategory('inkomst', 'Lön');
    assert.deepEqual(store.getData().categories[0], { id: 'inkomst', name: 'Lön', type: 'income' });
    const before = documentText();
    store.renameCategory('okand', 'X');
    assert.equal(documentText(), before);
    assert.equal(store.undo(), true);
    assert.equal(documentText(), before);
    assert.equal(store.undo(), true);
    assert.equal(store.getData().categories[0].name, 'Inkomst');
  });

  test('inkomst cannot be removed and leaves no undo step', async () => {
    await openYear(2026);
    const before = documentText();
    store.removeCategory('inkomst');
    assert.equal(documentText(), before);
    assert.equal(store.undo(), false);
    assert.equal(store.isDeletableCategory('inkomst'), false);
  });

  for (const { id } of DEFAULT_CATEGORIES.slice(1)) {
    test(`${id} can be removed from the list and every month`, async () => {
      await openYear(2026);
      const sparBefore = JSON.stringify(store.getData().spar);
      assert.equal(store.isDeletableCategory(id), true);
      store.removeCategory(id);
      const data = store.getData();
      assert.deepEqual(
        data.categories.map((c) => c.id),
        DEFAULT_CATEGORIES.map((c) => c.id).filter((other) => other !== id),
      );
      for (const month of MONTHS) assert.equal(Object.hasOwn(data.months[month], id), false);
      // The savings sheet is a field of its own, also when "spar" goes.
      assert.equal(JSON.stringify(data.spar), sparBefore);
    });
  }

  test('removal purges the records naming the category and one undo restores everything', async () => {
    await openYear(
      2026,
      storedText(2026, (d) => {
        d.templates.mat_tobak = { 0: 'ICA', 3: 'Coop' };
        d.templates.inkomst = { 0: 'Lön' };
        d.links.push(
          {
            sourceCat: 'mat_tobak',
            sourceRow: 0,
            targetCat: 'stora_inkop',
            targetRow: 0,
            sourceMonth: 'jan',
          },
          {
            sourceCat: 'inkomst',
            sourceRow: 0,
            targetCat: 'mat_tobak',
            targetRow: 1,
            sourceMonth: 'jan',
          },
          {
            sourceCat: 'inkomst',
            sourceRow: 1,
            targetCat: 'spar',
            targetRow: 1,
            sourceMonth: null,
          },
          {
            sourceCat: 'spar_staende',
            sourceRow: 0,
            targetCat: 'spar_uttag',
            targetRow: 0,
            sourceMonth: null,
          },
        );
        d.merges.push(
          {
            sources: [
              { catId: 'mat_tobak', row: 0 },
              { catId: 'spar', row: 2 },
            ],
            targetCat: 'sma_inkop',
            targetRow: 0,
          },
          {
            sources: [
              { catId: 'mat_tobak', row: 1 },
              { catId: 'mat_tobak', row: 2 },
            ],
            targetCat: 'sma_inkop',
            targetRow: 1,
          },
          { sources: [{ catId: 'inkomst', row: 0 }], targetCat: 'mat_tobak', targetRow: 4 },
          { sources: [], targetCat: 'spar_uttag', targetRow: 9 },
        );
        d.sparSums.push(
          { sourceCat: 'mat_tobak', sourceRow: 0, targetCol: 'uttag', targetRow: 0 },
          { sourceCat: 'spar', sourceRow: 0, targetCol: 'staende', targetRow: 0 },
        );
        for (const month of MONTHS) d.months[month].mat_tobak[0].amount = 10;
        d.months.jan.stora_inkop[0].amount = 10;
      }),
    );
    const data = store.getData();
    assert.equal(data.spar.uttag[0].amount, 120);
    const before = documentText();

    store.removeCategory('mat_tobak');
    assert.equal(
      data.categories.some((c) => c.id === 'mat_tobak'),
      false,
    );
    assert.deepEqual(data.templates, { inkomst: { 0: 'Lön' } });
    assert.deepEqual(
      data.links.map((l) => [l.sourceCat, l.targetCat]),
      [
        ['inkomst', 'spar'],
        ['spar_staende', 'spar_uttag'],
      ],
    );
    assert.deepEqual(data.merges, [
      { sources: [{ catId: 'spar', row: 2 }], targetCat: 'sma_inkop', targetRow: 0 },
      { sources: [], targetCat: 'spar_uttag', targetRow: 9 },
    ]);
    assert.deepEqual(data.sparSums, [
      { sourceCat: 'spar', sourceRow: 0, targetCol: 'staende', targetRow: 0 },
    ]);
    // What the records gave their targets stays; nothing is zeroed.
    assert.equal(data.spar.uttag[0].amount, 120);
    assert.equal(data.months.jan.stora_inkop[0].amount, 10);
    assert.equal(store.isLinkedTarget('stora_inkop', 0), false);
    assert.equal(store.isSparSumTarget('uttag', 0), false);
    assert.equal(store.isMergeTarget('sma_inkop', 1), false);

    assert.equal(store.undo(), true);
    assert.equal(documentText(), before);
    assert.equal(store.getData().categories[3].id, 'mat_tobak', 'back in its place');
    assert.equal(store.undo(), false, 'the removal was one step');
  });

  test('a removal leaves the selection and the completed months alone', async () => {
    await openYear(2026);
    store.toggleMonthCompleted('feb');
    const ref = { catId: 'sma_inkop', row: 2, month: 'feb', field: 'amount' };
    store.setSelectedCell(ref);
    store.removeCategory('sma_inkop');
    assert.deepEqual(store.getSelectedCell(), ref);
    assert.equal(store.getEntry('sma_inkop', 2, 'feb'), null);
    assert.equal(store.isMonthCompleted('feb'), true);
  });
});

describe('selection', () => {
  const at = (row, extra = {}) => ({
    catId: 'mat_tobak',
    row,
    month: 'jan',
    field: 'amount',
    ...extra,
  });

  test('setSelectedCell makes the one cell the selection and the anchor', () => {
    store.setSelectedCell(at(4));
    assert.deepEqual(store.getSelectedCells(), [at(4)]);
    assert.deepEqual(store.getSelectedCell(), at(4));
    assert.deepEqual(store.getAnchorCell(), at(4));
  });

  test('a range from row 7 to row 3 gives rows 3 to 7 with everything else from the row-7 cell', () => {
    store.setSelectedCell(at(7, { field: 'desc' }));
    store.setSelectedRange(at(7, { field: 'desc' }), {
      catId: 'other',
      row: 3,
      month: 'dec',
      field: 'date',
    });
    assert.deepEqual(
      store.getSelectedCells(),
      [3, 4, 5, 6, 7].map((row) => at(row, { field: 'desc' })),
    );
    assert.deepEqual(store.getAnchorCell(), at(7, { field: 'desc' }));
  });

  test('addSelectedCell toggles a row whatever field names it; the anchor stays', () => {
    store.setSelectedCell(at(1));
    store.addSelectedCell(at(5, { field: 'date' }));
    assert.deepEqual(store.getSelectedCells(), [at(1), at(5, { field: 'date' })]);
    store.addSelectedCell(at(1, { field: 'date' }));
    assert.deepEqual(store.getSelectedCells(), [at(5, { field: 'date' })]);
    store.addSelectedCell(at(5, { field: 'desc' }));
    assert.deepEqual(store.getSelectedCells(), []);
    assert.equal(store.getSelectedCell(), null);
    assert.deepEqual(store.getAnchorCell(), at(1));
  });

  test('isRowSelected compares category, row and month', () => {
    store.setSelectedCell(at(3));
    store.setSelectedRange(at(3), at(5));
    const cases = [
      [['mat_tobak', 4, 'jan'], true],
      [['mat_tobak', 5, 'jan'], true],
      [['mat_tobak', 6, 'jan'], false],
      [['mat_tobak', 4, 'feb'], false],
      [['spar', 4, 'jan'], false],
      [['mat_tobak', 4, undefined], false],
    ];
    for (const [args, expected] of cases)
      assert.equal(store.isRowSelected(...args), expected, JSON.stringify(args));
  });

  test('a savings cell has no month, and its entry is found all the same', async () => {
    await openYear(2026);
    const ref = { catId: 'spar_extra_in', row: 2, field: 'amount' };
    store.setSelectedCell(ref);
    assert.equal(store.isRowSelected('spar_extra_in', 2), true);
    assert.equal(store.isRowSelected('spar_extra_in', 2, 'jan'), false);
    const selected = store.getSelectedCell();
    assert.equal(
      store.getEntry(selected.catId, selected.row, selected.month),
      store.getData().spar.extra_in[2],
    );
  });

  test('clearSelection empties the list and drops the anchor; loads and undo keep the selection', async () => {
    await openYear(2026);
    store.setSelectedCell(at(2));
    store.beginCellEdit();
    store.undo();
    await store.loadData(2027);
    assert.deepEqual(store.getSelectedCells(), [at(2)]);
    store.clearSelection();
    assert.deepEqual(store.getSelectedCells(), []);
    assert.equal(store.getSelectedCell(), null);
    assert.equal(store.getAnchorCell(), null);
  });
});

// The store's edit commands: what a cell commits (with the automatic date),
// clearing rows, toggling templates, readying a sheet for drawing, and the
// one gateway to the host. Each says what it took: an undo step, a save.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { dates, hostAdapter, store, undoHistory, yearFormat } from './ui-modules.mjs';
import { settle } from './fake-host.mjs';
import {
  env,
  useFakeEnvironment,
  openYear,
  storedText,
  documentText,
  arrange,
  arrangeCell,
} from './store-setup.mjs';

const { MONTHS } = yearFormat;

useFakeEnvironment();

const EMPTY = { desc: '', amount: 0, date: '' };
const OLD_DATE = '2026-01-02';

// Whether a save is on its way: it goes out when the timers run.
async function savesAfterTimers(host) {
  env.timers.advance(2000);
  await settle();
  return host.callsOf('save_data').length;
}

describe('setCellField', () => {
  const month = (catId, row) => ({ catId, row, month: 'mar' });
  const savings = (column, row) => ({ catId: `spar_${column}`, row });
  const rowOf = (ref) => store.getEntry(ref.catId, ref.row, ref.month);
  const today = () => dates.todayStr();

  // [what, cell, row before, field, value, row after, {dated, filled}]; the
  // date after is a function where it is today's.
  const cases = [
    [
      'a description as typed, untrimmed',
      month('inkomst', 3),
      EMPTY,
      'desc',
      '  Lön ',
      { desc: '  Lön ', amount: 0, date: '' },
      { dated: false, filled: true },
    ],
    [
      'an amount dates a row without date',
      month('inkomst', 3),
      EMPTY,
      'amount',
      1234.5,
      () => ({ desc: '', amount: 1234.5, date: today() }),
      { dated: true, filled: true },
    ],
    [
      'a dated row keeps its date',
      month('inkomst', 3),
      { desc: '', amount: 5, date: OLD_DATE },
      'amount',
      7,
      { desc: '', amount: 7, date: OLD_DATE },
      { dated: false, filled: true },
    ],
    [
      'no amount takes the date of a month row, description or not',
      month('fasta_utgifter', 1),
      { desc: 'Hyra', amount: 5, date: OLD_DATE },
      'amount',
      0,
      { desc: 'Hyra', amount: 0, date: '' },
      { dated: true, filled: true },
    ],
    [
      'a savings row with a description keeps its date',
      savings('insattning', 3),
      { desc: 'Buffert', amount: 50, date: OLD_DATE },
      'amount',
      0,
      { desc: 'Buffert', amount: 0, date: OLD_DATE },
      { dated: false, filled: true },
    ],
    [
      'a savings row without one loses it',
      savings('insattning', 4),
      { desc: '', amount: 50, date: OLD_DATE },
      'amount',
      0,
      { desc: '', amount: 0, date: '' },
      { dated: true, filled: false },
    ],
    [
      'a savings amount is dated too',
      savings('uttag', 0),
      EMPTY,
      'amount',
      -3,
      () => ({ desc: '', amount: -3, date: today() }),
      { dated: true, filled: true },
    ],
    [
      'no amount on an empty row: nothing filled, nothing dated',
      month('sma_inkop', 24),
      EMPTY,
      'amount',
      0,
      EMPTY,
      { dated: false, filled: false },
    ],
    [
      'a date cleared leaves the amount',
      month('spar', 1),
      { desc: '', amount: 10, date: OLD_DATE },
      'date',
      '',
      { desc: '', amount: 10, date: '' },
      { dated: false, filled: true },
    ],
    [
      'the last shown row filled',
      month('stora_inkop', 24),
      EMPTY,
      'desc',
      'sista',
      { desc: 'sista', amount: 0, date: '' },
      { dated: false, filled: true },
    ],
    [
      'the last savings row filled',
      savings('staende', 24),
      EMPTY,
      'amount',
      40,
      () => ({ desc: '', amount: 40, date: today() }),
      { dated: true, filled: true },
    ],
  ];
  for (const [what, ref, before, field, value, after, report] of cases) {
    test(what, async () => {
      const host = await openYear(2026);
      arrangeCell(ref.catId, ref.row, ref.month, before);
      assert.deepEqual(store.setCellField(ref, field, value), report);
      assert.deepEqual(rowOf(ref), typeof after === 'function' ? after() : after);
      assert.equal(
        store.undo(),
        false,
        'a typed value has the step of its visit, not one of its own',
      );
      assert.equal(await savesAfterTimers(host), 1);
    });
  }

  // A date chosen in the date chooser is an undo step of its own; a typed
  // value's step is taken at the visit's first keystroke.
  test('the step of a visit comes first and holds the row as it was, however many commits follow', async () => {
    const host = await openYear(2026);
    const ref = month('inkomst', 3);
    const before = documentText();
    store.beginCellEdit();
    assert.equal(await savesAfterTimers(host), 0, 'the visit alone writes nothing');
    store.setCellField(ref, 'desc', 'Lön');
    store.setCellField(ref, 'amount', 100);
    assert.equal(store.undo(), true);
    assert.equal(documentText(), before);
    assert.equal(store.undo(), false, 'one step for the visit');
  });

  test('with undoStep the commit takes a step of its own, also when it stores nothing', async () => {
    const host = await openYear(2026);
    const ref = month('inkomst', 3);
    const before = documentText();
    assert.deepEqual(store.setCellField(ref, 'date', '2026-03-05', { undoStep: true }), {
      dated: false,
      filled: false,
    });
    const chosen = documentText();
    assert.equal(store.setCellField(ref, 'amount', 2e12, { undoStep: true }), null);
    assert.equal(documentText(), chosen);
    assert.equal(await savesAfterTimers(host), 1);
    assert.equal(store.undo(), true, 'the step of the refused commit');
    assert.equal(documentText(), chosen);
    assert.equal(store.undo(), true);
    assert.equal(documentText(), before);
    assert.equal(store.undo(), false);
  });

  test('a row past the end of a shorter column is made with the rows before it', async () => {
    await openYear(2026);
    const ref = { catId: 'mat_tobak', row: 30, month: 'jan' };
    assert.deepEqual(store.setCellField(ref, 'desc', 'långt ner'), { dated: false, filled: true });
    const column = store.getData().months.jan.mat_tobak;
    assert.equal(column.length, 31);
    assert.deepEqual(column[29], EMPTY);
    assert.equal(column[30].desc, 'långt ner');
  });

  // [what, cell, field, value]
  const refused = [
    ['an amount out of range', { catId: 'inkomst', row: 0, month: 'jan' }, 'amount', 2e12],
    ['a column that does not exist', { catId: 'ingen', row: 0, month: 'jan' }, 'desc', 'x'],
    ['a savings column that does not exist', { catId: 'spar_ingen', row: 0 }, 'desc', 'x'],
    ['a month that does not exist', { catId: 'inkomst', row: 0, month: 'xyz' }, 'desc', 'x'],
    ['a negative row', { catId: 'inkomst', row: -1, month: 'jan' }, 'desc', 'x'],
    ['a field a row does not have', { catId: 'inkomst', row: 0, month: 'jan' }, 'note', 'x'],
  ];
  for (const [what, ref, field, value] of refused) {
    test(`${what} stores nothing`, async () => {
      const host = await openYear(2026);
      const before = documentText();
      assert.equal(store.setCellField(ref, field, value), null);
      assert.equal(documentText(), before);
      assert.equal(await savesAfterTimers(host), 0);
    });
  }
});

describe('clearRows', () => {
  test('empties every named row as one undo step, and passes over rows that do not exist', async () => {
    await openYear(
      2026,
      storedText(2026, (d) => {
        d.months.jan.fasta_utgifter[0] = { desc: 'Hyra', amount: 5000, date: OLD_DATE };
        d.months.jan.fasta_utgifter[1] = { desc: 'El', amount: 400, date: OLD_DATE };
        d.spar.uttag[2] = { desc: 'Resa', amount: 900, date: OLD_DATE };
        d.templates.fasta_utgifter = { 0: 'Hyra' };
      }),
    );
    const before = documentText();
    const cells = [
      { catId: 'fasta_utgifter', row: 0, month: 'jan', field: 'desc' },
      { catId: 'fasta_utgifter', row: 1, month: 'jan', field: 'amount' },
      { catId: 'spar_uttag', row: 2, field: 'date' },
      { catId: 'ingen', row: 0, month: 'jan', field: 'desc' },
    ];
    assert.equal(store.clearRows(cells), true);
    const data = store.getData();
    assert.deepEqual(data.months.jan.fasta_utgifter.slice(0, 2), [EMPTY, EMPTY]);
    assert.deepEqual(data.spar.uttag[2], EMPTY);
    assert.deepEqual(data.templates.fasta_utgifter, { 0: 'Hyra' }, 'templates stay');
    assert.equal(store.undo(), true);
    assert.equal(documentText(), before);
    assert.equal(store.undo(), false, 'one step');
  });

  test('no rows: nothing to clear, no undo step', async () => {
    await openYear(2026);
    assert.equal(store.clearRows([]), false);
    assert.equal(store.undo(), false);
  });
});

describe('toggleTemplates and removeTemplates', () => {
  const STORED = storedText(2026, (d) => {
    for (const month of MONTHS) d.months[month].inkomst[0].desc = 'Lön';
    d.months.feb.inkomst[0].amount = 30000;
    d.months.jan.inkomst[1].desc = 'Bidrag';
    d.months.jan.inkomst[2].desc = 'Swish';
    d.templates.inkomst = { 0: 'Lön' };
    // A savings row, and one whose template an older version stored.
    d.spar.insattning[4].desc = 'Buffert';
    d.spar.uttag[1].desc = 'Gammal';
    d.templates.spar_uttag = { 1: 'Gammal' };
  });
  const row = (rowIndex, month = 'jan') => ({ catId: 'inkomst', row: rowIndex, month });
  const descs = (rowIndex) =>
    MONTHS.map((month) => store.getEntry('inkomst', rowIndex, month).desc);

  test('each row toggles as an undo step of its own; a removed template takes its copies', async () => {
    const host = await openYear(2026, STORED);
    const before = documentText();
    assert.equal(store.toggleTemplates([row(0), row(2), row(3)]), true);
    assert.deepEqual(store.getData().templates.inkomst, { 2: 'Swish' });
    // The copies without an amount go; February's has one and stays.
    assert.deepEqual(descs(0), ['Lön', 'Lön', ...Array(10).fill('')]);
    assert.deepEqual(descs(2), Array(12).fill('Swish'));
    assert.equal(await savesAfterTimers(host), 1);
    assert.equal(store.undo(), true);
    assert.equal(store.undo(), true);
    assert.equal(store.undo(), false, 'the empty row changed nothing and took no step');
    assert.equal(documentText(), before);
  });

  test('savings rows are never templates: both commands leave them alone', async () => {
    await openYear(2026, STORED);
    const before = documentText();
    const cells = [
      { catId: 'spar_insattning', row: 4, field: 'desc' },
      { catId: 'spar_uttag', row: 1, field: 'desc' },
    ];
    assert.equal(store.toggleTemplates(cells), true);
    assert.equal(store.toggleTemplates(cells), true);
    assert.equal(store.removeTemplates(cells), false);
    assert.equal(documentText(), before);
    assert.equal(store.undo(), false);
  });

  test('removeTemplates takes only templates, from the cell month outwards', async () => {
    const host = await openYear(2026, STORED);
    assert.equal(store.removeTemplates([row(1), row(2)]), false, 'neither row is a template');
    assert.equal(await savesAfterTimers(host), 0);
    assert.equal(store.removeTemplates([row(0, 'feb'), row(1)]), true);
    assert.deepEqual(store.getData().templates.inkomst, {});
    // Taken from February, whose copy has an amount: the others equal it.
    assert.deepEqual(descs(0), ['', 'Lön', ...Array(10).fill('')]);
    assert.equal(store.undo(), true);
    assert.equal(store.undo(), false);
  });

  test('no rows: nothing to toggle', async () => {
    const host = await openYear(2026, STORED);
    assert.equal(store.toggleTemplates([]), false);
    assert.equal(await savesAfterTimers(host), 0);
  });
});

describe('prepareSheet', () => {
  test('a month sheet gets a row to grow into, in that month only', async () => {
    await openYear(2026);
    arrangeCell('inkomst', 24, 'mar', { desc: 'sista' });
    arrangeCell('inkomst', 24, 'apr', { desc: 'sista' });
    store.prepareSheet('mar');
    assert.equal(store.getData().months.mar.inkomst.length, 26);
    assert.deepEqual(store.getData().months.mar.inkomst[25], EMPTY);
    assert.equal(store.getData().months.apr.inkomst.length, 25);
    assert.equal(store.getData().months.mar.spar.length, 25, 'other columns as they were');
    assert.equal(store.undo(), false, 'no undo step');
  });

  test('a view that names no month readies the first month', async () => {
    await openYear(2026);
    arrangeCell('spar', 24, 'jan', { amount: 5 });
    store.prepareSheet('ingen');
    assert.equal(store.getData().months.jan.spar.length, 26);
  });

  test('the savings sheet: its columns made where missing and grown', async () => {
    await openYear(2026);
    const spar = store.getData().spar;
    arrange((data) => {
      delete data.spar.extra_in;
      data.spar.uttag[24].amount = 3;
    });
    store.prepareSheet('spar');
    assert.equal(spar.extra_in.length, 25);
    assert.equal(spar.uttag.length, 26);
  });

  // Sums are written again before every drawing, whatever the view.
  for (const view of ['jan', 'spar', 'tot']) {
    test(`savings sums written again before drawing ${view}`, async () => {
      const host = await openYear(2026);
      store.addSparSum('inkomst', 6, 'staende', 0);
      undoHistory.clearUndoHistory();
      env.timers.advance(2000);
      await settle();
      const saves = host.callsOf('save_data').length;
      arrangeCell('inkomst', 6, 'jun', { amount: 125 });
      store.prepareSheet(view);
      assert.equal(store.getData().spar.staende[0].amount, 125);
      assert.equal(store.getData().months.jun.inkomst.length, 25);
      assert.equal(store.undo(), false);
      env.timers.advance(2000);
      await settle();
      assert.equal(host.callsOf('save_data').length, saves, 'no save of its own');
    });
  }
});

describe('the host adapter', () => {
  test('the folder dialog, events and the last word at close go to the bridge', async () => {
    const calls = [];
    globalThis.host = {
      pickFolder: async (title) => {
        calls.push(['pickFolder', title]);
        return '/media/backup';
      },
      listen: async (event) => {
        calls.push(['listen', event]);
        return () => {};
      },
      onBeforeClose: (fn) => calls.push(['onBeforeClose', typeof fn]),
    };
    assert.equal(await hostAdapter.pickFolder('Välj backup-plats'), '/media/backup');
    assert.equal(typeof (await hostAdapter.listenToHost('open-help', () => {})), 'function');
    assert.equal(
      hostAdapter.beforeHostCloses(async () => true),
      true,
    );
    assert.deepEqual(calls, [
      ['pickFolder', 'Välj backup-plats'],
      ['listen', 'open-help'],
      ['onBeforeClose', 'function'],
    ]);
  });

  test('without a bridge the dialog fails and nothing is listened to', async () => {
    delete globalThis.host;
    await assert.rejects(hostAdapter.pickFolder('x'), /ingen förbindelse/);
    await assert.rejects(hostAdapter.invokeHost('load_data', { year: 2026 }), /ingen förbindelse/);
    assert.equal(
      hostAdapter.listenToHost('open-help', () => {}),
      null,
    );
    assert.equal(
      hostAdapter.beforeHostCloses(async () => true),
      false,
    );
  });
});

// Saving, undo and redo, completed months and cell lookup.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { store } from './ui-modules.mjs';
import { settle, yearFile } from './fake-host.mjs';
import { env, useFakeEnvironment, openYear, storedText, documentText } from './store-setup.mjs';

const { MAX_UNDO } = store;

useFakeEnvironment();

function januaryIncome() {
  return store.getData().months.jan.inkomst[0];
}

describe('saving', () => {
  test('a burst of changes is saved once, 500 ms after the last', async () => {
    const host = await openYear(2026);
    for (let i = 1; i <= 3; i += 1) {
      januaryIncome().amount = i;
      store.scheduleSave();
      env.timers.advance(200);
    }
    env.timers.advance(299); // 499 ms after the third
    await settle();
    assert.deepEqual(host.callsOf('save_data'), []);
    env.timers.advance(1);
    await settle();
    const saves = host.callsOf('save_data');
    assert.equal(saves.length, 1);
    assert.deepEqual(saves[0].args, { year: 2026, data: documentText() });
    assert.equal(JSON.parse(saves[0].args.data).months.jan.inkomst[0].amount, 3);
    env.timers.advance(10000);
    await settle();
    assert.equal(host.callsOf('save_data').length, 1);
  });

  test('a failed save is logged, not retried, and leaves the document alone', async () => {
    const host = await openYear(2026);
    host.failures.set('save_data', 'No space left on device (os error 28)');
    januaryIncome().amount = 42;
    const before = documentText();
    store.scheduleSave();
    env.timers.advance(500);
    await settle();
    assert.deepEqual(env.output.lines.error, [
      'Kunde inte spara: No space left on device (os error 28)',
    ]);
    assert.equal(documentText(), before);
    env.timers.advance(60000);
    await settle();
    assert.equal(host.callsOf('save_data').length, 1);
  });

  test('flushPendingSave writes a pending change at once and resolves when the host has answered', async () => {
    const host = await openYear(2026);
    januaryIncome().amount = 7;
    store.scheduleSave();
    host.holding = true;
    let done = false;
    const flushing = store.flushPendingSave().then(() => {
      done = true;
    });
    await settle();
    assert.equal(host.callsOf('save_data').length, 1);
    assert.equal(done, false);
    host.release();
    await flushing;
    assert.equal(JSON.parse(host.files.get(yearFile(2026))).months.jan.inkomst[0].amount, 7);
    assert.equal(env.timers.pending, 0, 'the timer is gone');
    env.timers.advance(1000);
    await settle();
    assert.equal(host.callsOf('save_data').length, 1, 'nothing saved twice');
  });

  test('flushPendingSave without a pending save writes nothing but waits for saves under way', async () => {
    const host = await openYear(2026);
    await store.flushPendingSave();
    assert.deepEqual(host.calls, []);
    store.snapshot();
    januaryIncome().amount = 3;
    host.holding = true;
    store.undo(); // starts a save of its own
    let done = false;
    const flushing = store.flushPendingSave().then(() => {
      done = true;
    });
    await settle();
    assert.equal(done, false);
    host.release();
    await flushing;
    assert.equal(host.callsOf('save_data').length, 1);
  });

  test('two saves under way reach the host in the order they were started', async () => {
    const host = await openYear(2026);
    host.holding = true;
    januaryIncome().amount = 1;
    const first = store.saveData();
    januaryIncome().amount = 2;
    const second = store.saveData();
    host.release();
    await Promise.all([first, second]);
    assert.equal(JSON.parse(host.files.get(yearFile(2026))).months.jan.inkomst[0].amount, 2);
  });
});

describe('undo and redo', () => {
  test('with empty stacks they answer false and change nothing', async () => {
    const host = await openYear(2026);
    const data = store.getData();
    assert.equal(store.undo(), false);
    assert.equal(store.redo(), false);
    assert.equal(store.getData(), data);
    await settle();
    assert.deepEqual(host.calls, []);
  });

  test('51 snapshots leave 50 undo steps, and all 50 can be redone', async () => {
    await openYear(2026);
    for (let i = 1; i <= MAX_UNDO + 1; i += 1) {
      store.snapshot();
      januaryIncome().amount = i;
    }
    for (let i = 0; i < MAX_UNDO; i += 1) assert.equal(store.undo(), true, `undo ${i + 1}`);
    assert.equal(store.undo(), false);
    assert.equal(januaryIncome().amount, 1, 'the oldest snapshot was dropped');
    for (let i = 0; i < MAX_UNDO; i += 1) assert.equal(store.redo(), true, `redo ${i + 1}`);
    assert.equal(store.redo(), false);
    assert.equal(januaryIncome().amount, MAX_UNDO + 1);
  });

  test('a new snapshot after an undo empties the redo stack', async () => {
    await openYear(2026);
    store.snapshot();
    januaryIncome().amount = 10;
    store.snapshot();
    januaryIncome().amount = 20;
    assert.equal(store.undo(), true);
    store.snapshot();
    assert.equal(store.redo(), false);
    assert.equal(januaryIncome().amount, 10);
    assert.equal(store.undo(), true);
    assert.equal(store.undo(), true);
    assert.equal(januaryIncome().amount, 0);
  });

  test('undo then redo restores an equal document; each saves at once; nothing is shared', async () => {
    const host = await openYear(2026);
    const before = documentText();
    store.snapshot();
    const entry = januaryIncome();
    entry.amount = 900;
    entry.desc = 'Lön';
    const changed = documentText();

    assert.equal(store.undo(), true);
    assert.equal(documentText(), before);
    assert.notEqual(januaryIncome(), entry, 'the undone document is a new one');
    entry.amount = 1; // an entry taken before belongs to the replaced document
    assert.equal(januaryIncome().amount, 0);
    await settle();
    assert.deepEqual(
      host.callsOf('save_data').map((c) => c.args.data),
      [before],
    );

    assert.equal(store.redo(), true);
    assert.equal(documentText(), changed);
    await settle();
    assert.deepEqual(
      host.callsOf('save_data').map((c) => c.args.data),
      [before, changed],
    );
  });

  test('undo leaves a pending save timer running', async () => {
    const host = await openYear(2026);
    store.snapshot();
    januaryIncome().amount = 5;
    store.scheduleSave();
    store.undo();
    await settle();
    assert.equal(host.callsOf('save_data').length, 1);
    env.timers.advance(500);
    await settle();
    assert.equal(host.callsOf('save_data').length, 2);
  });

  test('clearUndoHistory empties both stacks; a load keeps them', async () => {
    await openYear(2026);
    store.snapshot();
    store.snapshot();
    store.undo();
    await store.loadData(2026);
    assert.equal(store.undo(), true, 'a load does not clear the history');
    store.clearUndoHistory();
    assert.equal(store.undo(), false);
    assert.equal(store.redo(), false);
  });
});

describe('completed months', () => {
  test('toggling twice gives true then false and leaves two undo steps', async () => {
    await openYear(2026);
    assert.equal(store.isMonthCompleted('mar'), false);
    assert.equal(store.toggleMonthCompleted('mar'), true);
    assert.equal(store.isMonthCompleted('mar'), true);
    assert.equal(store.toggleMonthCompleted('mar'), false);
    assert.equal(store.undo(), true);
    assert.equal(store.isMonthCompleted('mar'), true);
    assert.equal(store.undo(), true);
    assert.equal(store.isMonthCompleted('mar'), false);
    assert.equal(store.undo(), false);
  });

  test('a missing mark counts as not completed and a toggle schedules a save', async () => {
    const host = await openYear(
      2026,
      storedText(2026, (d) => {
        d.completedMonths = { jan: true, feb: 'yes' };
      }),
    );
    assert.equal(store.isMonthCompleted('jan'), true);
    assert.equal(store.isMonthCompleted('feb'), false);
    assert.equal(store.isMonthCompleted('dec'), false);
    assert.equal(store.toggleMonthCompleted('dec'), true);
    env.timers.advance(500);
    await settle();
    assert.equal(JSON.parse(host.files.get(yearFile(2026))).completedMonths.dec, true);
  });
});

describe('getEntry and todayStr', () => {
  test('cells are found by category, row and month; savings cells by column', async () => {
    await openYear(
      2026,
      storedText(2026, (d) => {
        d.months.jan.mystery = [{ desc: 'x', amount: 1, date: '' }];
      }),
    );
    const data = store.getData();
    const cases = [
      [['spar_uttag', 3, 'feb'], data.spar.uttag[3]],
      [['spar_uttag', 3], data.spar.uttag[3]],
      [['spar_uttag', 25], null],
      [['spar_bogus', 0], null],
      [['spar_', 0], null],
      [['inkomst', 2, 'apr'], data.months.apr.inkomst[2]],
      [['inkomst', '2', 'apr'], data.months.apr.inkomst[2]],
      [['inkomst', 2], null],
      [['inkomst', 2, 'xyz'], null],
      [['inkomst', 25, 'apr'], null],
      [['inkomst', -1, 'apr'], null],
      [['inkomst', 1.5, 'apr'], null],
      [['okand', 0, 'apr'], null],
      [['toString', 0, 'jan'], null],
    ];
    for (const [args, expected] of cases) {
      assert.equal(store.getEntry(...args), expected, JSON.stringify(args));
    }
  });

  test('todayStr writes the local date as YYYY-MM-DD', () => {
    assert.equal(store.todayStr(new Date(2026, 2, 5, 23, 59)), '2026-03-05');
    assert.equal(store.todayStr(new Date(2027, 11, 31, 0, 0)), '2027-12-31');
    const now = new Date();
    const expected = [now.getFullYear(), now.getMonth() + 1, now.getDate()]
      .map((n, i) => String(n).padStart(i === 0 ? 4 : 2, '0'))
      .join('-');
    assert.equal(store.todayStr(), expected);
  });
});

describe('a pending save during a year switch', () => {
  test('saves whichever document is current when it fires', async () => {
    const host = await openYear(2026);
    store.scheduleSave();
    await store.loadData(2027);
    env.timers.advance(500);
    await settle();
    assert.deepEqual(
      host.callsOf('save_data').map((c) => c.args.year),
      [2027],
    );
  });
});

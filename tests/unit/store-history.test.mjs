// Saving, undo and redo, completed months and cell lookup.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { dates, saveScheduler, statusHub, store, undoHistory } from './ui-modules.mjs';
import { settle, withoutRevision, yearFile } from './fake-host.mjs';
import {
  env,
  useFakeEnvironment,
  openYear,
  storedText,
  documentText,
  arrange,
  liveDocument,
} from './store-setup.mjs';

const { MAX_UNDO } = undoHistory;

useFakeEnvironment();

function januaryIncome() {
  return store.getData().months.jan.inkomst[0];
}

// A change as a cell's commit makes it: its save is scheduled.
function setJanuaryIncome(amount) {
  return store.setCellField({ catId: 'inkomst', row: 0, month: 'jan' }, 'amount', amount);
}

describe('saving', () => {
  test('a burst of changes is saved once, 500 ms after the last', async () => {
    const host = await openYear(2026);
    for (let i = 1; i <= 3; i += 1) {
      setJanuaryIncome(i);
      env.timers.advance(200);
    }
    env.timers.advance(299); // 499 ms after the third
    await settle();
    assert.deepEqual(host.callsOf('save_data'), []);
    env.timers.advance(1);
    await settle();
    const saves = host.callsOf('save_data');
    assert.equal(saves.length, 1);
    assert.equal(saves[0].args.year, 2026);
    assert.equal(withoutRevision(saves[0].args.data), documentText());
    assert.equal(JSON.parse(saves[0].args.data).months.jan.inkomst[0].amount, 3);
    env.timers.advance(10000);
    await settle();
    assert.equal(host.callsOf('save_data').length, 1);
  });

  test('a failed save is reported, stays pending and is retried with growing pauses', async () => {
    const host = await openYear(2026);
    const reports = [];
    const stop = statusHub.onStatus((report) => reports.push(report));
    try {
      host.failures.set('save_data', 'No space left on device (os error 28)');
      setJanuaryIncome(42);
      const before = documentText();
      env.timers.advance(500);
      await settle();
      assert.deepEqual(env.output.lines.error, [
        'Kunde inte spara: No space left on device (os error 28)',
      ]);
      assert.equal(documentText(), before);
      assert.equal(saveScheduler.unsavedReason(), 'No space left on device (os error 28)');
      assert.equal(reports.at(-1).topic, 'save');
      assert.equal(reports.at(-1).level, 'error');
      assert.ok(reports.at(-1).text.includes('No space left on device'), reports.at(-1).text);

      // Retries after 1 s, then 2 s, then 5 s.
      for (const [pause, calls] of [
        [999, 1],
        [1, 2],
        [1999, 2],
        [1, 3],
        [5000, 4],
      ]) {
        env.timers.advance(pause);
        await settle();
        assert.equal(host.callsOf('save_data').length, calls, `after ${pause} ms more`);
      }

      // The disk has room again: the next retry writes the change and says so.
      host.failures.delete('save_data');
      env.timers.advance(10000);
      await settle();
      assert.equal(JSON.parse(host.files.get(yearFile(2026))).months.jan.inkomst[0].amount, 42);
      assert.equal(saveScheduler.unsavedReason(), null);
      assert.deepEqual(reports.at(-1), { topic: 'save', level: 'clear' });
      const calls = host.callsOf('save_data').length;
      env.timers.advance(60000);
      await settle();
      assert.equal(host.callsOf('save_data').length, calls, 'no retry once written');
    } finally {
      stop();
    }
  });

  test('however long a failure lasts, a retry is never more than 5 s away', async () => {
    const host = await openYear(2026);
    const tries = [];
    const invoke = host.invoke;
    host.invoke = (command, args) => {
      if (command === 'save_data') tries.push(env.timers.now);
      return invoke(command, args);
    };
    host.failures.set('save_data', 'Input/output error (os error 5)');
    setJanuaryIncome(5);
    const advance = async (ms) => {
      for (let step = 0; step < ms; step += 100) {
        env.timers.advance(100);
        await settle();
      }
    };
    await advance(60000);
    const pauses = tries.slice(1).map((time, i) => time - tries[i]);
    assert.deepEqual(pauses.slice(0, 3), [1000, 2000, 5000]);
    assert.ok(pauses.length >= 12, `${pauses.length} retries in a minute`);
    assert.deepEqual([...new Set(pauses.slice(2))], [5000]);

    // Mended just after a retry: the change lands at the next one, 5 s on.
    const mended = tries.at(-1) + 1;
    await advance(mended - env.timers.now);
    host.failures.delete('save_data');
    await advance(5000);
    assert.equal(JSON.parse(host.files.get(yearFile(2026))).months.jan.inkomst[0].amount, 5);
    assert.ok(tries.at(-1) - mended < 5000, `landed ${tries.at(-1) - mended} ms after`);
  });

  describe('the host saying the folders take writes again', () => {
    const cases = [
      [
        'a change that could not be written',
        (host) => host.failures.set('save_data', 'No space left on device (os error 28)'),
        (host) => host.failures.delete('save_data'),
        { saves: 2, topic: 'save' },
      ],
      [
        'a backup copy that could not be written',
        (host) => {
          host.backupAnswer = () => ({ backup: 'failed', reason: 'Read-only file system' });
        },
        (host) => {
          host.backupAnswer = () => ({ backup: 'written' });
        },
        { saves: 2, topic: 'backup' },
      ],
    ];
    for (const [label, fail, mend, expected] of cases) {
      test(`${label}: written at once, not at the next retry`, async () => {
        const host = await openYear(2026);
        const reports = [];
        const stop = statusHub.onStatus((report) => reports.push(report));
        try {
          fail(host);
          setJanuaryIncome(8);
          env.timers.advance(500);
          await settle();
          mend(host);
          host.emit('storage-ready');
          await settle();
          assert.equal(host.callsOf('save_data').length, expected.saves);
          assert.equal(JSON.parse(host.files.get(yearFile(2026))).months.jan.inkomst[0].amount, 8);
          assert.deepEqual(reports.at(-1), { topic: expected.topic, level: 'clear' });
          assert.equal(saveScheduler.unsavedReason(), null);
          env.timers.advance(60000);
          await settle();
          assert.equal(host.callsOf('save_data').length, expected.saves, 'no retry after');
        } finally {
          stop();
        }
      });
    }
  });

  test('once the retry has written everything, the event writes nothing more', async () => {
    const host = await openYear(2026);
    host.failures.set('save_data', 'No space left on device (os error 28)');
    setJanuaryIncome(8);
    env.timers.advance(500);
    await settle();
    host.failures.delete('save_data');
    env.timers.advance(1000);
    await settle();
    assert.equal(host.callsOf('save_data').length, 2);
    host.emit('storage-ready');
    await settle();
    assert.equal(host.callsOf('save_data').length, 2);
  });

  test('an edit after a failed save retries with it, not after the pause', async () => {
    const host = await openYear(2026);
    host.failures.set('save_data', 'Permission denied (os error 13)');
    setJanuaryIncome(1);
    env.timers.advance(500);
    await settle();
    host.failures.delete('save_data');
    setJanuaryIncome(2);
    env.timers.advance(500);
    await settle();
    assert.equal(host.callsOf('save_data').length, 2);
    assert.equal(JSON.parse(host.files.get(yearFile(2026))).months.jan.inkomst[0].amount, 2);
  });

  test('a steady stream of changes is written at least every 2 s', async () => {
    const host = await openYear(2026);
    // A commit every 300 ms for 10 s: the debounce alone would never fire.
    for (let i = 1; i <= 33; i += 1) {
      setJanuaryIncome(i);
      env.timers.advance(300);
      await settle();
    }
    const saves = host.callsOf('save_data');
    assert.ok(saves.length >= 4, `${saves.length} saves in 10 s`);
    const last = JSON.parse(saves.at(-1).args.data).months.jan.inkomst[0].amount;
    assert.ok(last >= 27, `the newest write holds the amount of 2 s ago or later (${last})`);
  });

  test('flushPendingSave answers why a change could not be written, null once it is', async () => {
    const host = await openYear(2026);
    host.failures.set('save_data', 'Read-only file system (os error 30)');
    setJanuaryIncome(9);
    assert.equal(await store.flushPendingSave(), 'Read-only file system (os error 30)');
    host.failures.delete('save_data');
    assert.equal(await store.flushPendingSave(), null);
    assert.equal(JSON.parse(host.files.get(yearFile(2026))).months.jan.inkomst[0].amount, 9);
  });

  test('the backup copy is reported when it fails and cleared when it is written again', async () => {
    const host = await openYear(2026);
    const reports = [];
    const stop = statusHub.onStatus((report) => reports.push(report));
    try {
      host.backupAnswer = () => ({ backup: 'failed', reason: 'mappen /media/usb finns inte' });
      setJanuaryIncome(3);
      assert.equal(await store.flushPendingSave(), null, 'the year file itself was written');
      assert.deepEqual(reports.at(-1), {
        topic: 'backup',
        level: 'error',
        text: 'Backupkopian kunde inte skrivas: mappen /media/usb finns inte',
      });
      host.backupAnswer = () => ({ backup: 'written' });
      setJanuaryIncome(4);
      await store.flushPendingSave();
      assert.deepEqual(reports.at(-1), { topic: 'backup', level: 'clear' });
    } finally {
      stop();
    }
  });

  describe('a backup folder gone from its drive', () => {
    const gone = {
      backup: 'failed',
      reason: 'Backupenheten är inte ansluten: /media/usb',
      recreate: true,
    };

    async function failingBackup() {
      const host = await openYear(2026);
      const reports = [];
      const stop = statusHub.onStatus((report) => reports.push(report));
      host.backupAnswer = () => gone;
      setJanuaryIncome(3);
      await store.flushPendingSave();
      return { host, reports, stop };
    }

    test('is offered to be made again, never made unasked', async () => {
      const { host, reports, stop } = await failingBackup();
      try {
        const said = reports.at(-1);
        assert.equal(said.text, 'Backupkopian kunde inte skrivas: ' + gone.reason);
        assert.deepEqual(
          said.actions.map((action) => action.label),
          ['SKAPA BACKUPMAPPEN IGEN'],
        );
        host.emit('storage-ready');
        env.timers.advance(60000);
        await settle();
        assert.deepEqual(host.callsOf('recreate_backup_folder'), []);
      } finally {
        stop();
      }
    });

    const outcomes = [
      // [what the folder's making answers, what the next save's copy answers, reports after]
      ['made, and the copy lands', null, { backup: 'written' }, 'clear'],
      ['made, but the copy still fails', null, gone, 'error'],
      ['not made', 'Permission denied (os error 13)', { backup: 'written' }, 'error'],
    ];
    for (const [label, refusal, nextCopy, level] of outcomes) {
      test(`pressing the button: ${label}`, async () => {
        const { host, reports, stop } = await failingBackup();
        try {
          if (refusal) host.failures.set('recreate_backup_folder', refusal);
          host.backupAnswer = () => nextCopy;
          const saves = host.callsOf('save_data').length;
          const pressing = reports.at(-1).actions[0].run();
          if (refusal) await assert.rejects(pressing, new RegExp(refusal.replace(/[()]/g, '.')));
          else assert.equal(await pressing, true);
          assert.equal(host.callsOf('recreate_backup_folder').length, 1);
          // The shown year is written again at once, so that a copy lands.
          assert.equal(host.callsOf('save_data').length, saves + (refusal ? 0 : 1));
          const backup = reports.filter((report) => report.topic === 'backup').at(-1);
          assert.equal(backup.level, level);
          if (level === 'clear') {
            assert.equal(
              JSON.parse(host.backup.get(yearFile(2026))).months.jan.inkomst[0].amount,
              3,
            );
          }
        } finally {
          stop();
        }
      });
    }
  });

  test('flushPendingSave writes a pending change at once and resolves when the host has answered', async () => {
    const host = await openYear(2026);
    setJanuaryIncome(7);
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
    store.beginCellEdit();
    setJanuaryIncome(3);
    await store.flushPendingSave();
    host.calls.length = 0;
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
    setJanuaryIncome(1);
    const first = saveScheduler.saveData();
    setJanuaryIncome(2);
    const second = saveScheduler.saveData();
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

  test('51 steps leave 50 undo steps, and all 50 can be redone', async () => {
    await openYear(2026);
    for (let i = 1; i <= MAX_UNDO + 1; i += 1) {
      store.beginCellEdit();
      setJanuaryIncome(i);
    }
    for (let i = 0; i < MAX_UNDO; i += 1) assert.equal(store.undo(), true, `undo ${i + 1}`);
    assert.equal(store.undo(), false);
    assert.equal(januaryIncome().amount, 1, 'the oldest step was dropped');
    for (let i = 0; i < MAX_UNDO; i += 1) assert.equal(store.redo(), true, `redo ${i + 1}`);
    assert.equal(store.redo(), false);
    assert.equal(januaryIncome().amount, MAX_UNDO + 1);
  });

  test('a new step after an undo empties the redo stack', async () => {
    await openYear(2026);
    store.beginCellEdit();
    setJanuaryIncome(10);
    store.beginCellEdit();
    setJanuaryIncome(20);
    assert.equal(store.undo(), true);
    store.beginCellEdit();
    assert.equal(store.redo(), false);
    assert.equal(januaryIncome().amount, 10);
    assert.equal(store.undo(), true);
    assert.equal(store.undo(), true);
    assert.equal(januaryIncome().amount, 0);
  });

  test('undo then redo restores an equal document; each saves at once; nothing is shared', async () => {
    const host = await openYear(2026);
    const before = documentText();
    store.beginCellEdit();
    const entry = januaryIncome();
    store.setCellField({ catId: 'inkomst', row: 0, month: 'jan' }, 'desc', 'Lön');
    setJanuaryIncome(900);
    const changed = documentText();
    const replaced = liveDocument().months.jan.inkomst[0];

    assert.equal(store.undo(), true);
    assert.equal(documentText(), before);
    assert.notEqual(januaryIncome(), entry, 'the undone document is a new one');
    replaced.amount = 1; // an entry of the replaced document
    assert.equal(januaryIncome().amount, 0);
    await settle();
    assert.deepEqual(
      host.callsOf('save_data').map((c) => withoutRevision(c.args.data)),
      [before],
    );

    assert.equal(store.redo(), true);
    assert.equal(documentText(), changed);
    await settle();
    assert.deepEqual(
      host.callsOf('save_data').map((c) => withoutRevision(c.args.data)),
      [before, changed],
    );
  });

  test('every step gives back the very text of the document, whatever its fields hold', async () => {
    await openYear(2026);
    // A month named like the prototype, a field JSON leaves out, text beyond Latin-1.
    arrange((data) => {
      Object.defineProperty(data.months, '__proto__', {
        value: { inkomst: [{ desc: 'x', amount: 1, date: '' }] },
        enumerable: true,
        configurable: true,
        writable: true,
      });
      data.left = undefined;
      data.note = 'kvitto ✓ € ö';
    });
    const texts = [documentText()];
    const edits = [
      () => setJanuaryIncome(7),
      () => arrange((data) => (data.note = 'ändrad')),
      () => arrange((data) => (data.months.feb = 'inte en månad')),
      () => arrange((data) => (data.months = ['inte', 'ett', 'år'])),
    ];
    for (const edit of edits) {
      store.beginCellEdit();
      edit();
      texts.push(documentText());
    }
    for (let step = edits.length - 1; step >= 0; step -= 1) {
      assert.equal(store.undo(), true);
      assert.equal(documentText(), texts[step], `undo to step ${step}`);
    }
    for (let step = 1; step <= edits.length; step += 1) {
      assert.equal(store.redo(), true);
      assert.equal(documentText(), texts[step], `redo to step ${step}`);
    }
  });

  test('undo leaves a pending save timer running', async () => {
    const host = await openYear(2026);
    store.beginCellEdit();
    setJanuaryIncome(5);
    store.undo();
    await settle();
    assert.equal(host.callsOf('save_data').length, 1);
    env.timers.advance(500);
    await settle();
    assert.equal(host.callsOf('save_data').length, 2);
  });

  test('clearUndoHistory empties both stacks; a load keeps them', async () => {
    await openYear(2026);
    store.beginCellEdit();
    store.beginCellEdit();
    store.undo();
    await store.loadData(2026);
    assert.equal(store.undo(), true, 'a load does not clear the history');
    undoHistory.clearUndoHistory();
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
    assert.equal(dates.todayStr(new Date(2026, 2, 5, 23, 59)), '2026-03-05');
    assert.equal(dates.todayStr(new Date(2027, 11, 31, 0, 0)), '2027-12-31');
    const now = new Date();
    const expected = [now.getFullYear(), now.getMonth() + 1, now.getDate()]
      .map((n, i) => String(n).padStart(i === 0 ? 4 : 2, '0'))
      .join('-');
    assert.equal(dates.todayStr(), expected);
  });
});

describe('a pending save during a year switch', () => {
  test('saves whichever document is current when it fires', async () => {
    const host = await openYear(2026);
    setJanuaryIncome(1);
    await store.loadData(2027);
    env.timers.advance(500);
    await settle();
    assert.deepEqual(
      host.callsOf('save_data').map((c) => c.args.year),
      [2027],
    );
  });
});

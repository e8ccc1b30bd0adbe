// The shown year kept in step with another computer: what the host noticed in
// the year folder is taken in as it is, merged, or left waiting for its year.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { saveScheduler, statusHub, store, yearSync } from './ui-modules.mjs';
import { settle, withoutRevision, yearFile } from './fake-host.mjs';
import { env, useFakeEnvironment, openYear, storedText } from './store-setup.mjs';

const { nextRevision, revisionOf, descendsFrom } = await import('../../ui/js/year-revision.js');

useFakeEnvironment();

const OTHER = 'Köksdatorn';
const COPY = 'slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json';

// A year text as another computer saved it: `edit` on top of `from`, with a
// revision that goes on from `fromRevision`.
function savedElsewhere(
  from,
  fromRevision,
  edit,
  { id = 'b'.repeat(16), at = 1_800_000_000_000 } = {},
) {
  const data = JSON.parse(from);
  delete data.revision;
  edit(data);
  data.revision = nextRevision(fromRevision, { id, now: at, computer: OTHER });
  return JSON.stringify(data);
}

function cell(month, catId, row) {
  return store.getEntry(catId, row, month);
}

function setAmount(month, catId, row, amount) {
  store.setCellField({ catId, row, month }, 'amount', amount, { undoStep: true });
}

// Opens 2026 as this computer last wrote it, and answers its text.
async function openWritten() {
  const host = await openYear(2026, storedText(2026));
  setAmount('jan', 'inkomst', 0, 100);
  await store.flushPendingSave();
  await settle();
  host.calls.length = 0;
  return { host, written: host.files.get(yearFile(2026)) };
}

async function arrive(host, name, text, year = 2026) {
  host.files.set(name, text);
  host.arrivals.push({ name, year, conflict: name !== yearFile(year) });
  await yearSync.takeYearArrivals();
  await settle();
}

function statusTexts() {
  return reports.map((report) => report.text ?? '');
}

const reports = [];
statusHub.onStatus((report) => reports.push(report));

describe('a year from another computer', () => {
  test('that goes on from ours, with nothing waiting, is taken in as it is', async () => {
    const { host, written } = await openWritten();
    reports.length = 0;
    const theirs = savedElsewhere(written, revisionOf(JSON.parse(written)), (d) => {
      d.months.feb.mat_tobak[0] = { desc: 'ICA', amount: 250, date: '' };
    });
    await arrive(host, yearFile(2026), theirs);

    assert.equal(cell('feb', 'mat_tobak', 0).amount, 250);
    assert.equal(cell('jan', 'inkomst', 0).amount, 100);
    assert.deepEqual(host.callsOf('save_data'), [], 'nothing to write: the file is it');
    assert.ok(
      statusTexts().some((text) => text.startsWith('Året uppdaterades från en annan dator')),
    );
    // The next save goes on from theirs.
    setAmount('mar', 'inkomst', 0, 5);
    await store.flushPendingSave();
    const next = revisionOf(JSON.parse(host.files.get(yearFile(2026))));
    assert.ok(descendsFrom(next, revisionOf(JSON.parse(theirs)).id));
    // Taking it in is a change like any other: undo brings ours back.
    store.undo();
    store.undo();
    assert.equal(cell('feb', 'mat_tobak', 0).amount, 0);
  });

  test('while our change waits, both changes are kept and the merge is written', async () => {
    const { host, written } = await openWritten();
    setAmount('jan', 'inkomst', 1, 7); // not yet written
    const theirs = savedElsewhere(written, revisionOf(JSON.parse(written)), (d) => {
      d.months.feb.mat_tobak[0].amount = 250;
    });
    await arrive(host, yearFile(2026), theirs);

    assert.equal(cell('jan', 'inkomst', 1).amount, 7);
    assert.equal(cell('feb', 'mat_tobak', 0).amount, 250);
    assert.deepEqual(store.shownYearConflicts(), []);
    const saved = JSON.parse(host.files.get(yearFile(2026)));
    assert.equal(saved.months.jan.inkomst[1].amount, 7);
    assert.equal(saved.months.feb.mat_tobak[0].amount, 250);
    assert.ok(descendsFrom(saved.revision, revisionOf(JSON.parse(theirs)).id));
    assert.equal(saveScheduler.hasUnsavedChanges(), false);
  });

  test('the same cell changed on both: the later save wins, the other is listed and kept', async () => {
    const { host, written } = await openWritten();
    const base = revisionOf(JSON.parse(written));
    env.timers.advance(1000);
    setAmount('jan', 'inkomst', 0, 111); // ours, saved now: earlier than theirs
    await store.flushPendingSave();
    const theirs = savedElsewhere(written, base, (d) => (d.months.jan.inkomst[0].amount = 222), {
      at: Date.now() + 60_000,
    });
    await arrive(host, yearFile(2026), theirs);

    assert.equal(cell('jan', 'inkomst', 0).amount, 222);
    const [conflict] = store.shownYearConflicts();
    assert.equal(store.shownYearConflicts().length, 1);
    assert.deepEqual(
      [
        conflict.month,
        conflict.catId,
        conflict.row,
        conflict.field,
        conflict.value,
        conflict.otherValue,
      ],
      ['jan', 'inkomst', 0, 'amount', 222, 111],
    );
    assert.equal(conflict.winner.computer, OTHER);
    const kept = host.callsOf('keep_year_version');
    assert.equal(kept.length, 1);
    assert.equal(JSON.parse(kept[0].args.data).months.jan.inkomst[0].amount, 111, 'our year kept');
  });

  test('our own write coming back, or an older one, changes nothing', async () => {
    const { host, written } = await openWritten();
    await arrive(host, yearFile(2026), written);
    assert.deepEqual(host.fileCommandNames(), ['take_year_arrivals', 'read_year_arrival']);
    assert.equal(cell('jan', 'inkomst', 0).amount, 100);
  });
});

describe('conflict copies', () => {
  test('of the shown year: merged, then moved out of the year folder', async () => {
    const { host, written } = await openWritten();
    const theirs = savedElsewhere(written, revisionOf(JSON.parse(written)), (d) => {
      d.spar.uttag[2] = { desc: 'Semester', amount: 900, date: '' };
    });
    await arrive(host, COPY, theirs);
    assert.equal(store.getData().spar.uttag[2].amount, 900);
    assert.equal(host.files.has(COPY), false);
    assert.deepEqual(
      host.callsOf('settle_conflict_copy').map((call) => call.args.name),
      [COPY],
    );
    assert.equal(JSON.parse(host.files.get(yearFile(2026))).spar.uttag[2].amount, 900);
  });

  test('of a year not shown: waits until that year is opened', async () => {
    const { host } = await openWritten();
    const other = storedText(2025, (d) => (d.months.maj.inkomst[0].amount = 42));
    const copy = 'slantfors-2025 (conflicted copy 2026-12-17 101500).json';
    host.files.set(yearFile(2025), storedText(2025));
    await arrive(host, copy, other, 2025);
    assert.deepEqual(yearSync.yearsWithWaitingCopies(), [2025]);
    assert.equal(host.files.has(copy), true);

    await store.loadData(2025);
    await yearSync.syncSettled();
    await settle();
    assert.deepEqual(yearSync.yearsWithWaitingCopies(), []);
    assert.equal(cell('maj', 'inkomst', 0).amount, 42);
    assert.equal(host.files.has(copy), false);
  });

  test('that is no readable year: reported and moved away, never merged', async () => {
    const { host } = await openWritten();
    reports.length = 0;
    await arrive(host, COPY, '{"year":2026,"months":');
    assert.equal(cell('jan', 'inkomst', 0).amount, 100);
    assert.equal(host.files.has(COPY), false);
    const report = reports.find((r) => r.level === 'error');
    assert.match(report.text, /kunde inte läsas och slogs inte ihop/);
    assert.equal(withoutRevision(host.files.get(yearFile(2026))).includes('"amount":100'), true);
  });
});

describe('a year that names no revision', () => {
  test('is merged with the year as this computer last wrote it', async () => {
    const { host, written } = await openWritten();
    setAmount('jan', 'inkomst', 1, 7); // ours, not yet written
    const byHand = JSON.parse(written);
    delete byHand.revision;
    byHand.months.feb.mat_tobak[0].amount = 250;
    await arrive(host, yearFile(2026), JSON.stringify(byHand));
    assert.equal(cell('jan', 'inkomst', 1).amount, 7, 'ours kept');
    assert.equal(cell('feb', 'mat_tobak', 0).amount, 250, 'theirs taken');
    assert.deepEqual(store.shownYearConflicts(), []);
  });
});

describe('a rewrite of the same year', () => {
  test('keeps its revision, so its time still says when the year changed', async () => {
    const { host, written } = await openWritten();
    setAmount('jan', 'inkomst', 0, 100); // left as it was: saved again
    await store.flushPendingSave();
    assert.equal(host.callsOf('save_data').length, 1);
    const again = host.files.get(yearFile(2026));
    assert.deepEqual(revisionOf(JSON.parse(again)), revisionOf(JSON.parse(written)));
    setAmount('jan', 'inkomst', 0, 101);
    await store.flushPendingSave();
    const changed = revisionOf(JSON.parse(host.files.get(yearFile(2026))));
    assert.notEqual(changed.id, revisionOf(JSON.parse(written)).id);
  });
});

describe('a conflict copy gone before it is read', () => {
  test('was merged by the other computer first: nothing to report', async () => {
    const { host } = await openWritten();
    reports.length = 0;
    host.arrivals.push({ name: COPY, year: 2026, conflict: true });
    await yearSync.takeYearArrivals();
    await settle();
    assert.deepEqual(
      reports.filter((r) => r.level === 'error'),
      [],
    );
    assert.deepEqual(host.callsOf('settle_conflict_copy'), []);
  });
});

describe('a cell left as it was just after the year was read', () => {
  test('is no change of ours: the year from elsewhere is taken in as it is', async () => {
    const stored = storedText(2026, (d) => {
      d.months.jan.inkomst[0] = { desc: 'Lön', amount: 100, date: '2026-01-25' };
    });
    const host = await openYear(2026, stored);
    setAmount('jan', 'inkomst', 0, 100); // a visit that changed nothing
    const theirs = savedElsewhere(stored, null, (d) => (d.months.jan.inkomst[0].amount = 300));
    await arrive(host, yearFile(2026), theirs);
    assert.equal(cell('jan', 'inkomst', 0).amount, 300);
    assert.deepEqual(store.shownYearConflicts(), []);
  });
});

describe('a year read before either computer wrote a revision', () => {
  test('is the common version: both sides keep their changes', async () => {
    const stored = storedText(2026);
    const host = await openYear(2026, stored);
    setAmount('jan', 'inkomst', 1, 7); // ours, not yet written
    const theirs = savedElsewhere(stored, null, (d) => (d.months.feb.mat_tobak[0].amount = 250));
    await arrive(host, yearFile(2026), theirs);
    assert.equal(cell('jan', 'inkomst', 1).amount, 7);
    assert.equal(cell('feb', 'mat_tobak', 0).amount, 250);
    assert.deepEqual(store.shownYearConflicts(), []);
  });
});

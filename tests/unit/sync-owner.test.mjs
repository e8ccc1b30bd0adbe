// The sync's own steps: what is typed is never cut by a year from elsewhere,
// no save writes over a year not yet taken in, a year changed outside the
// app keeps its change, and a wrong clock neither reorders saves nor hides a
// conflict.
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { saveScheduler, statusHub, store, yearSync } from './ui-modules.mjs';
import { settle, yearFile } from './fake-host.mjs';
import { env, useFakeEnvironment, openYear, storedText } from './store-setup.mjs';

const { nextRevision, revisionOf, sealedRevision, contentHash, descendsFrom } =
  await import('../../ui/js/year-revision.js');
const { CLOCK_TEXT } = await import('../../ui/js/sync-clock.js');
const { TYPING_WAIT_MS } = await import('../../ui/js/year-sync.js');

useFakeEnvironment();

const OTHER = 'Köksdatorn';
const COPY = 'slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json';

// A stand-in for the sheet's field being typed in.
const typing = {
  busy: false,
  waiting: [],
  active() {
    return this.busy;
  },
  left() {
    return new Promise((resume) => this.waiting.push(resume));
  },
  start() {
    this.busy = true;
  },
  leave() {
    this.busy = false;
    for (const resume of this.waiting.splice(0)) resume();
  },
};

const reports = [];
statusHub.onStatus((report) => reports.push(report));

// A year's text as the app writes it: the revision last, with the hash of
// the text before it.
function asWritten(data, revision) {
  const { revision: _, ...plainData } = data;
  const plain = JSON.stringify(plainData);
  const sealed = sealedRevision(revision, {
    hash: contentHash(plain),
    conflicts: revision.conflicts ?? [],
  });
  return `${plain.slice(0, -1)},"revision":${JSON.stringify(sealed)}}`;
}

// Another computer's save of `edit` on top of `from`.
function savedElsewhere(
  from,
  edit,
  { id = 'b'.repeat(16), at = Date.now() + 1000, conflicts } = {},
) {
  const data = JSON.parse(from);
  const fromRevision = revisionOf(data);
  edit(data);
  const revision = nextRevision(fromRevision, { id, now: at, computer: OTHER });
  if (conflicts) revision.conflicts = conflicts;
  return asWritten(data, revision);
}

const cell = (month, catId, row) => store.getEntry(catId, row, month);
const setAmount = (month, catId, row, amount) =>
  store.setCellField({ catId, row, month }, 'amount', amount, { undoStep: true });
const fileOf = (host) => JSON.parse(host.files.get(yearFile(2026)));

async function openWritten() {
  const host = await openYear(2026, storedText(2026));
  setAmount('jan', 'inkomst', 0, 100);
  await store.flushPendingSave();
  await settle();
  host.calls.length = 0;
  reports.length = 0;
  return { host, written: host.files.get(yearFile(2026)) };
}

// Puts `text` in the year folder and tells the page; answers the promise of
// its taking-in, which the caller may await or not.
function land(host, name, text) {
  host.files.set(name, text);
  host.arrivals.push({ name, year: 2026, conflict: name !== yearFile(2026) });
  return yearSync.takeYearArrivals();
}

async function settleAll() {
  for (let i = 0; i < 20; i += 1) await settle();
}

before(async () => {
  await openYear(2026, storedText(2026));
  yearSync.startYearSync({ typing });
});

describe('a field being typed in', () => {
  test('holds the arrival until it is left; what was typed is our side of the merge', async () => {
    const { host, written } = await openWritten();
    typing.start();
    const taken = land(
      host,
      yearFile(2026),
      savedElsewhere(written, (d) => (d.months.feb.mat_tobak[0].amount = 250)),
    );
    await settleAll();
    assert.equal(cell('feb', 'mat_tobak', 0).amount, 0, 'not taken in while typing');
    // "5", then "25" and Enter: the field commits 525 as it is left.
    setAmount('jan', 'inkomst', 1, 525);
    typing.leave();
    await taken;
    await store.flushPendingSave();
    assert.equal(cell('jan', 'inkomst', 1).amount, 525);
    assert.equal(cell('feb', 'mat_tobak', 0).amount, 250);
    assert.equal(fileOf(host).months.jan.inkomst[1].amount, 525);
    assert.equal(fileOf(host).months.feb.mat_tobak[0].amount, 250);
  });

  test('held no longer than the wait; nothing half typed is committed', async () => {
    const { host, written } = await openWritten();
    typing.start();
    const taken = land(
      host,
      yearFile(2026),
      savedElsewhere(written, (d) => (d.months.feb.mat_tobak[0].amount = 250)),
    );
    await settleAll();
    env.timers.advance(TYPING_WAIT_MS - 1);
    await settleAll();
    assert.equal(cell('feb', 'mat_tobak', 0).amount, 0);
    env.timers.advance(1);
    await taken;
    assert.equal(cell('feb', 'mat_tobak', 0).amount, 250);
    assert.equal(cell('jan', 'inkomst', 1).amount, 0, 'the field itself commits, later');
    typing.leave();
  });
});

describe('saves while a year is taken in', () => {
  test('a save timer that fires mid-merge waits, and then writes both sides', async () => {
    const { host, written } = await openWritten();
    setAmount('jan', 'inkomst', 1, 7); // ours, waiting for its timer
    host.holding = true; // the merge's reads wait
    const taken = land(
      host,
      yearFile(2026),
      savedElsewhere(written, (d) => (d.months.feb.mat_tobak[0].amount = 250)),
    );
    await settleAll();
    env.timers.advance(5000); // every save timer fires
    // An edit made while the merge reads is kept too.
    setAmount('jan', 'inkomst', 2, 8);
    env.timers.advance(5000);
    await settleAll();
    assert.deepEqual(host.callsOf('save_data'), [], 'no save while the arrival is weighed');
    host.holding = false;
    host.release();
    await taken;
    await store.flushPendingSave();
    const saved = fileOf(host);
    assert.deepEqual(
      [saved.months.jan.inkomst[1].amount, saved.months.jan.inkomst[2].amount],
      [7, 8],
    );
    assert.equal(saved.months.feb.mat_tobak[0].amount, 250);
    assert.equal(saveScheduler.hasUnsavedChanges(), false);
  });

  test('a save over a file changed since it was read is refused, and the year taken in', async () => {
    const { host, written } = await openWritten();
    // Landed, but the watch has not yet told the page.
    host.files.set(
      yearFile(2026),
      savedElsewhere(written, (d) => (d.months.feb.mat_tobak[0].amount = 250)),
    );
    setAmount('jan', 'inkomst', 1, 7);
    // One flush, as a close does: it waits for the year taken in and its write.
    assert.equal(await store.flushPendingSave(), null);
    const saved = fileOf(host);
    assert.equal(saved.months.jan.inkomst[1].amount, 7);
    assert.equal(saved.months.feb.mat_tobak[0].amount, 250);
    assert.equal(saveScheduler.hasUnsavedChanges(), false);
    assert.deepEqual(
      reports.filter((r) => r.level === 'error'),
      [],
      'a refusal of this kind is no failure to show',
    );
  });
});

describe('a year changed outside the app that kept its revision', () => {
  // [what lands, its name]
  const cases = [
    ['the year file itself', yearFile(2026)],
    ['a conflict copy', COPY],
  ];
  for (const [what, name] of cases) {
    test(`${what}: shown, and kept by the next save`, async () => {
      const { host, written } = await openWritten();
      const byScript = written.replace('"amount":100', '"amount":4242');
      assert.notEqual(byScript, written);
      await land(host, name, byScript);
      await store.flushPendingSave();
      assert.equal(cell('jan', 'inkomst', 0).amount, 4242);
      setAmount('mar', 'inkomst', 0, 5);
      await store.flushPendingSave();
      const saved = fileOf(host);
      assert.equal(saved.months.jan.inkomst[0].amount, 4242);
      assert.equal(saved.months.mar.inkomst[0].amount, 5);
    });
  }

  test('our own file coming back unchanged is still nothing new', async () => {
    const { host, written } = await openWritten();
    await land(host, yearFile(2026), written);
    assert.deepEqual(host.callsOf('save_data'), []);
  });
});

describe('a clock that runs ahead', () => {
  test('is named, and never dates a save before the one it goes on from', async () => {
    const { host, written } = await openWritten();
    const twoHoursAhead = Date.now() + 2 * 3600_000;
    const theirs = savedElsewhere(written, (d) => (d.months.feb.mat_tobak[0].amount = 333), {
      at: twoHoursAhead,
    });
    await land(host, yearFile(2026), theirs);
    assert.ok(reports.some((r) => r.text?.startsWith(`${CLOCK_TEXT} 2 timmar före`)));
    setAmount('feb', 'mat_tobak', 1, 444);
    await store.flushPendingSave();
    const next = fileOf(host).revision;
    assert.ok(Date.parse(next.savedAt) > Date.parse(revisionOf(JSON.parse(theirs)).savedAt));
    assert.ok(descendsFrom(next, revisionOf(JSON.parse(theirs)).id));
  });

  test('a merge elsewhere that decided against us is listed here, until the list is closed', async () => {
    const { host, written } = await openWritten();
    const conflict = {
      kind: 'cell',
      month: 'feb',
      catId: 'mat_tobak',
      row: 0,
      field: 'amount',
      value: 333,
      otherValue: 444,
      winner: { computer: OTHER, savedAt: new Date(Date.now() + 7200_000).toISOString() },
      other: { computer: 'Datorn', savedAt: new Date().toISOString() },
    };
    const merged = savedElsewhere(written, (d) => (d.months.feb.mat_tobak[0].amount = 333), {
      conflicts: [conflict],
    });
    await land(host, yearFile(2026), merged);
    assert.equal(store.shownYearConflicts().length, 1);
    assert.equal(store.shownYearConflicts()[0].otherValue, 444);
    // The other computer saves again: its record carries no conflicts now.
    const later = savedElsewhere(merged, (d) => (d.months.mar.inkomst[0].amount = 1), {
      id: 'c'.repeat(16),
      at: Date.now() + 2000,
    });
    await land(host, yearFile(2026), later);
    assert.equal(store.shownYearConflicts().length, 1, 'a reload does not empty the list');
    yearSync.conflictsSeen();
    assert.equal(store.shownYearConflicts().length, 0);
  });

  test('no save follows a reload without a change of its own', async () => {
    const { host, written } = await openWritten();
    setAmount('jan', 'inkomst', 0, 100); // a cell left as it was: counted, changes nothing
    await land(
      host,
      yearFile(2026),
      savedElsewhere(written, (d) => (d.months.feb.mat_tobak[0].amount = 250), {
        at: Date.now() + 7200_000,
      }),
    );
    env.timers.advance(10_000);
    await settleAll();
    assert.deepEqual(host.callsOf('save_data'), []);
    assert.equal(saveScheduler.hasUnsavedChanges(), false);
  });
});

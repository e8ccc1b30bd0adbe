// The backup copy kept when a year file could not be read: offered back at
// every later load of the year until the user restores it or keeps the new
// year, and listed among the year's versions.
import { test, describe, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { statusHub, store, undoHistory, yearVersions } from './ui-modules.mjs';
import { SET_ASIDE_TIME, installFakeHost, settle, yearFile } from './fake-host.mjs';
import { env, useFakeEnvironment, storedText } from './store-setup.mjs';

useFakeEnvironment();

const CHOICES = ['ÅTERSTÄLL', 'BEHÅLL DET NYA ÅRET'];

const withIncome = (year, amount) =>
  storedText(year, (d) => {
    d.months.jan.inkomst[0] = { desc: 'Lön', amount, date: '' };
  });

let reports = [];
let stopReports = () => {};
beforeEach(() => {
  reports = [];
  stopReports = statusHub.onStatus((report) => reports.push(report));
});
afterEach(() => stopReports());

const yearReports = (year) => reports.filter((report) => report.topic === `year-${year}`);

// A year whose file was cut short at an earlier start: it was set aside, its
// good backup copy kept, and an edit of the new year saved since.
async function damagedEarlier(year) {
  await store.flushPendingSave();
  const good = withIncome(year, 31000);
  const host = installFakeHost({ [yearFile(year)]: good.slice(0, 80) });
  host.backup.set(yearFile(year), good);
  await store.loadData(year);
  store.setCellField({ catId: 'inkomst', row: 0, month: 'feb' }, 'amount', 7);
  assert.equal(await store.flushPendingSave(), null);
  undoHistory.clearUndoHistory();
  host.calls.length = 0;
  reports.length = 0;
  return host;
}

// Another start: the year loaded, drawn, and then asked about.
async function start(year) {
  await store.loadData(year);
  return store.offerKeptCopy(year);
}

describe('a kept copy of the shown year', () => {
  test('is offered at every later start, after the load, until a choice is made', async () => {
    const host = await damagedEarlier(2301);
    for (let round = 1; round <= 2; round += 1) {
      reports.length = 0;
      await store.loadData(2301);
      // The load itself asks nothing more, so the first sheet never waits.
      assert.deepEqual(host.fileCommandNames().slice(-1), ['load_data']);
      assert.equal(await store.offerKeptCopy(2301), true, `start ${round}`);
      const [offer] = yearReports(2301).filter((report) => report.level === 'error');
      assert.ok(offer.text.startsWith('Årsfilen för 2301 kunde inte läsas vid en tidigare start.'));
      assert.match(offer.text, /Backupen av året sparades undan .*2026.* och finns kvar\.$/);
      assert.equal(offer.dismissable, false);
      assert.deepEqual(
        offer.actions.map((action) => action.label),
        CHOICES,
      );
    }
    assert.deepEqual(host.callsOf('settle_kept_copies'), [], 'nothing settled without a choice');
    assert.equal(store.getData().months.feb.inkomst[0].amount, 7);
  });

  const choices = [
    // [choice, January income shown and stored after it, what undo brings back]
    ['ÅTERSTÄLL', 31000, 0],
    ['BEHÅLL DET NYA ÅRET', 0, null],
  ];
  for (const [label, income, undone] of choices) {
    test(`${label} settles the kept copies, and the offer does not come back`, async () => {
      const host = await damagedEarlier(2302);
      await start(2302);
      const offer = yearReports(2302).at(-1);
      await offer.actions[CHOICES.indexOf(label)].run();

      assert.equal(store.getData().months.jan.inkomst[0].amount, income);
      const stored = JSON.parse(host.files.get(yearFile(2302)));
      assert.equal(stored.months.jan.inkomst[0].amount, income);
      assert.equal(stored.months.feb.inkomst[0].amount, label === 'ÅTERSTÄLL' ? 0 : 7);
      // The restored year is on disk before the copy it came from is moved.
      const names = host.commandNames();
      assert.deepEqual(host.callsOf('settle_kept_copies').at(-1).args, { year: 2302 });
      if (label === 'ÅTERSTÄLL') {
        assert.ok(
          names.lastIndexOf('save_data') < names.indexOf('settle_kept_copies'),
          names.join(),
        );
      }
      assert.deepEqual(yearReports(2302).at(-1), { topic: 'year-2302', level: 'clear' });
      // The copy is still there to restore, now as a dated version.
      assert.ok([...host.backup.keys()].every((name) => !name.includes('.kept-')));
      assert.equal(host.history.size, 1);
      assert.equal(store.undo(), undone !== null);
      if (undone !== null) assert.equal(store.getData().months.jan.inkomst[0].amount, undone);

      reports.length = 0;
      assert.equal(await start(2302), false);
      assert.deepEqual(
        yearReports(2302).filter((report) => report.level === 'error'),
        [],
      );
    });
  }

  test('a choice the host cannot carry out leaves the copy, and the offer comes back', async () => {
    const host = await damagedEarlier(2303);
    await start(2303);
    host.failures.set('settle_kept_copies', 'Permission denied (os error 13)');
    await assert.rejects(yearReports(2303).at(-1).actions[1].run(), /Permission denied/);
    assert.ok([...host.backup.keys()].some((name) => name.includes('.kept-')));
    host.failures.delete('settle_kept_copies');
    assert.equal(await start(2303), true);
  });

  test('the start that finds the file damaged offers once, with the reason', async () => {
    const good = withIncome(2304, 500);
    const host = installFakeHost({ [yearFile(2304)]: '0' });
    host.backup.set(yearFile(2304), good);
    await store.loadData(2304);
    const [offer] = yearReports(2304);
    assert.ok(offer.text.startsWith('Årsfilen för 2304 kunde inte läsas. Den ligger kvar som'));
    assert.deepEqual(
      offer.actions.map((action) => action.label),
      CHOICES,
    );
    assert.equal(await store.offerKeptCopy(2304), false);
    assert.equal(yearReports(2304).length, 1);
    assert.deepEqual(host.callsOf('list_year_versions'), []);
  });

  test('a switch to another year takes the offer away; coming back brings it again', async () => {
    await damagedEarlier(2305);
    await start(2305);
    await start(2306);
    assert.deepEqual(yearReports(2305).at(-1), { topic: 'year-2305', level: 'clear' });
    assert.equal(await start(2305), true);
  });

  const nothing = [
    ['no kept copy', (host) => host.backup.set(yearFile(2310), withIncome(2310, 1)), null],
    [
      'a kept copy that cannot be read',
      (host) => host.backup.set(`${yearFile(2310)}.kept-20260105T101500Z`, '{"categories":'),
      null,
    ],
    [
      'versions that cannot be listed',
      (host) => {
        host.backup.set(`${yearFile(2310)}.kept-20260105T101500Z`, withIncome(2310, 1));
        host.failures.set('list_year_versions', 'Input/output error (os error 5)');
      },
      'Input/output error',
    ],
  ];
  for (const [label, prepare, warning] of nothing) {
    test(`${label}: nothing is offered`, async () => {
      await store.flushPendingSave();
      const host = installFakeHost({ [yearFile(2310)]: withIncome(2310, 1) });
      prepare(host);
      assert.equal(await start(2310), false);
      assert.deepEqual(
        yearReports(2310).filter((report) => report.level === 'error'),
        [],
      );
      if (warning) assert.ok(env.output.lines.warn.some((line) => line.includes(warning)));
    });
  }

  test('a year no longer shown is not asked about', async () => {
    const host = await damagedEarlier(2311);
    await store.loadData(2312);
    assert.equal(await store.offerKeptCopy(2311), false);
    assert.deepEqual(host.callsOf('list_year_versions'), []);
  });
});

describe('kept copies among the versions', () => {
  test('listed as kept, with the time of the set-aside; a future one is marked', async () => {
    const host = await damagedEarlier(2320);
    const text = withIncome(2320, 5);
    host.history.set('future', { year: 2320, text, time: 4102444800, future: true });
    const versions = await yearVersions.yearVersions(2320);
    assert.deepEqual(
      versions.map(({ kept, future, time, totals }) => [kept, future, time, totals?.yearIn]),
      [
        [true, false, SET_ASIDE_TIME, 31000],
        [false, true, 4102444800, 5],
      ],
    );
  });

  test('restoring a kept copy from the list is the choice its offer waits for', async () => {
    const host = await damagedEarlier(2321);
    const [kept] = await yearVersions.yearVersions(2321);
    await yearVersions.restoreYearVersion(2321, kept.name);
    await settle();
    assert.equal(store.getData().months.jan.inkomst[0].amount, 31000);
    assert.equal(host.callsOf('settle_kept_copies').length, 1);
    assert.equal(await start(2321), false);
  });
});

// A year file that leaves the year folder, or arrives damaged, is an event
// the user decides on: never an empty year written in silence.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { saveScheduler, statusHub, store, yearSync } from './ui-modules.mjs';
import { settle, yearFile } from './fake-host.mjs';
import { env, useFakeEnvironment, openYear, storedText } from './store-setup.mjs';

const { WRITE_BACK_LABEL, CLOSE_YEAR_LABEL, PUT_BACK_LABEL, START_EMPTY_LABEL, removedText } =
  await import('../../ui/js/year-gone.js');

useFakeEnvironment();

const reports = [];
statusHub.onStatus((report) => reports.push(report));

const cell = (month, catId, row) => store.getEntry(catId, row, month);
const setAmount = (month, catId, row, amount) =>
  store.setCellField({ catId, row, month }, 'amount', amount, { undoStep: true });

async function settleAll() {
  for (let i = 0; i < 20; i += 1) await settle();
}

function lastReportOf(topic) {
  return reports.filter((report) => report.topic === topic).at(-1);
}

function action(report, label) {
  const found = report?.actions?.find((candidate) => candidate.label === label);
  assert.ok(found, `no ${label} on the line`);
  return found.run;
}

async function openWritten() {
  const host = await openYear(2026, storedText(2026));
  setAmount('jan', 'inkomst', 0, 100);
  await store.flushPendingSave();
  host.calls.length = 0;
  reports.length = 0;
  return host;
}

async function removeYearFile(host) {
  host.files.delete(yearFile(2026));
  host.arrivals.push({ name: yearFile(2026), year: 2026, conflict: false, kind: 'removed' });
  await yearSync.takeYearArrivals();
  await settleAll();
}

describe('a year file removed while the app runs', () => {
  test('is said, and nothing is written until the user chooses', async () => {
    const host = await openWritten();
    await removeYearFile(host);
    const report = lastReportOf('year-gone-2026');
    assert.equal(report.level, 'error');
    assert.ok(report.text.startsWith(removedText(2026)));
    assert.equal(cell('jan', 'inkomst', 0).amount, 100, 'the year stays shown');
    setAmount('jan', 'inkomst', 1, 5);
    env.timers.advance(10_000);
    await settleAll();
    assert.deepEqual(host.callsOf('save_data'), []);
    assert.equal(host.files.has(yearFile(2026)), false);
  });

  test(`${WRITE_BACK_LABEL} writes the year as shown back, edits made meanwhile too`, async () => {
    const host = await openWritten();
    await removeYearFile(host);
    setAmount('jan', 'inkomst', 1, 5);
    await action(lastReportOf('year-gone-2026'), WRITE_BACK_LABEL)();
    await store.flushPendingSave();
    const saved = JSON.parse(host.files.get(yearFile(2026)));
    assert.deepEqual(
      [saved.months.jan.inkomst[0].amount, saved.months.jan.inkomst[1].amount],
      [100, 5],
    );
    assert.equal(host.callsOf('save_data')[0].args.replaceChanged, true);
    assert.equal(lastReportOf('year-gone-2026').level, 'clear');
    assert.equal(saveScheduler.hasUnsavedChanges(), false);
  });

  test(`${CLOSE_YEAR_LABEL} keeps the year as a version and shows what the folder holds`, async () => {
    const host = await openWritten();
    await removeYearFile(host);
    await action(lastReportOf('year-gone-2026'), CLOSE_YEAR_LABEL)();
    await settleAll();
    const [kept] = host.callsOf('keep_year_version');
    assert.equal(JSON.parse(kept.args.data).months.jan.inkomst[0].amount, 100);
    assert.equal(cell('jan', 'inkomst', 0).amount, 0, 'the folder holds no year now');
    assert.equal(host.files.has(yearFile(2026)), false, 'nothing written');
    assert.deepEqual(host.callsOf('find_year_elsewhere'), [], 'not offered back after closing');
  });
});

// Another year than the tests above closed: a closed year is not offered again.
describe('a year missing at a load that this computer knows', () => {
  const known = storedText(
    2027,
    (d) => (d.months.feb.mat_tobak[0] = { desc: 'ICA', amount: 250, date: '' }),
  );

  test(`is offered back; ${PUT_BACK_LABEL} puts it in place as a change and writes it`, async () => {
    const host = await openYear(2027, undefined);
    reports.length = 0;
    host.elsewhere.set(2027, { data: known, from: 'backup', time: '2027-12-17T10:15:00Z' });
    await store.loadData(2027);
    await settleAll();
    const offer = lastReportOf('year-gone-2027');
    assert.match(offer.text, /finns inte i årsmappen, men backupkopian/);
    assert.equal(cell('feb', 'mat_tobak', 0).amount, 0);
    await action(offer, PUT_BACK_LABEL)();
    await store.flushPendingSave();
    assert.equal(cell('feb', 'mat_tobak', 0).amount, 250);
    assert.equal(JSON.parse(host.files.get(yearFile(2027))).months.feb.mat_tobak[0].amount, 250);
    store.undo();
    assert.equal(cell('feb', 'mat_tobak', 0).amount, 0, 'undo takes it back');
  });

  test(`${START_EMPTY_LABEL} leaves the empty year, unwritten`, async () => {
    const host = await openYear(2027, undefined);
    reports.length = 0;
    host.elsewhere.set(2027, { data: known, from: 'revision', time: '2027-12-17T10:15:00Z' });
    await store.loadData(2027);
    await settleAll();
    action(lastReportOf('year-gone-2027'), START_EMPTY_LABEL)();
    assert.equal(lastReportOf('year-gone-2027').level, 'clear');
    env.timers.advance(10_000);
    await settleAll();
    assert.deepEqual(host.callsOf('save_data'), []);
  });

  test('a year nobody knows is simply new', async () => {
    await openYear(2031, undefined);
    reports.length = 0;
    await store.loadData(2031);
    await settleAll();
    assert.equal(lastReportOf('year-gone-2031'), undefined);
  });
});

describe('a damaged arrival', () => {
  // [what, the arrival's extra members, whether the year is written back]
  const cases = [
    ['the year file, moved out', { conflict: false, movedTo: '/data/Undanlagt/2026/x' }, true],
    ['the year file, that could not be moved', { conflict: false, movedTo: '' }, false],
    ['a conflict copy', { conflict: true, movedTo: '/data/Undanlagt/2026/y' }, false],
  ];
  for (const [what, extra, writesBack] of cases) {
    test(`${what}: told once${writesBack ? ', the good year written back' : ''}`, async () => {
      const host = await openWritten();
      const name = extra.conflict
        ? 'slantfors-2026.sync-conflict-20261217-101500-AB.json'
        : yearFile(2026);
      host.files.delete(yearFile(2026));
      host.arrivals.push({
        name,
        year: 2026,
        kind: 'damaged',
        reason: 'Filen är inte en läsbar årsfil',
        ...extra,
      });
      await yearSync.takeYearArrivals();
      await settleAll();
      const told = reports.filter((report) => report.topic === `sync-damaged-${name}`);
      assert.equal(told.length, 1);
      assert.match(told[0].text, /Filen är inte en läsbar årsfil/);
      assert.equal(host.files.has(yearFile(2026)), writesBack);
      if (writesBack) {
        assert.equal(JSON.parse(host.files.get(yearFile(2026))).months.jan.inkomst[0].amount, 100);
      }
    });
  }
});

describe('a year file that is no plain file', () => {
  test('moved aside by the save is reported', async () => {
    const host = await openWritten();
    host.backupAnswer = () => ({
      backup: 'written',
      setAside: {
        name: yearFile(2026),
        movedTo: '/data/Undanlagt/2026/slantfors-2026.json.20261218-101500',
      },
    });
    setAmount('jan', 'inkomst', 1, 5);
    await store.flushPendingSave();
    const report = lastReportOf('set-aside-entry-2026');
    assert.match(report.text, /ingen vanlig fil.*Undanlagt/);
  });
});

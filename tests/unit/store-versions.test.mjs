// Earlier versions of a year from the backup history: listed with their
// totals, and one put back in place of the year file.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { store, yearVersions } from './ui-modules.mjs';
import { yearFile } from './fake-host.mjs';
import { useFakeEnvironment, openYear, storedText } from './store-setup.mjs';

useFakeEnvironment();

// The host's side of the history: versions by name, restore keeps the file.
function withHistory(host, versions) {
  const answer = host.answer.bind(host);
  host.answer = async (command, args) => {
    switch (command) {
      case 'list_year_versions':
        return Object.keys(versions).map((name, i) => ({ name, time: 1000 - i, size: 1 }));
      case 'load_year_version':
        if (!(args.name in versions)) throw 'den versionen finns inte';
        return versions[args.name];
      case 'restore_year_version':
        versions['kept'] = host.files.get(yearFile(args.year));
        host.files.set(yearFile(args.year), versions[args.name]);
        return { kept: 'kept' };
      default:
        return answer(command, args);
    }
  };
}

const withIncome = (year, amount) =>
  storedText(year, (d) => {
    d.months.mar.inkomst[0] = { desc: 'Lön', amount, date: '' };
    d.months.mar.mat_tobak[0] = { desc: 'Mat', amount: 100, date: '' };
  });

describe('year versions', () => {
  test('each version comes with its year totals; an unreadable one with none', async () => {
    const host = await openYear(2026, withIncome(2026, 5));
    withHistory(host, { new: withIncome(2026, 900), old: withIncome(2026, 300), bad: '{"ca' });
    const versions = await yearVersions.yearVersions(2026);
    assert.deepEqual(
      versions.map((v) => [v.name, v.totals]),
      [
        ['new', { yearIn: 900, yearUt: 100, yearKvar: 800 }],
        ['old', { yearIn: 300, yearUt: 100, yearKvar: 200 }],
        ['bad', null],
      ],
    );
  });

  test('each version names the computer that wrote it, when the host says', async () => {
    const host = await openYear(2026, withIncome(2026, 5));
    const listed = [
      { name: 'a', computer: 'Köksdatorn', shown: 'Köksdatorn' },
      { name: 'b', shown: null },
      { name: 'c', computer: '', shown: null },
      { name: 'd', computer: 7, shown: null },
    ];
    const answer = host.answer.bind(host);
    host.answer = async (command, args) => {
      if (command === 'list_year_versions') {
        return listed.map(({ name, computer }, i) => ({ name, time: 1000 - i, size: 1, computer }));
      }
      if (command === 'load_year_version') return withIncome(2026, 1);
      return answer(command, args);
    };
    const versions = await yearVersions.yearVersions(2026);
    assert.deepEqual(
      versions.map((v) => [v.name, v.computer]),
      listed.map(({ name, shown }) => [name, shown]),
    );
  });

  test('restoring writes what is pending first, then shows the version from disk', async () => {
    const host = await openYear(2026, withIncome(2026, 5));
    const versions = { old: withIncome(2026, 300) };
    withHistory(host, versions);
    store.setCellField({ catId: 'inkomst', row: 0, month: 'jan' }, 'amount', 77);
    await yearVersions.restoreYearVersion(2026, 'old');
    const names = host.commandNames();
    assert.ok(names.indexOf('save_data') < names.indexOf('restore_year_version'), names.join());
    assert.equal(store.getData().months.mar.inkomst[0].amount, 300);
    assert.equal(store.undo(), false, 'the old year is not one undo away');
    // What was pending was written, and so kept as a version of its own.
    assert.equal(JSON.parse(versions.kept).months.jan.inkomst[0].amount, 77);
  });

  test('a change that cannot be written stops the restore', async () => {
    const host = await openYear(2026, withIncome(2026, 5));
    withHistory(host, { old: withIncome(2026, 300) });
    host.failures.set('save_data', 'Read-only file system (os error 30)');
    store.setCellField({ catId: 'inkomst', row: 0, month: 'jan' }, 'amount', 77);
    await assert.rejects(yearVersions.restoreYearVersion(2026, 'old'), /Read-only file system/);
    assert.deepEqual(host.callsOf('restore_year_version'), []);
    assert.equal(store.getData().months.jan.inkomst[0].amount, 77);
  });
});

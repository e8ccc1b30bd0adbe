// The year files' own folder, as the page sees it: a folder that is not
// there leaves the year unread (never set aside, never written over), and a
// move names the new folder in the settings only once the host has copied
// every year there.
import { test, describe, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { statusHub, store } from './ui-modules.mjs';
import { installFakeHost, settle, yearFile } from './fake-host.mjs';
import { env, useFakeEnvironment, storedText } from './store-setup.mjs';

const { moveYearFiles } = await import('../../ui/js/year-folder.js');

useFakeEnvironment();

const MISSING = 'årsmappen /media/sync finns inte';
const withIncome = (year, amount) =>
  storedText(year, (d) => {
    d.months.jan.inkomst[0] = { desc: 'Lön', amount, date: '' };
  });
const incomeOf = (text) => JSON.parse(text).months.jan.inkomst[0].amount;

let reports = [];
let stopReports = () => {};
beforeEach(() => {
  reports = [];
  stopReports = statusHub.onStatus((report) => reports.push(report));
});
afterEach(() => stopReports());

describe('a year folder that is not there', () => {
  test('leaves the year unread: nothing set aside or written, said with a way to read it again', async () => {
    await store.flushPendingSave();
    const host = installFakeHost({ [yearFile(2401)]: withIncome(2401, 31000) });
    host.failures.set('load_data', MISSING);
    await store.loadData(2401);
    store.setCellField({ catId: 'inkomst', row: 0, month: 'jan' }, 'amount', 5);
    env.timers.advance(500);
    await settle();

    assert.deepEqual(host.callsOf('set_aside_year_file'), []);
    assert.deepEqual(host.callsOf('save_data'), []);
    const [said] = reports.filter((report) => report.topic === 'year-2401');
    assert.equal(said.level, 'error');
    assert.equal(
      said.text,
      `Året 2401 kunde inte läsas: ${MISSING}. Inget sparas förrän året lästs in.`,
    );
    assert.equal(said.action.label, 'LÄS IN IGEN');
    assert.ok(reports.some((report) => report.topic === 'save' && report.text.includes(MISSING)));

    // The drive is back: the stored year is read, and the empty one shown
    // meanwhile cannot come back by undo.
    host.failures.delete('load_data');
    await said.action.run();
    assert.equal(store.getData().months.jan.inkomst[0].amount, 31000);
    assert.equal(store.undo(), false);
    store.setCellField({ catId: 'inkomst', row: 0, month: 'jan' }, 'amount', 32000);
    assert.equal(await store.flushPendingSave(), null);
    assert.equal(incomeOf(host.files.get(yearFile(2401))), 32000);
    assert.deepEqual(host.callsOf('set_aside_year_file'), []);
  });

  test('a damaged year file is still set aside as before', async () => {
    await store.flushPendingSave();
    const host = installFakeHost({ [yearFile(2402)]: '{ cut short' });
    await store.loadData(2402);
    assert.equal(host.callsOf('set_aside_year_file').length, 1);
  });
});

describe('moving the year files', () => {
  const TO = '/media/sync';
  const FROM = '/home/anna/.local/share/slantfors';

  // A fake host that also copies years, or refuses as told.
  function hostThatMoves({ refusal = null, settingsRefusal = null } = {}) {
    const host = installFakeHost();
    const answer = host.answer;
    host.answer = async (command, args) => {
      if (command === 'move_year_folder') {
        if (refusal) throw refusal;
        return { years: [2025, 2026], from: FROM };
      }
      if (command === 'save_settings') {
        if (settingsRefusal) throw settingsRefusal;
        return { backup: 'written' };
      }
      return answer(command, args);
    };
    return host;
  }

  const recordOf = (settings) => ({
    getSettings: () => settings,
    saveSettings: (record) => globalThis.host.invoke('save_settings', { settings: record }),
  });

  test('switches only after the copy, then reads the shown year again', async () => {
    const host = hostThatMoves();
    const settings = { backup_path: '/b', theme: 'dark' };
    const order = [];
    const text = await moveYearFiles(TO, recordOf(settings), () => order.push('read again'));
    assert.equal(text, `Årsfilerna kopierades till ${TO}. De gamla filerna finns kvar i ${FROM}.`);
    assert.deepEqual(host.commandNames(), ['move_year_folder', 'save_settings']);
    assert.deepEqual(host.callsOf('move_year_folder')[0].args, { to: TO });
    assert.deepEqual(host.callsOf('save_settings')[0].args.settings, {
      backup_path: '/b',
      theme: 'dark',
      year_path: TO,
    });
    assert.deepEqual(order, ['read again']);
  });

  const failures = [
    // [what fails, how the host answers]
    ['the copy', { refusal: 'slantfors-2026.json finns redan i /media/sync med annat innehåll' }],
    ['the settings save', { settingsRefusal: 'disken är full (fel 28)' }],
  ];
  for (const [what, answers] of failures) {
    test(`${what} failing switches nothing and says why`, async () => {
      const host = hostThatMoves(answers);
      const settings = { backup_path: '/b', year_path: '/old' };
      let readAgain = false;
      await assert.rejects(
        moveYearFiles(TO, recordOf(settings), () => (readAgain = true)),
        (error) => error === (answers.refusal ?? answers.settingsRefusal),
      );
      assert.equal(settings.year_path, '/old');
      assert.equal(readAgain, false);
      if (answers.refusal) assert.deepEqual(host.callsOf('save_settings'), []);
    });
  }

  test('a change that cannot be written first stops the move', async () => {
    await store.flushPendingSave();
    const host = hostThatMoves();
    await store.loadData(2403);
    host.failures.set('save_data', 'disken är full (fel 28)');
    store.setCellField({ catId: 'inkomst', row: 0, month: 'jan' }, 'amount', 7);
    await assert.rejects(
      moveYearFiles(TO, recordOf({ backup_path: '/b' }), () => {}),
      /ändringarna är inte sparade \(disken är full \(fel 28\)\)/,
    );
    assert.deepEqual(host.callsOf('move_year_folder'), []);
    host.failures.delete('save_data');
    await store.flushPendingSave();
  });
});

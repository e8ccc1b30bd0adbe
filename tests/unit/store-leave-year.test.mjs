// Leaving the shown year for another: a change still waiting is written
// first, then the year as it stands; a change that cannot be written keeps
// the year, so that nothing is loaded over it.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { saveScheduler, store } from './ui-modules.mjs';
import { settle, yearFile } from './fake-host.mjs';
import { openYear, storedText, useFakeEnvironment } from './store-setup.mjs';

useFakeEnvironment();

const firstIncome = { catId: 'inkomst', row: 0, month: 'jan' };
const storedAmount = (host) =>
  JSON.parse(host.files.get(yearFile(2026))).months.jan.inkomst[0].amount;

describe('leaving the shown year', () => {
  // [what, before leaving, what leaveYear answers, writes of the year, amount stored]
  const cases = [
    ['with nothing waiting, the year is written as it stands', () => {}, null, 1, 0],
    [
      'a change waiting for its timer is written, and the year after it',
      () => store.setCellField(firstIncome, 'amount', 10),
      null,
      2,
      10,
    ],
    [
      'a change that cannot be written keeps the year unwritten, and says why',
      (host) => {
        host.failures.set('save_data', 'Disken är full');
        store.setCellField(firstIncome, 'amount', 10);
      },
      /Disken är full/,
      // The change is tried at once and once more; the year itself is not.
      2,
      0,
    ],
  ];
  for (const [what, before, answer, writes, amount] of cases) {
    test(what, async () => {
      const host = await openYear(2026, storedText(2026));
      before(host);
      const reason = await store.leaveYear();
      if (answer === null) assert.equal(reason, null);
      else assert.match(reason, answer);
      assert.equal(host.callsOf('save_data').length, writes);
      assert.equal(storedAmount(host), amount);
      assert.equal(saveScheduler.hasUnsavedChanges(), answer !== null);
      host.failures.clear();
      await store.flushPendingSave();
      await settle();
    });
  }
});

// The change not yet saved, held by the host: handed over a moment after the frame,
// once for the changes made until then, dropped when a save of all of them
// lands, and offered back to a page loaded again after its process ended.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { saveScheduler, store, yearFiles } from './ui-modules.mjs';
import { settle, withoutRevision, yearFile } from './fake-host.mjs';
import { env, openYear, storedText, useFakeEnvironment } from './store-setup.mjs';

useFakeEnvironment();

const cellOf = (row) => ({ catId: 'inkomst', row, month: 'jan' });

// Runs the timers that fall due within `ms` and lets the host's answers in.
async function after(ms) {
  env.timers.advance(ms);
  await settle();
}

describe('handing the change to the host', () => {
  test('not in the commit itself; once after the frame for every change made until then', async () => {
    const host = await openYear(2026, storedText(2026));
    store.setCellField(cellOf(0), 'amount', 10);
    store.setCellField(cellOf(1), 'amount', 20);
    assert.deepEqual(host.callsOf('hold_pending_change'), []);
    await after(99);
    assert.deepEqual(host.callsOf('hold_pending_change'), []);
    await after(1);
    const holds = host.callsOf('hold_pending_change');
    assert.equal(holds.length, 1);
    assert.equal(holds[0].args.year, 2026);
    const held = JSON.parse(holds[0].args.data);
    assert.deepEqual(
      [held.months.jan.inkomst[0].amount, held.months.jan.inkomst[1].amount],
      [10, 20],
    );
    // The text held is the text the save then writes, but for its revision.
    await after(2000);
    assert.equal(withoutRevision(host.files.get(yearFile(2026))), holds[0].args.data);
  });

  // [what happens between the hand-over and the save's answer, held after it]
  const cases = [
    ['nothing: the save lands and the host holds nothing', () => {}, false],
    [
      'a change made while the save is under way stays held',
      () => {
        // Handed over before the save's answer: a drop after it would lose it.
        store.setCellField(cellOf(2), 'amount', 30);
        env.timers.advance(100);
      },
      true,
    ],
    [
      'a save that fails keeps the change held',
      (host) => host.failures.set('save_data', 'Disken är full'),
      true,
    ],
  ];
  for (const [what, meanwhile, stillHeld] of cases) {
    test(what, async () => {
      const host = await openYear(2026, storedText(2026));
      store.setCellField(cellOf(0), 'amount', 10);
      await after(100);
      host.holding = true;
      const saved = saveScheduler.saveData();
      meanwhile(host);
      host.release();
      await saved;
      await after(100);
      assert.equal(host.pendingChange !== null, stillHeld, JSON.stringify(host.commandNames()));
      host.failures.clear();
    });
  }
});

describe('a page loaded again after its process ended', () => {
  test('takes the held change once; it is missing only when its year holds other text', async () => {
    const host = await openYear(2026, storedText(2026));
    host.pendingChange = { year: 2026, data: storedText(2026) };
    const held = await saveScheduler.takeHeldChange();
    assert.deepEqual(held, { year: 2026, data: storedText(2026) });
    assert.equal(await saveScheduler.takeHeldChange(), null);
    assert.equal(await saveScheduler.heldChangeIsMissing(held), false);
    const other = storedText(2026, (d) => (d.months.jan.inkomst[0].amount = 4711));
    assert.equal(await saveScheduler.heldChangeIsMissing({ year: 2026, data: other }), true);
  });

  test('the held change comes back as one undo step and is written at once', async () => {
    const host = await openYear(2026, storedText(2026));
    const data = storedText(2026, (d) => (d.months.jan.inkomst[0].amount = 4711));
    assert.equal(await yearFiles.restoreHeldChange({ year: 2027, data }), false);
    assert.equal(await yearFiles.restoreHeldChange({ year: 2026, data }), true);
    assert.equal(store.getEntry('inkomst', 0, 'jan').amount, 4711);
    assert.equal(JSON.parse(host.files.get(yearFile(2026))).months.jan.inkomst[0].amount, 4711);
    store.undo();
    assert.equal(store.getEntry('inkomst', 0, 'jan').amount, 0);
  });
});

// Before the first load there is no document: every operation that changes
// it does nothing and every query answers false or none. Runs in a process
// of its own, so the store really has never loaded.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { saveScheduler, store } from './ui-modules.mjs';
import { installFakeHost, settle } from './fake-host.mjs';
import { env, useFakeEnvironment } from './store-setup.mjs';

useFakeEnvironment();

test('without a document nothing changes and nothing reaches the host', async () => {
  const host = installFakeHost();
  assert.equal(store.getData(), null);
  assert.equal(store.getEntry('spar_uttag', 0), null);
  assert.equal(store.getEntry('inkomst', 0, 'jan'), null);
  assert.equal(store.toggleMonthCompleted('jan'), undefined);
  assert.equal(store.isMonthCompleted('jan'), false);
  assert.equal(store.addCategory('X'), null);
  store.renameCategory('inkomst', 'X');
  store.removeCategory('spar');
  store.addTemplate('inkomst', 0, 'X');
  store.removeTemplate('inkomst', 0);
  store.applyTemplates();
  store.addLink('inkomst', 0, 'spar', 0, 'jan');
  store.removeLink('spar', 0);
  store.removeLinkBySource('inkomst', 0);
  store.applyLinks();
  store.addSparSum('inkomst', 0, 'staende', 0);
  store.removeSparSum('staende', 0);
  store.removeSparSumBySource('inkomst', 0);
  store.applySparSums();
  assert.equal(store.setCellField({ catId: 'inkomst', row: 0, month: 'jan' }, 'desc', 'X'), null);
  assert.equal(store.clearRows([{ catId: 'inkomst', row: 0, month: 'jan' }]), false);
  assert.equal(store.toggleTemplates([{ catId: 'inkomst', row: 0, month: 'jan' }]), false);
  assert.equal(store.removeTemplates([{ catId: 'inkomst', row: 0, month: 'jan' }]), false);
  store.prepareSheet('jan');
  store.prepareSheet('spar');
  for (const query of [
    store.isTemplate,
    store.isLinkedTarget,
    store.isLinkedSource,
    store.isMergeTarget,
    store.isSparSumTarget,
    store.isSparSumSource,
  ]) {
    assert.equal(query('inkomst', 0), false, query.name);
  }
  store.beginCellEdit();
  assert.equal(store.undo(), false);
  assert.equal(store.redo(), false);
  await saveScheduler.saveData();
  await store.flushPendingSave();
  env.timers.advance(1000);
  await settle();
  assert.equal(store.getData(), null);
  assert.deepEqual(host.calls, []);
});

// The page-wide keys: one listener at the document, owners asked in the
// keymap's order whatever order they were bound in, the first taker ending it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './ui-modules.mjs';

const listeners = [];
globalThis.document = {
  addEventListener: (type, listener, capture) => listeners.push({ type, listener, capture }),
};
const { bindKeys } = await import('../../ui/js/keymap.js');

const asked = [];
// Each owner takes only the key named after it.
const owner = (name) => (event) => {
  asked.push(name);
  return event.key === name;
};
// Bound in the reverse of the keymap's order.
for (const name of ['undo', 'tabs', 'print-export', 'search', 'dialogs']) {
  bindKeys(name, owner(name));
}
const press = (key) => {
  asked.length = 0;
  listeners[0].listener({ key });
  return [...asked];
};

test('one capturing keydown listener serves every owner', () => {
  assert.deepEqual(
    listeners.map(({ type, capture }) => [type, capture]),
    [['keydown', true]],
  );
});

test('owners are asked in the keymap order until one takes the key', () => {
  const cases = [
    ['dialogs', ['dialogs']],
    ['search', ['dialogs', 'search']],
    ['print-export', ['dialogs', 'search', 'print-export']],
    ['tabs', ['dialogs', 'search', 'print-export', 'tabs']],
    ['undo', ['dialogs', 'search', 'print-export', 'tabs', 'undo']],
    ['x', ['dialogs', 'search', 'print-export', 'tabs', 'undo']],
  ];
  for (const [key, expected] of cases) assert.deepEqual(press(key), expected, key);
});

test('an owner the keymap does not know is refused', () => {
  assert.throws(() => bindKeys('cells', () => true), /unknown key owner: cells/);
});

// Which sheet a view key names, and which keys count as the command key.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import './ui-modules.mjs';

const { drawnMonth, getView, isCommandKey, isViewKey, setView } =
  await import('../../ui/js/view-state.js');

describe('view keys', () => {
  // [view set, whether it is a view key, the month a month sheet draws]
  const cases = [
    ['jan', true, 'jan'],
    ['dec', true, 'dec'],
    ['spar', true, null],
    ['tot', true, null],
    // A key that names no sheet still draws a month: the first.
    ['januari', false, 'jan'],
    ['', false, 'jan'],
  ];
  for (const [view, isKey, month] of cases) {
    test(`${JSON.stringify(view)}: ${isKey ? 'a view' : 'no view'}, draws ${month}`, () => {
      assert.equal(isViewKey(view), isKey);
      setView(view);
      assert.equal(getView(), view);
      assert.equal(drawnMonth(), month);
    });
  }
});

describe('isCommandKey', () => {
  const cases = [
    [{ ctrlKey: true, metaKey: false }, true],
    [{ ctrlKey: false, metaKey: true }, true],
    [{ ctrlKey: false, metaKey: false, shiftKey: true, altKey: true }, false],
  ];
  for (const [event, command] of cases) {
    test(`${JSON.stringify(event)} → ${command}`, () => {
      assert.equal(Boolean(isCommandKey(event)), command);
    });
  }
});

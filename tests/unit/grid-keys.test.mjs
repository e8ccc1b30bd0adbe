// Where a key moves the caret between a sheet's cells.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { gridKeys } from './ui-modules.mjs';

const { keyTarget } = gridKeys;

describe('keyTarget', () => {
  const place = (field, col, row = 5, lastCol = 3) => ({ field, col, row, lastCol });
  const key = (name, extra = {}) => ({ key: name, code: name, shiftKey: false, ...extra });
  const shiftTab = { key: 'Tab', code: 'Tab', shiftKey: true };
  // GTK's Shift+Tab arrives as a key WebKitGTK cannot name.
  const gtkShiftTab = { key: 'Unidentified', code: 'Tab', shiftKey: true };
  // [from, key, target]; null stays in the cell, undefined is left to the platform.
  const cases = [
    [place('date', 1), key('ArrowUp'), { field: 'date', col: 1, row: 4 }],
    [place('amount', 2, 0), key('ArrowUp'), { field: 'amount', col: 2, row: -1 }],
    [place('desc', 0), key('ArrowDown'), { field: 'desc', col: 0, row: 6 }],
    [place('amount', 1), key('ArrowLeft'), { field: 'desc', col: 1, row: 5 }],
    [place('desc', 1), key('ArrowLeft'), { field: 'date', col: 1, row: 5 }],
    [place('date', 1), key('ArrowLeft'), { field: 'amount', col: 0, row: 5 }],
    [place('date', 0), key('ArrowLeft'), null],
    [place('date', 3), key('ArrowRight'), { field: 'desc', col: 3, row: 5 }],
    [place('desc', 3), key('ArrowRight'), { field: 'amount', col: 3, row: 5 }],
    [place('amount', 2), key('ArrowRight'), { field: 'date', col: 3, row: 5 }],
    [place('amount', 3), key('ArrowRight'), null],
    [place('amount', 0), key('Tab'), { field: 'amount', col: 1, row: 5 }],
    [place('amount', 3), key('Tab'), undefined],
    [place('amount', 2), shiftTab, { field: 'amount', col: 1, row: 5 }],
    [place('amount', 2), gtkShiftTab, { field: 'amount', col: 1, row: 5 }],
    [place('amount', 0), shiftTab, undefined],
    [place('desc', 1), key('Tab'), undefined],
    [place('date', 1), shiftTab, undefined],
    [place('amount', 1), key('Enter'), undefined],
    [place('desc', 1), key('a'), undefined],
    [place('desc', 1), { key: 'Unidentified', code: 'KeyQ', shiftKey: false }, undefined],
  ];
  for (const [from, pressed, expected] of cases) {
    const shift = pressed.shiftKey ? 'Shift+' : '';
    test(`${shift}${pressed.key} from ${from.field} ${from.col},${from.row}`, () => {
      assert.deepEqual(keyTarget(from, pressed), expected);
    });
  }
});

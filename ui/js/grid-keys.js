// Where an arrow key or Tab moves the caret between a sheet's cells, apart
// from the sheet's events so that every move can be checked without a page.

// The place a key moves to from the cell at `place` ({field, col, row,
// lastCol}): undefined for a key left to the platform, null for a handled
// key that stays in the cell. Enter is the caller's own.
export function keyTarget({ field, col, row, lastCol }, event) {
  switch (keyName(event)) {
    case 'ArrowUp':
      return { field, col, row: row - 1 };
    case 'ArrowDown':
      return { field, col, row: row + 1 };
    case 'ArrowLeft':
      if (field === 'amount') return { field: 'desc', col, row };
      if (field === 'desc') return { field: 'date', col, row };
      return col > 0 ? { field: 'amount', col: col - 1, row } : null;
    case 'ArrowRight':
      if (field === 'date') return { field: 'desc', col, row };
      if (field === 'desc') return { field: 'amount', col, row };
      return col < lastCol ? { field: 'date', col: col + 1, row } : null;
    case 'Tab': {
      if (field !== 'amount') return undefined;
      const next = event.shiftKey ? col - 1 : col + 1;
      if (next < 0 || next > lastCol) return undefined;
      return { field: 'amount', col: next, row };
    }
    default:
      return undefined;
  }
}

// GTK turns Shift+Tab into a key of its own (ISO_Left_Tab) that WebKitGTK
// reports as "Unidentified"; its physical key is still Tab.
function keyName(event) {
  return event.key === 'Unidentified' && event.code === 'Tab' ? 'Tab' : event.key;
}

// The selection's marks on the sheet shown: all three fields of every
// selected row. A reference that names a month marks only fields of that
// month, so a selection left behind in another month never lights up rows of
// the sheet now shown. Only the marks that change are touched.

import { getSelectedCells } from './store.js';
import { fieldsOfRow } from './drawn-fields.js';

export function drawSelectionMarks() {
  const marked = new Set(getSelectedCells().flatMap(fieldsOfRow));
  for (const input of document.querySelectorAll('input.selected')) {
    if (!marked.has(input)) input.classList.remove('selected');
  }
  for (const input of marked) input.classList.add('selected');
}

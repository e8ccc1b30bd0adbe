// The clipboard: several selected rows copy as spreadsheet lines, and
// several pasted lines go downwards from the focused cell.

import {
  PASTE_LINE_LIMIT,
  getData,
  getEntry,
  getSelectedCells,
  pasteLines,
  reportStatus,
} from './store.js';
import { copyLine, splitPastedText } from './clipboard-lines.js';
import { redraw } from './redraw.js';

export function setupClipboard() {
  setupCopy();
  setupPaste();
}

function buildCopyText(cells) {
  return cells.map((cell) => copyLine(getEntry(cell.catId, cell.row, cell.month))).join('\n');
}

// A single selected cell keeps the web view's own copying of the text
// selected in the field.
function setupCopy() {
  document.addEventListener('copy', (event) => {
    const cells = getSelectedCells();
    if (cells.length < 2 || !event.clipboardData) return;
    event.preventDefault();
    event.clipboardData.setData('text/plain', buildCopyText(cells));
  });
}

function describePaste({ leftOut, refused }) {
  const parts = [];
  if (leftOut > 0) {
    parts.push(`${leftOut} rader klistrades inte in: högst ${PASTE_LINE_LIMIT} åt gången.`);
  }
  if (refused > 0) parts.push(`${refused} belopp var för stora och lämnades orörda.`);
  return parts.join(' ');
}

// Several spreadsheet lines go downwards from the focused cell as one undo
// step, the column growing as far as they reach; a single line is the web
// view's ordinary paste into the field.
function setupPaste() {
  document.addEventListener('paste', (event) => {
    const focused = document.activeElement;
    if (!(focused instanceof HTMLInputElement)) return;
    const { cat, row, field, month } = focused.dataset;
    if (!cat || !row || !field) return;
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (text === '') return;
    const lines = splitPastedText(text);
    if (lines.length <= 1 || !getData()) return;

    event.preventDefault();
    const result = pasteLines({ catId: cat, row: parseInt(row, 10), month }, field, lines);
    const told = describePaste(result);
    if (told) reportStatus({ topic: 'paste', level: 'notice', text: told });
    redraw();
  });
}

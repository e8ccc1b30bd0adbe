// The "Konflikter" panel and the header's mark for what came from another
// computer: each cell that both computers changed, the value kept and the
// other one with the computer and the time it was saved, and a button that
// takes the other value (an edit like any other, with its undo step). The
// mark also says when a conflict copy of a year not shown waits for it to be
// opened.

import { formatKr } from './amounts.js';
import { textOf } from './records.js';
import { MONTH_NAMES, SPAR_HEADINGS } from './year-format.js';
import { hideDialog, showDialog } from './dialogs.js';
import { byId, element } from './dom.js';
import { getData, setCellField } from './store.js';
import {
  conflictsSeen,
  onSyncNews,
  shownYearConflicts,
  yearsWithWaitingCopies,
} from './year-sync.js';

const TAKE_OTHER_LABEL = 'TA DET ANDRA VÄRDET';
const FIELD_NAMES = Object.freeze({ desc: 'beskrivning', amount: 'belopp', date: 'datum' });
const TIME_FORMAT = new Intl.DateTimeFormat('sv-SE', {
  day: 'numeric',
  month: 'short',
  hour: '2-digit',
  minute: '2-digit',
});

let afterChange = () => {};
// Conflicts whose other value was taken, by their place in the list.
const taken = new Set();

// Bound once at start-up; `redraw` draws the sheet after a value was taken.
export function setupConflictPanel({ redraw }) {
  afterChange = redraw;
  byId('sync-warning')?.addEventListener('click', showConflicts);
  // Closing the list is having seen it: only then does it empty.
  byId('conflicts-close-btn')?.addEventListener('click', () => {
    hideDialog(byId('conflicts-overlay'));
    conflictsSeen();
  });
  onSyncNews(() => {
    taken.clear();
    drawMark();
    if (!byId('conflicts-overlay')?.classList.contains('hidden')) drawPanel();
  });
  drawMark();
}

export function showConflicts() {
  drawPanel();
  showDialog(byId('conflicts-overlay'));
}

function waitingText(years) {
  if (years.length === 0) return '';
  const list = years.join(', ');
  return `En konfliktkopia av ${list} väntar och slås ihop när året öppnas.`;
}

function drawMark() {
  const mark = byId('sync-warning');
  if (!mark) return;
  const conflicts = shownYearConflicts().length;
  const waiting = waitingText(yearsWithWaitingCopies());
  const parts = [conflicts > 0 ? `Konflikter: ${conflicts}` : '', waiting].filter(Boolean);
  mark.classList.toggle('hidden', parts.length === 0);
  const label = `${parts.join(' ')} – visa konflikterna`;
  mark.title = label;
  mark.setAttribute('aria-label', label);
}

function cellName(data, conflict) {
  if (conflict.month === null) {
    const column = conflict.catId.replace(/^spar_/, '');
    return `${SPAR_HEADINGS[column] ?? column}, rad ${conflict.row + 1} (sparande)`;
  }
  const category = data.categories.find((candidate) => candidate.id === conflict.catId);
  const name = textOf(category?.name ?? conflict.catId);
  const month = MONTH_NAMES[conflict.month]?.toLowerCase() ?? conflict.month;
  if (conflict.kind === 'category') return `Kategorin ${name}`;
  const entry = data.months?.[conflict.month]?.[conflict.catId]?.[conflict.row];
  const desc = typeof entry?.desc === 'string' && entry.desc.trim() !== '' ? `: ${entry.desc}` : '';
  return `${name}, rad ${conflict.row + 1}${desc}, ${FIELD_NAMES[conflict.field] ?? conflict.field} (${month})`;
}

function valueText(field, value) {
  if (field === 'amount' && typeof value === 'number') return formatKr(value);
  if (value === '' || value === null || value === undefined) return '(tomt)';
  return typeof value === 'string' ? value : JSON.stringify(value);
}

function partyText({ computer, savedAt }) {
  const time = Date.parse(savedAt);
  return `${computer ?? 'okänd dator'}${Number.isNaN(time) ? '' : `, ${TIME_FORMAT.format(time)}`}`;
}

function drawPanel() {
  const data = getData();
  const list = byId('conflicts-list');
  if (!list || !data) return;
  list.replaceChildren();
  byId('conflicts-waiting').textContent = waitingText(yearsWithWaitingCopies());
  const conflicts = shownYearConflicts();
  byId('conflicts-empty').classList.toggle('hidden', conflicts.length > 0);
  conflicts.forEach((conflict, index) => list.append(conflictRow(data, conflict, index)));
}

function conflictRow(data, conflict, index) {
  const row = element('li', 'conflict-item');
  row.append(
    element('span', 'conflict-cell', cellName(data, conflict)),
    element(
      'span',
      'conflict-kept',
      `Behölls: ${valueText(conflict.field, conflict.value)} (${partyText(conflict.winner)})`,
    ),
    element(
      'span',
      'conflict-other',
      `Andra: ${valueText(conflict.field, conflict.otherValue)} (${partyText(conflict.other)})`,
    ),
  );
  if (conflict.kind === 'cell') {
    const button = element(
      'button',
      'overlay-btn-sm',
      taken.has(index) ? 'TAGET' : TAKE_OTHER_LABEL,
    );
    button.type = 'button';
    button.disabled = taken.has(index);
    button.addEventListener('click', () => takeOther(conflict, index));
    row.append(button);
  }
  return row;
}

function takeOther(conflict, index) {
  const ref = { catId: conflict.catId, row: conflict.row, month: conflict.month };
  setCellField(ref, conflict.field, conflict.otherValue, { undoStep: true });
  taken.add(index);
  afterChange();
  drawPanel();
}

// The date chooser: a small calendar that opens under a date cell, in Swedish,
// weeks from Monday with their numbers, today marked. It draws itself and
// reports the date chosen as YYYY-MM-DD ('' when cleared); storing it is the
// caller's. Keys: arrows move a day or a week, PageUp/PageDown a month (with
// Shift a year), Home/End to the week's ends, Enter or Space chooses, Escape
// closes without a change. Focus leaving it closes it too.

import { calendarDateOf, getWeekNumber, isoDate, todayStr } from './dates.js';
import { MONTHS, MONTH_NAMES } from './year-format.js';
import { element } from './dom.js';

const WEEKDAYS = Object.freeze([
  ['MÅ', 'måndag'],
  ['TI', 'tisdag'],
  ['ON', 'onsdag'],
  ['TO', 'torsdag'],
  ['FR', 'fredag'],
  ['LÖ', 'lördag'],
  ['SÖ', 'söndag'],
]);
const DAY_MS = 24 * 60 * 60 * 1000;
const GAP_PX = 2;

// The one chooser open, or null: {popover, anchor, onPick, shown, focused,
// chosen, anchorTitle}.
// Dates are kept as UTC midnights, so that stepping by days never meets a
// change of summer time.
let open = null;

/**
 * Opens the chooser under `anchor` on `value` (today when empty or not a date);
 * `onPick(date)` gets the date chosen, or '' when the date is cleared.
 */
export function openDatePicker({ anchor, value, onPick }) {
  closeDatePicker();
  const chosen = parseIso(value);
  const focused = chosen ?? parseIso(todayStr());
  const popover = element('div', 'date-picker');
  popover.setAttribute('role', 'dialog');
  popover.setAttribute('aria-modal', 'true');
  popover.setAttribute('aria-label', 'Välj datum');
  // A press on a blank part keeps the focus inside, so it does not close.
  popover.tabIndex = -1;
  // The cell's tooltip would cover the chooser's head: it is away while the
  // chooser is open.
  const anchorTitle = anchor.getAttribute('title');
  anchor.removeAttribute('title');
  open = { popover, anchor, onPick, chosen, focused, anchorTitle };
  popover.addEventListener('keydown', onKey);
  popover.addEventListener('click', onClick);
  popover.addEventListener('focusout', onFocusOut);
  document.body.append(popover);
  draw();
  place(popover, anchor);
  focusDay();
}

export function closeDatePicker({ restoreFocus = false } = {}) {
  if (!open) return;
  const { popover, anchor, anchorTitle } = open;
  open = null;
  popover.remove();
  if (anchorTitle !== null && !anchor.hasAttribute('title')) {
    anchor.setAttribute('title', anchorTitle);
  }
  if (restoreFocus && anchor.isConnected) anchor.focus();
}

export function isDatePickerOpen() {
  return open !== null;
}

// ---- drawing -----------------------------------------------------------------

function draw() {
  const { popover, focused, chosen } = open;
  const year = focused.getUTCFullYear();
  const month = focused.getUTCMonth();
  const title = `${MONTH_NAMES[MONTHS[month]]} ${year}`;

  const head = element('div', 'date-picker-head');
  const titleNode = element('span', 'date-picker-title', title);
  titleNode.id = 'date-picker-title';
  titleNode.setAttribute('aria-live', 'polite');
  head.append(navButton('‹', 'Föregående månad', -1), titleNode, navButton('›', 'Nästa månad', 1));

  const grid = element('table', 'date-picker-grid');
  grid.setAttribute('role', 'grid');
  grid.setAttribute('aria-labelledby', titleNode.id);
  const headRow = element('tr');
  headRow.append(headCell('V', 'Vecka', 'date-picker-week'));
  for (const [short, name] of WEEKDAYS) headRow.append(headCell(short, name));
  const thead = element('thead');
  thead.append(headRow);
  const tbody = element('tbody');
  const today = todayStr();
  const first = new Date(Date.UTC(year, month, 1));
  // Back to the Monday on or before the 1st, and on to the week of the last
  // day: a row of only the next month's days would be a week of blanks.
  let day = new Date(first.getTime() - ((first.getUTCDay() + 6) % 7) * DAY_MS);
  for (let week = 0; week < weeksOfMonth(year, month); week += 1) {
    const row = element('tr');
    const number = getWeekNumber(localDate(day));
    const weekCell = element('th', 'date-picker-week', String(number));
    weekCell.scope = 'row';
    weekCell.setAttribute('aria-label', `Vecka ${number}`);
    row.append(weekCell);
    for (let weekday = 0; weekday < 7; weekday += 1) {
      row.append(dayCell(day, month, { today, chosen, focused }));
      day = new Date(day.getTime() + DAY_MS);
    }
    tbody.append(row);
  }
  grid.append(thead, tbody);

  const foot = element('div', 'date-picker-foot');
  foot.append(footButton('IDAG', 'today'), footButton('RENSA', 'clear'));
  popover.replaceChildren(head, grid, foot);
}

// The rows a month's days fill, weeks starting on Monday: four to six.
export function weeksOfMonth(year, month) {
  const leading = (new Date(Date.UTC(year, month, 1)).getUTCDay() + 6) % 7;
  const days = new Date(Date.UTC(year, month + 1, 0)).getUTCDate();
  return Math.ceil((leading + days) / 7);
}

// Days of the neighbouring months stay blank: the grid shows one month.
function dayCell(day, month, { today, chosen, focused }) {
  const cell = element('td', 'date-picker-day');
  if (day.getUTCMonth() !== month) {
    cell.classList.add('outside');
    return cell;
  }
  const iso = isoOf(day);
  cell.textContent = String(day.getUTCDate());
  cell.setAttribute('data-date', iso);
  cell.setAttribute(
    'aria-label',
    `${WEEKDAYS[(day.getUTCDay() + 6) % 7][1]} ${day.getUTCDate()} ${MONTH_NAMES[MONTHS[month]].toLowerCase()} ${day.getUTCFullYear()}`,
  );
  cell.tabIndex = sameDay(day, focused) ? 0 : -1;
  const isChosen = chosen !== null && sameDay(day, chosen);
  cell.setAttribute('aria-selected', String(isChosen));
  if (isChosen) cell.classList.add('chosen');
  if (iso === today) {
    cell.classList.add('today');
    cell.setAttribute('aria-current', 'date');
  }
  return cell;
}

function headCell(text, name, className) {
  const cell = element('th', className, text);
  cell.scope = 'col';
  cell.abbr = name;
  cell.setAttribute('aria-label', name);
  return cell;
}

function navButton(text, label, months) {
  const button = element('button', 'date-picker-nav', text);
  button.type = 'button';
  button.title = label;
  button.setAttribute('aria-label', label);
  button.dataset.months = String(months);
  return button;
}

function footButton(text, action) {
  const button = element('button', 'date-picker-btn', text);
  button.type = 'button';
  button.dataset.action = action;
  return button;
}

// Under the cell, or over it when the window has no room below; never past
// the window's right edge.
function place(popover, anchor) {
  const box = anchor.getBoundingClientRect();
  const { offsetWidth: width, offsetHeight: height } = popover;
  const below = box.bottom + GAP_PX;
  const top = below + height <= window.innerHeight ? below : Math.max(0, box.top - height - GAP_PX);
  const left = Math.max(0, Math.min(box.left, window.innerWidth - width - GAP_PX));
  popover.style.left = `${left}px`;
  popover.style.top = `${top}px`;
}

function focusDay() {
  open?.popover.querySelector('.date-picker-day[tabindex="0"]')?.focus();
}

// ---- behaviour ---------------------------------------------------------------

const DAY_STEPS = Object.freeze({ ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 });

function onKey(event) {
  if (!open) return;
  const { key } = event;
  if (key === 'Escape') {
    event.preventDefault();
    event.stopPropagation();
    closeDatePicker({ restoreFocus: true });
    return;
  }
  const onDay = event.target instanceof Element && event.target.matches('.date-picker-day');
  if (!onDay) return;
  if (key === 'Enter' || key === ' ') {
    event.preventDefault();
    pick(open.focused);
    return;
  }
  const weekday = (open.focused.getUTCDay() + 6) % 7;
  let next = null;
  if (DAY_STEPS[key]) next = addDays(open.focused, DAY_STEPS[key]);
  else if (key === 'Home') next = addDays(open.focused, -weekday);
  else if (key === 'End') next = addDays(open.focused, 6 - weekday);
  else if (key === 'PageUp' || key === 'PageDown') {
    const step = key === 'PageUp' ? -1 : 1;
    next = addMonths(open.focused, event.shiftKey ? step * 12 : step);
  }
  if (!next) return;
  event.preventDefault();
  event.stopPropagation();
  moveTo(next);
}

function onClick(event) {
  if (!open) return;
  const target = event.target instanceof Element ? event.target : null;
  const day = target?.closest('.date-picker-day[data-date]');
  if (day) {
    pick(parseIso(day.dataset.date));
    return;
  }
  const nav = target?.closest('.date-picker-nav');
  if (nav) {
    moveTo(addMonths(open.focused, Number(nav.dataset.months)));
    return;
  }
  const action = target?.closest('.date-picker-btn')?.dataset.action;
  if (action === 'today') pick(parseIso(todayStr()));
  else if (action === 'clear') pick(null);
}

// Closes when the focus goes somewhere outside the chooser; a redraw inside
// it moves the focus from a day that is gone, which is no leaving.
function onFocusOut(event) {
  const popover = open?.popover;
  if (!popover) return;
  const next = event.relatedTarget;
  if (next instanceof Node && popover.contains(next)) return;
  setTimeout(() => {
    if (open?.popover === popover && !popover.contains(document.activeElement)) closeDatePicker();
  }, 0);
}

function moveTo(date) {
  const redraw =
    date.getUTCMonth() !== open.focused.getUTCMonth() ||
    date.getUTCFullYear() !== open.focused.getUTCFullYear();
  open.focused = date;
  if (redraw) draw();
  else {
    for (const cell of open.popover.querySelectorAll('.date-picker-day[data-date]')) {
      cell.tabIndex = cell.dataset.date === isoOf(date) ? 0 : -1;
    }
  }
  focusDay();
}

function pick(date) {
  const { onPick } = open;
  closeDatePicker({ restoreFocus: true });
  onPick(date ? isoOf(date) : '');
}

// ---- dates -----------------------------------------------------------------

function parseIso(text) {
  const day = calendarDateOf(text);
  return day ? new Date(Date.UTC(day.year, day.month - 1, day.day)) : null;
}

function isoOf(date) {
  return isoDate(date.getUTCFullYear(), date.getUTCMonth() + 1, date.getUTCDate());
}

const addDays = (date, days) => new Date(date.getTime() + days * DAY_MS);

// The same day of another month, or that month's last day when it is shorter.
function addMonths(date, months) {
  const year = date.getUTCFullYear();
  const month = date.getUTCMonth() + months;
  const last = new Date(Date.UTC(year, month + 1, 0)).getUTCDate();
  return new Date(Date.UTC(year, month, Math.min(date.getUTCDate(), last)));
}

const sameDay = (a, b) => a.getTime() === b.getTime();

// getWeekNumber reads a date's local fields.
const localDate = (date) => new Date(date.getUTCFullYear(), date.getUTCMonth(), date.getUTCDate());

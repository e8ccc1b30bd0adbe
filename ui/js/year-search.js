// Finding entries in a year document: which rows of the twelve month sheets
// and the savings sheet a search text names, and how a found row reads.
// Pure: it reads the document it is given and changes nothing.
//
// A description matches when it holds the search text, letter case and
// accents aside ("tandlakare" finds "Tandläkare"). An amount matches when one
// of its forms begins with the text as typed in either form: shown with
// digit groups or plain, with or without öre ("1 243,90", "1243,9").

import { amountOf, formatKr, rawAmount, roundTwoDecimals } from './amounts.js';
import { formatDateShort } from './dates.js';
import { isRecord, own, textOf } from './records.js';
import { MONTHS, SPAR_COLUMNS, SPAR_PREFIX } from './year-format.js';

// How the savings columns are named where a found row is read out.
export const SPAR_COLUMN_NAMES = Object.freeze({
  staende: 'Stående spar',
  extra_in: 'Extra in',
  insattning: 'Insättning',
  uttag: 'Uttag',
});

const SPAR_VIEW = 'spar';
const SEPARATOR = ' · ';
const MINUS_SIGN = '\u2212';
// Every kind of space a digit group may be written with, typed or shown.
const SPACES = /[\s\u00a0\u202f\u2007]+/g;

// Text as it is compared: lower case, accents taken off the letters, runs of
// space as one space.
export function foldText(text) {
  return textOf(text)
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .toLowerCase()
    .replace(SPACES, ' ')
    .trim();
}

// The search text as an amount's beginning, or null when it cannot be one:
// digits with at most one decimal comma (or point), digit groups written
// with spaces, an optional minus in front.
export function amountQuery(query) {
  const text = textOf(query).replace(SPACES, '').replace(MINUS_SIGN, '-').replace('.', ',');
  return /^-?(?:\d+(?:,\d*)?|,\d+)$/.test(text) ? text : null;
}

// The plain forms an amount is found by: as edited ("1243,9") and with both
// öre digits ("1243,90"). Shown forms differ from these only by their digit
// groups, which the search text loses too. A zero amount is no amount.
function amountForms(amount) {
  if (amount === 0) return [];
  const size = Math.abs(amount);
  return [rawAmount(size), size.toFixed(2).replace('.', ',')];
}

function amountMatches(amount, wanted) {
  if (wanted.startsWith('-')) {
    if (amount >= 0) return false;
    wanted = wanted.slice(1);
  }
  return amountForms(amount).some((form) => form.startsWith(wanted));
}

// What a row was found by, or null: its description first, so that the
// description cell is the one a found row lands on when both match.
function matchedField(entry, folded, amountText) {
  if (folded !== '' && foldText(entry.desc).includes(folded)) return 'desc';
  if (amountText !== null && amountMatches(amountOf(entry), amountText)) return 'amount';
  return null;
}

function eachRow(rows, visit) {
  if (!Array.isArray(rows)) return;
  rows.forEach((entry, row) => {
    if (isRecord(entry)) visit(entry, row);
  });
}

// The rows of `data` that `query` names, in the order of the tabs: the months
// from January, each column in its order, each row from the top, then the
// savings sheet's columns. Each is {view, month, catId, catName, row, field,
// desc, amount, date}; `view` is the sheet to show it in, `catId` and `row`
// name its cell as the sheet does, `field` the cell it was found by.
export function findMatches(data, query) {
  const folded = foldText(query);
  const amountText = amountQuery(query);
  const found = [];
  if (!isRecord(data) || (folded === '' && amountText === null)) return found;
  const visit = (where) => (entry, row) => {
    const field = matchedField(entry, folded, amountText);
    if (field === null) return;
    found.push({
      ...where,
      row,
      field,
      desc: textOf(entry.desc),
      amount: amountOf(entry),
      date: textOf(entry.date),
    });
  };
  const categories = Array.isArray(data.categories) ? data.categories.filter(isRecord) : [];
  for (const month of MONTHS) {
    const monthData = own(data.months, month);
    for (const category of categories) {
      const where = { view: month, month, catId: category.id, catName: textOf(category.name) };
      eachRow(own(monthData, category.id), visit(where));
    }
  }
  for (const column of SPAR_COLUMNS) {
    const where = {
      view: SPAR_VIEW,
      month: null,
      catId: SPAR_PREFIX + column,
      catName: SPAR_COLUMN_NAMES[column],
    };
    eachRow(own(data.spar, column), visit(where));
  }
  return found;
}

// A found row as one line: "MAR · Mat/Tobak · 9/3 · Lidl · 356,75". A part
// the row does not have (no date, no description, no amount) is left out.
export function matchLabel(match) {
  const sheet = match.month === null ? 'SPAR' : match.month.toUpperCase();
  const parts = [sheet, match.catName, formatDateShort(match.date), match.desc];
  if (match.amount !== 0) parts.push(formatKr(match.amount));
  return parts.filter((part) => part !== '').join(SEPARATOR);
}

// The sum of the found rows' amounts, to the öre.
export function matchesTotal(matches) {
  let total = 0;
  for (const match of matches) total += match.amount;
  return roundTwoDecimals(total);
}

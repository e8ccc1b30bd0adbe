// Copied and pasted rows as text: one row a line, description TAB amount,
// the way a spreadsheet writes and reads them.

import { isAmountInRange, parseAmount } from './amounts.js';
import { textOf } from './records.js';

// Plain number, full stop, no grouping: what a spreadsheet and parseAmount
// both read back unchanged. Zero is left empty, like an empty cell.
function copyAmountText(amount) {
  return typeof amount === 'number' && Number.isFinite(amount) && amount !== 0
    ? String(amount)
    : '';
}

// One copied row: description TAB amount; a row that does not exist is an
// empty line.
export function copyLine(entry) {
  return entry ? `${textOf(entry.desc)}\t${copyAmountText(entry.amount)}` : '';
}

// Pasted text as lines; empty lines leave no gaps.
export function splitPastedText(text) {
  return text.split(/\r?\n/).filter((line) => line !== '');
}

// What one pasted spreadsheet line gives the row it lands on, by the field
// the paste started in: {desc, amount}, each only when the line sets it, and
// `refused` when its amount is out of range (the row keeps its amount). A
// date cell takes nothing; its lines only move the row on.
export function readPastedLine(field, line) {
  const columns = line.split('\t');
  const taken = {};
  let amountText;
  if (field === 'desc') {
    taken.desc = columns[0] ?? '';
    if (columns[1] !== undefined && columns[1] !== '') amountText = columns[1];
  } else if (field === 'amount') {
    amountText = columns[0];
  }
  if (amountText === undefined) return taken;
  const amount = parseAmount(amountText);
  if (isAmountInRange(amount)) taken.amount = amount;
  else taken.refused = true;
  return taken;
}

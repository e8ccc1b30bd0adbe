// Amounts as the user types them, as the sheets show them and as the sums
// count them. A file may hold an amount no sum can count; it stays as written
// and counts as nothing.

import { keptNumberText } from './year-text.js';

// Brings an amount to two decimals the way typed amounts and savings sums are
// stored: on the double's own value (1.005 is a little below 1.005 and so
// becomes 1), halves toward positive infinity (Math.round). A value without a
// finite worth has no place in the document and counts as no amount.
export function roundTwoDecimals(value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 0;
  const scaled = value * 100;
  // Beyond ~1.8e306 the scaling overflows; such doubles have no fraction
  // anyway, so they are already "rounded".
  if (!Number.isFinite(scaled)) return value;
  return Math.round(scaled) / 100;
}

// Every character JavaScript counts as white space (U+0009–U+000D, U+0020,
// U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000,
// U+FEFF). U+200B is deliberately not in it.
const WHITE_SPACE = /[\t\n\v\f\r \u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff]/g;

// The longest leading decimal number: ASCII sign, digits with an optional
// point (at least one digit), optional exponent with at least one digit.
const LEADING_NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;

// The minus sign the app itself shows; a text copied from a total carries it.
const MINUS_SIGN = '\u2212';

// With several commas the last one is the decimal mark and the others are
// digit-group marks; a single comma is the decimal mark. Points stay as typed.
function commasToPoint(text) {
  const last = text.lastIndexOf(',');
  if (last < 0) return text;
  const head = text.slice(0, last).replaceAll(',', '');
  return head + '.' + text.slice(last + 1);
}

// "12,345.67" and "1.234,56" both come from spreadsheets: where a text holds
// both marks, the rightmost is the decimal mark and the other groups digits.
function separatorsToPoint(text) {
  const comma = text.lastIndexOf(',');
  const point = text.lastIndexOf('.');
  if (comma < 0 || point < 0) return commasToPoint(text);
  const [decimal, group] = comma > point ? [',', '.'] : ['.', ','];
  const at = text.lastIndexOf(decimal);
  const grouped = (part) => part.replaceAll(group, '');
  return grouped(text.slice(0, at)).replaceAll(decimal, '') + '.' + grouped(text.slice(at + 1));
}

// Typed or pasted text → amount with at most two decimals. Text without a
// usable leading number (including one too large for a double, "1e400")
// gives 0, so the document never holds an infinite amount.
export function parseAmount(str) {
  if (str === undefined || str === null) return 0;
  let text = String(str).replace(WHITE_SPACE, '');
  if (text.startsWith(MINUS_SIGN)) text = '-' + text.slice(1);
  const match = LEADING_NUMBER.exec(separatorsToPoint(text));
  if (!match) return 0;
  return roundTwoDecimals(Number(match[0]));
}

// Amounts beyond this many kronor are refused where the user enters them: a
// household budget never holds them, and sums of such amounts would leave the
// range where doubles still count whole öre (and at 1e308, even overflow).
export const AMOUNT_LIMIT = 1e12;

export function isAmountInRange(amount) {
  return typeof amount === 'number' && Math.abs(amount) <= AMOUNT_LIMIT;
}

// A file may still hold such an amount (written by hand, or by another
// program), or one too large for a double, which reading keeps as its text.
// It stays in the file as written, counts as nothing in every sum and shows
// as UNCOUNTED_TEXT, so that no total turns into an overflow.
export const UNCOUNTED_TEXT = '?';

export function isUncountedAmount(amount) {
  if (typeof amount === 'number') return !isAmountInRange(amount);
  return keptNumberText(amount) !== null;
}

// Swedish digit groups (U+00A0), decimal comma and U+2212 minus come from the
// engine's CLDR data. Rounding works on the shortest decimal form, so 1.005
// shows as 1,01 although it is stored as a little less.
const KR_FORMAT = new Intl.NumberFormat('sv-SE', {
  minimumFractionDigits: 0,
  maximumFractionDigits: 2,
});

// Amount → display text without currency; not-a-number → empty text. A
// negative amount that rounds to zero still shows its sign ("−0"), so a tiny
// negative remainder is not mistaken for an exact zero.
export function formatKr(amount) {
  if (typeof amount !== 'number' || Number.isNaN(amount)) return '';
  const text = KR_FORMAT.format(amount);
  const negative = amount < 0 || Object.is(amount, -0);
  if (negative && !text.startsWith(MINUS_SIGN) && !text.startsWith('-')) {
    return MINUS_SIGN + text;
  }
  return text;
}

// Amount → the text the user edits: plain digits, ASCII minus, decimal comma,
// no digit groups. Zero shows as an empty cell.
export function rawAmount(amount) {
  if (typeof amount !== 'number' || Number.isNaN(amount) || amount === 0) return '';
  return String(amount).replace('.', ',');
}

// Only numbers in range count; a stored null, a missing amount, one out of
// range or anything else adds nothing (and never turns a total into text, an
// overflow or a copied amount into NaN).
export function amountOf(entry) {
  const amount = entry ? entry.amount : undefined;
  // In range is finite too: NaN and the infinities fail the comparison.
  return isAmountInRange(amount) ? amount : 0;
}

// The year document as the text of its file. JSON reading turns an amount
// too large for a double ("1e400") into Infinity, which JSON writing turns
// into null: the user's number would be lost at the next save. Such an amount
// is read as a kept text instead, a string of U+0000 and the number as
// written, and written back as that number, unchanged. Only "amount" fields
// take part; a stored string amount that itself begins with U+0000 gains one
// more at reading and loses it at writing, so that no stored text is ever
// mistaken for a kept number.

const KEPT = '\u0000';

// A JSON number as the file may write it.
const JSON_NUMBER = /^-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?$/;

// Every string of the text, and after a key the number or the string that
// begins with U+0000 that follows it. Strings are matched whole, so nothing
// inside one is ever taken for a key or a number.
const KEY_AND_VALUE =
  /("(?:[^"\\]|\\.)*")(?:(\s*:\s*)(-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?|"\\u0000(?:[^"\\]|\\.)*"))?/g;

const ESCAPED_KEPT = '"\\u0000';

// Set once a reading has kept a number or escaped a text: only then can a
// document hold what writing must turn back.
let keptSeen = false;

// The number a kept amount was written as, or null for any other value.
export function keptNumberText(value) {
  if (typeof value !== 'string' || !value.startsWith(KEPT)) return null;
  const text = value.slice(KEPT.length);
  return JSON_NUMBER.test(text) ? text : null;
}

function keepAmountText(all, key, colon, value) {
  if (key !== '"amount"' || value === undefined) return all;
  if (value.startsWith(ESCAPED_KEPT)) {
    return `${key}${colon}${ESCAPED_KEPT}\\u0000${value.slice(ESCAPED_KEPT.length)}`;
  }
  if (Number.isFinite(Number(value))) return all;
  return `${key}${colon}${ESCAPED_KEPT}${value}"`;
}

// Whether an "amount" anywhere in the value read is one JSON reading lost
// (Infinity) or a text beginning with U+0000; walking the value read costs a
// fraction of scanning its text.
function needsCarefulReading(value) {
  if (Array.isArray(value)) {
    for (const member of value) {
      if (member !== null && typeof member === 'object' && needsCarefulReading(member)) return true;
    }
    return false;
  }
  for (const key in value) {
    const member = value[key];
    if (member !== null && typeof member === 'object') {
      if (needsCarefulReading(member)) return true;
    } else if (key === 'amount' && isLostAmount(member)) {
      return true;
    }
  }
  return false;
}

function isLostAmount(amount) {
  if (typeof amount === 'number') return !Number.isFinite(amount);
  return typeof amount === 'string' && amount.startsWith(KEPT);
}

// The stored text as a value; a text that is no JSON throws, as JSON.parse.
export function readYearText(text) {
  const read = JSON.parse(text);
  if (!needsCarefulReading(read)) return read;
  keptSeen = true;
  return JSON.parse(text.replace(KEY_AND_VALUE, keepAmountText));
}

// JSON writing puts no space after a colon and escapes U+0000 as \u0000.
const KEPT_AMOUNT = /"amount":"\\u0000((?:[^"\\]|\\.)*)"/g;

function writeKeptAmount(all, rest) {
  return JSON_NUMBER.test(rest) ? `"amount":${rest}` : `"amount":"${rest}"`;
}

// The document as the text its file holds, kept amounts as they were written.
export function writeYearText(data) {
  const text = JSON.stringify(data);
  return keptSeen ? text.replace(KEPT_AMOUNT, writeKeptAmount) : text;
}

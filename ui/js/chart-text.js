// The words and numbers the charts write: amounts in kronor, shares and
// changes in per cent, and what a bar says when it is pointed at. Amounts
// take the page's own Swedish form (formatKr), so a bar's label reads
// exactly as the overview's cell.

import { formatKr } from './amounts.js';

const NBSP = '\u00a0';
const MINUS_SIGN = '\u2212';

export const CHART_TITLES = Object.freeze({
  months: 'Månad för månad',
  spending: 'Vart pengarna gick',
  comparison: (year) => `Jämfört med ${year}`,
  savings: 'Sparande',
});

export const kr = (amount) => `${formatKr(amount)}${NBSP}kr`;

const PERCENT_FORMAT = new Intl.NumberFormat('sv-SE', {
  minimumFractionDigits: 0,
  maximumFractionDigits: 1,
});

// "23,4 %", with the no-break space Swedish puts before the sign.
export function percentText(value) {
  const text = PERCENT_FORMAT.format(Math.abs(value));
  const sign = value < 0 && text !== '0' ? MINUS_SIGN : '';
  return `${sign}${text}${NBSP}%`;
}

// A change with its sign spelled out, so that a rise never reads as a level.
function signed(text, value) {
  return value > 0 ? `+${text}` : text;
}

export function changeKr(difference) {
  return signed(kr(difference), difference);
}

function changePercent(percent) {
  return signed(percentText(percent), percent);
}

// What the comparison says of one category beside its bars.
export function comparisonNote({ difference, percent, onlyIn }, year, previousYear) {
  if (onlyIn === 'now') return `finns bara ${year}`;
  if (onlyIn === 'before') return `fanns bara ${previousYear}`;
  if (percent === null) return changeKr(difference);
  return `${changeKr(difference)} (${changePercent(percent)})`;
}

// The months the comparison covers, for its caption: a partial year is set
// against the same months of the year before.
export function comparedMonths(count, names) {
  if (count >= names.length) return 'hela året';
  if (count === 0) return 'inga månader ännu';
  if (count === 1) return names[0].toLowerCase();
  return `${names[0].toLowerCase()}–${names[count - 1].toLowerCase()}`;
}

// The texts shown when a bar is pointed at or reached by the keys.
export const readouts = {
  month: (m) =>
    m.shown
      ? `${m.name}: IN ${kr(m.totalIn)} · UT ${kr(m.totalUt)} · KVAR ${kr(m.kvar)}`
      : `${m.name}: inga siffror ännu`,
  spending: (c) => `${c.name}: ${kr(c.amount)} · ${percentText(c.share)} av utgifterna`,
  comparison: (c, year, previousYear) =>
    `${c.name}: ${year} ${kr(c.now)} · ${previousYear} ${kr(c.before)} · ${comparisonNote(c, year, previousYear)}`,
  savings: (m) =>
    m.shown ? `${m.name}: kvar på spar ${kr(m.balance)}` : `${m.name}: inga siffror ännu`,
};

// Calendar days as the year document stores them (YYYY-MM-DD) and as the
// sheets show them, ISO weeks, and the date a row takes with its amount.

import { textOf } from './records.js';

function twoDigits(n) {
  return String(n).padStart(2, '0');
}

// A calendar day as YYYY-MM-DD; `month` counts from 1.
export function isoDate(year, month, day) {
  return `${String(year).padStart(4, '0')}-${twoDigits(month)}-${twoDigits(day)}`;
}

// The local calendar date as YYYY-MM-DD.
export function todayStr(now = new Date()) {
  return isoDate(now.getFullYear(), now.getMonth() + 1, now.getDate());
}

const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function daysIn(year, month) {
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  return month === 2 && leap ? 29 : DAYS_IN_MONTH[month - 1];
}

// {year, month, day} of a YYYY-MM-DD that names a real calendar day (month
// counted from 1), or null for any other value.
export function calendarDateOf(value) {
  const match = ISO_DATE.exec(textOf(value));
  if (!match) return null;
  const [year, month, day] = match.slice(1).map(Number);
  const real = month >= 1 && month <= 12 && day >= 1 && day <= daysIn(year, month);
  return real ? { year, month, day } : null;
}

// A stored YYYY-MM-DD as day/month without leading zeros; a text of another
// shape is shown as it is stored.
export function formatDateShort(isoDate) {
  const text = textOf(isoDate);
  if (text === '') return '';
  const parts = text.split('-');
  if (parts.length !== 3) return text;
  return `${wholeNumber(parts[2])}/${wholeNumber(parts[1])}`;
}

function wholeNumber(part) {
  const value = parseInt(part, 10);
  return Number.isNaN(value) ? part : String(value);
}

const DAY_MS = 24 * 60 * 60 * 1000;

// ISO-8601 week of the date's local calendar day. Counted on UTC midnights,
// so that no time zone or daylight-saving shift moves a day.
export function getWeekNumber(date) {
  const day = Date.UTC(date.getFullYear(), date.getMonth(), date.getDate());
  const weekday = new Date(day).getUTCDay() || 7;
  const thursday = new Date(day + (4 - weekday) * DAY_MS);
  const yearStart = Date.UTC(thursday.getUTCFullYear(), 0, 1);
  return Math.ceil(((thursday.getTime() - yearStart) / DAY_MS + 1) / 7);
}

// The date a row takes when its amount becomes `amount`, or null when its
// date stays. A row is dated the first time it gets an amount, with today's
// date whatever sheet it is on, and loses its date with its amount; a savings
// row with a description is a standing record (a deposit plan, an account)
// and keeps its date (`keepsDateWithDescription`).
export function dateForAmount(entry, amount, today, keepsDateWithDescription) {
  if (amount !== 0) return entry.date ? null : today;
  if (!entry.date) return null;
  if (keepsDateWithDescription && textOf(entry.desc) !== '') return null;
  return '';
}

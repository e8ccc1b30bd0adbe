// The parts of a printed page: its title line, a sheet's table (or a slice
// of its rows), the summary and the overview's table. Text goes in as text.
//
// A sheet's table is first laid out whole with the engine's own column
// widths, which follow content; every page's slice then takes those widths
// as fixed, so its columns line up with the other pages' and its rows wrap
// exactly as they did when they were measured.

import { formatKr } from './amounts.js';
import { formatDateShort } from './dates.js';
import { element } from './dom.js';
import { summaryItems } from './summary-bar.js';

// The three cells of a category: date, description, amount.
const FIELDS = ['print-date', 'print-desc', 'print-amount'];

export function titleLine(title, pageText) {
  const line = element('div', 'print-title');
  line.append(element('span', 'print-title-text', title));
  line.append(element('span', 'print-page-number', pageText));
  return line;
}

// The summary bar as the screen shows it, in the printout's own items.
export function summaryLine(summary) {
  const line = element('div', 'print-summary');
  const kvarLabel = `${summary.kvarLabel.toUpperCase()}: `;
  line.append(summaryItems(summary, kvarLabel, 'print-summary-item'));
  return line;
}

function amountText(amount) {
  return amount === 0 ? '' : formatKr(amount);
}

function sheetHead(columns) {
  const head = element('thead');
  const names = element('tr', 'print-group-row');
  const fields = element('tr', 'print-field-row');
  for (const column of columns) {
    const name = element('th', 'print-group', column.name);
    name.colSpan = FIELDS.length;
    names.append(name);
    fields.append(element('th', 'print-date', 'Datum'));
    fields.append(element('th', 'print-desc', 'Beskrivning'));
    fields.append(element('th', 'print-amount', 'Belopp'));
  }
  head.append(names, fields);
  return head;
}

// Row `r` across the columns; a column that has run out of rows leaves its
// cells empty. Every other row is shaded, counted over the whole sheet.
function sheetRow(columns, r) {
  const line = element('tr', r % 2 === 1 ? 'print-shaded' : undefined);
  for (const column of columns) {
    const row = column.rows[r];
    line.append(element('td', 'print-date', row ? formatDateShort(row.date) : ''));
    line.append(element('td', 'print-desc', row ? row.desc : ''));
    line.append(element('td', 'print-amount', row ? amountText(row.amount) : ''));
  }
  return line;
}

function sheetFoot(columns) {
  const foot = element('tfoot');
  const totals = element('tr', 'print-totals');
  for (const column of columns) {
    const label = element('td', 'print-date', 'TOTALT');
    label.colSpan = 2;
    totals.append(label, element('td', 'print-amount', formatKr(column.total)));
  }
  foot.append(totals);
  return foot;
}

// Fixed widths, in CSS pixels, one per cell of a row across the columns.
function fixedColumns(table, widths) {
  const group = element('colgroup');
  for (const width of widths) {
    const col = element('col');
    col.style.width = `${width}px`;
    group.append(col);
  }
  table.style.tableLayout = 'fixed';
  table.style.width = `${widths.reduce((sum, width) => sum + width, 0)}px`;
  table.append(group);
}

// Rows [from, to) of `columns` under their headings, with the totals below
// when `withTotals`. Without `widths` the engine sizes the columns to their
// content; with them (from columnWidths of the whole sheet) they are fixed.
export function sheetTable(columns, { from, to, withTotals, widths }) {
  const table = element('table', 'print-table print-entries');
  if (widths) fixedColumns(table, widths);
  const body = element('tbody');
  for (let r = from; r < to; r += 1) body.append(sheetRow(columns, r));
  table.append(sheetHead(columns), body);
  if (withTotals) table.append(sheetFoot(columns));
  return table;
}

// The widths the engine gave a laid-out sheetTable's columns.
export function columnWidths(table) {
  const fields = table.tHead.rows[1].cells;
  return Array.from(fields, (cell) => cell.getBoundingClientRect().width);
}

export function overviewTable(overview) {
  const table = element('table', 'print-table print-overview');
  const head = element('thead');
  const headings = element('tr', 'print-field-row');
  headings.append(element('th', 'print-month'));
  for (const category of overview.categories) {
    headings.append(element('th', 'print-amount', category.name));
  }
  head.append(headings);
  const body = element('tbody');
  overview.months.forEach((month, index) => {
    const line = element('tr', index % 2 === 1 ? 'print-shaded' : undefined);
    line.append(element('th', 'print-month', month.name));
    for (const total of month.totals) line.append(element('td', 'print-amount', formatKr(total)));
    body.append(line);
  });
  const foot = element('tfoot');
  const totals = element('tr', 'print-totals');
  totals.append(element('th', 'print-month', 'TOTALT'));
  for (const total of overview.totals)
    totals.append(element('td', 'print-amount', formatKr(total)));
  foot.append(totals);
  table.append(head, body, foot);
  return table;
}

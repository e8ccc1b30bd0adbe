// The printout: every sheet of the year laid out as printed pages, drawn from
// the export model and shown only in print (see the print section of
// layout.css). The page breaks are ours, not the engine's: rows have a fixed
// height, so each page can carry its title line, its page number and the
// column headings, and the totals and summary land on the sheet's last page.
//
// Which sheets print is the printout's scope: the shown sheet, or the whole
// year (all twelve months, the savings sheet and the overview, each from a
// new page), as chosen in the print dialog.

import { MONTHS, formatDateShort, formatKr } from './calculator.js';
import { element } from './dom.js';
import { summaryItems } from './summary-bar.js';

// Rows of entries a page holds: one with the sheet's totals and summary
// below them holds fewer. They follow from the heights in the print section
// of layout.css (A4 landscape): keep the two in step.
export const ROWS_PER_PAGE = 32;
export const ROWS_ON_LAST_PAGE = 29;

const CONTAINER_ID = 'printout';

// The rows of a sheet split into pages: full pages first, then a last page
// with room for the totals. A sheet without rows still prints one page.
export function pageBreaks(rowCount) {
  const pages = [];
  let start = 0;
  while (rowCount - start > ROWS_ON_LAST_PAGE) {
    // Leave at least one row for the last page, so totals never stand alone.
    const take = Math.min(ROWS_PER_PAGE, rowCount - start - 1);
    pages.push([start, start + take]);
    start += take;
  }
  pages.push([start, rowCount]);
  return pages;
}

function amountText(amount) {
  return amount === 0 ? '' : formatKr(amount);
}

function pageFrame(title, number, count) {
  const page = element('div', 'print-page');
  const line = element('div', 'print-title');
  line.append(element('span', 'print-title-text', title));
  line.append(element('span', 'print-page-number', `Sida ${number} av ${count}`));
  page.append(line);
  return page;
}

// The summary bar as the screen shows it, in the printout's own items.
function summaryLine(summary) {
  const line = element('div', 'print-summary');
  const kvarLabel = `${summary.kvarLabel.toUpperCase()}: `;
  line.append(summaryItems(summary, kvarLabel, 'print-summary-item'));
  return line;
}

// An amount column as wide as its longest amount (its total included) and
// its heading, so that no amount is cut off, and no wider: the descriptions
// get the rest.
function amountChars(column) {
  let longest = 'Belopp'.length;
  longest = Math.max(longest, formatKr(column.total).length);
  for (const row of column.rows) longest = Math.max(longest, formatKr(row.amount).length);
  return longest;
}

function sheetHead(sheet) {
  const head = element('thead');
  const names = element('tr', 'print-group-row');
  const fields = element('tr', 'print-field-row');
  for (const column of sheet.columns) {
    const name = element('th', 'print-group', column.name);
    name.colSpan = 3;
    names.append(name);
    fields.append(element('th', 'print-date', 'Datum'));
    fields.append(element('th', 'print-desc', 'Beskrivning'));
    fields.append(element('th', 'print-amount', 'Belopp'));
  }
  head.append(names, fields);
  return head;
}

function sheetTable(sheet, from, to, last) {
  const table = element('table', 'print-table');
  const columns = element('colgroup');
  for (const column of sheet.columns) {
    columns.append(element('col', 'print-date'));
    columns.append(element('col', 'print-desc'));
    const amount = element('col', 'print-amount');
    amount.style.width = `calc(${amountChars(column)}ch + 2.5mm)`;
    columns.append(amount);
  }
  table.append(columns, sheetHead(sheet));
  const body = element('tbody');
  for (let r = from; r < to; r += 1) {
    const line = element('tr');
    for (const column of sheet.columns) {
      const row = column.rows[r];
      line.append(element('td', 'print-date', row ? formatDateShort(row.date) : ''));
      line.append(element('td', 'print-desc', row ? row.desc : ''));
      line.append(element('td', 'print-amount', row ? amountText(row.amount) : ''));
    }
    body.append(line);
  }
  table.append(body);
  if (last) {
    const foot = element('tfoot');
    const totals = element('tr', 'print-totals');
    for (const column of sheet.columns) {
      const label = element('td', 'print-date', 'TOTALT');
      label.colSpan = 2;
      totals.append(label, element('td', 'print-amount', formatKr(column.total)));
    }
    foot.append(totals);
    table.append(foot);
  }
  return table;
}

function sheetPages(sheet, title) {
  const longest = Math.max(0, ...sheet.columns.map((column) => column.rows.length));
  const breaks = pageBreaks(longest);
  return breaks.map(([from, to], index) => {
    const last = index === breaks.length - 1;
    const page = pageFrame(title, index + 1, breaks.length);
    page.append(sheetTable(sheet, from, to, last));
    if (last) page.append(summaryLine(sheet.summary));
    return page;
  });
}

function overviewPage(overview, title) {
  const page = pageFrame(title, 1, 1);
  const table = element('table', 'print-table print-overview');
  const head = element('thead');
  const headings = element('tr', 'print-field-row');
  headings.append(element('th', 'print-month'));
  for (const category of overview.categories) {
    headings.append(element('th', 'print-amount', category.name));
  }
  head.append(headings);
  const body = element('tbody');
  for (const month of overview.months) {
    const line = element('tr');
    line.append(element('th', 'print-month', month.name));
    for (const total of month.totals) line.append(element('td', 'print-amount', formatKr(total)));
    body.append(line);
  }
  const foot = element('tfoot');
  const totals = element('tr', 'print-totals');
  totals.append(element('th', 'print-month', 'TOTALT'));
  for (const total of overview.totals)
    totals.append(element('td', 'print-amount', formatKr(total)));
  foot.append(totals);
  table.append(head, body, foot);
  page.append(table, summaryLine(overview.summary));
  return page;
}

function section(view, pages, shown) {
  const node = element('section', shown ? 'print-sheet print-shown' : 'print-sheet');
  node.dataset.printSheet = view;
  node.append(...pages);
  return node;
}

// Lays out every sheet of `model`, marking `view` (a month key, 'spar' or
// 'tot') as the one shown; the scope starts at the shown sheet.
export function layOutPrintout(model, view) {
  clearPrintout();
  const container = element('div');
  container.id = CONTAINER_ID;
  container.dataset.scope = 'sheet';
  model.months.forEach((sheet, index) => {
    const key = MONTHS[index];
    const title = `Slantfors · ${sheet.name} ${model.year}`;
    container.append(section(key, sheetPages(sheet, title), key === view));
  });
  container.append(
    section(
      'spar',
      sheetPages(model.savings, `${model.savings.name} ${model.year}`),
      view === 'spar',
    ),
  );
  container.append(
    section(
      'tot',
      [overviewPage(model.overview, `${model.overview.name} ${model.year}`)],
      view === 'tot',
    ),
  );
  document.body.append(container);
}

// 'sheet' or 'year'.
export function setPrintScope(scope) {
  const container = document.getElementById(CONTAINER_ID);
  if (container) container.dataset.scope = scope === 'year' ? 'year' : 'sheet';
}

export function clearPrintout() {
  document.getElementById(CONTAINER_ID)?.remove();
}

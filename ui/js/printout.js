// The printout: every sheet of the year laid out as printed pages, drawn from
// the export model and shown only in print (see the printout section of
// layout.css). The page breaks are ours, not the engine's, so that each page
// carries its title line, its page number and the column headings, and the
// totals and summary land on the sheet's last page. Descriptions wrap, so
// each sheet is laid out whole at the paper's width first, off screen, and
// its rows are measured; the pages are then filled from those heights.
//
// Which sheets print is the printout's scope: the shown sheet, or the whole
// year (the months that hold entries, the savings sheet and the overview,
// each from a new page), as chosen in the print dialog.

import { MONTHS } from './year-format.js';
import { element } from './dom.js';
import { pageBreaks } from './print-pages.js';
import { columnWidths, overviewTable, sheetTable, summaryLine, titleLine } from './print-tables.js';

// The printed page in the CSS pixels of the engine's print layout, measured
// on A4 landscape with the host's margins (print_dialog.cc) and the @page
// rule of layout.css: the engine lays a page out 981 pixels wide and cuts
// it this tall, then draws it scaled into the space between the margins.
const PAGE_WIDTH = 980;
const PAGE_HEIGHT = 669;
// What measuring may be off by: the engine breaks pages in its own finer units.
const SLACK = 2;

const CONTAINER_ID = 'printout';

const longestColumn = (columns) => Math.max(0, ...columns.map((column) => column.rows.length));

// A month prints only the categories with entries; a month with none prints
// its empty form, and only when it is the sheet asked for.
function monthSheet(sheet, key, year) {
  const filled = sheet.columns.filter((column) => column.rows.length > 0);
  return {
    key,
    title: `Slantfors · ${sheet.name} ${year}`,
    columns: filled.length > 0 ? filled : sheet.columns,
    summary: sheet.summary,
    empty: filled.length === 0,
  };
}

function savingsSheet(sheet, year) {
  return {
    key: 'spar',
    title: `${sheet.name} ${year}`,
    columns: sheet.columns,
    summary: sheet.summary,
    empty: false,
  };
}

// A sheet laid out whole on one page of unlimited height, to be measured.
function draftOf(sheet) {
  const page = element('div', 'print-page');
  const rows = longestColumn(sheet.columns);
  page.append(
    titleLine(sheet.title, 'Sida 1 av 1'),
    sheetTable(sheet.columns, { from: 0, to: rows, withTotals: true }),
    summaryLine(sheet.summary),
  );
  return page;
}

const heightOf = (node) => node.getBoundingClientRect().height;
const widthOf = (node) => node.getBoundingClientRect().width;
const tableOf = (draft) => draft.children[1];
const fitOf = (page) => Number(page.style.getPropertyValue('--print-fit') || 1);

// A sheet whose columns are wider than the paper even at their narrowest (many
// categories, or a long word in a description) is set in smaller type until
// they fit: otherwise the engine would shrink the whole printout, every page
// of it, to the widest sheet, and no page would reach its bottom margin.
function fitToWidth(drafts) {
  for (let pass = 0; pass < 4; pass += 1) {
    const wide = drafts.filter((draft) => widthOf(tableOf(draft)) > PAGE_WIDTH);
    if (wide.length === 0) return;
    const fits = wide.map((draft) => (fitOf(draft) * PAGE_WIDTH * 0.98) / widthOf(tableOf(draft)));
    wide.forEach((draft, index) => draft.style.setProperty('--print-fit', String(fits[index])));
  }
}

function measure(draft) {
  const [title, table, summary] = draft.children;
  return {
    fit: fitOf(draft),
    widths: columnWidths(table),
    title: heightOf(title),
    head: heightOf(table.tHead),
    rows: Array.from(table.tBodies[0].rows, heightOf),
    closing: heightOf(table.tFoot) + heightOf(summary),
  };
}

function sheetPages(sheet, size) {
  const room = PAGE_HEIGHT - size.title - size.head - SLACK;
  const breaks = pageBreaks(size.rows, room, size.closing);
  return breaks.map(([from, to], index) => {
    const last = index === breaks.length - 1;
    const page = element('div', 'print-page');
    if (size.fit !== 1) page.style.setProperty('--print-fit', String(size.fit));
    page.append(
      titleLine(sheet.title, `Sida ${index + 1} av ${breaks.length}`),
      sheetTable(sheet.columns, { from, to, withTotals: last, widths: size.widths }),
    );
    if (last) page.append(summaryLine(sheet.summary));
    return page;
  });
}

function overviewPage(overview, year) {
  const page = element('div', 'print-page');
  page.append(
    titleLine(`${overview.name} ${year}`, 'Sida 1 av 1'),
    overviewTable(overview),
    summaryLine(overview.summary),
  );
  return page;
}

function section(key, pages, { shown, empty }) {
  const node = element('section', 'print-sheet');
  node.classList.toggle('print-shown', shown);
  // Left out of "Hela året".
  node.classList.toggle('print-empty', empty);
  node.dataset.printSheet = key;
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
  container.style.width = `${PAGE_WIDTH}px`;
  document.body.append(container);
  const sheets = [
    ...model.months.map((sheet, index) => monthSheet(sheet, MONTHS[index], model.year)),
    savingsSheet(model.savings, model.year),
  ];
  // All drafts first, then all measures: the engine lays the page out once.
  const drafts = sheets.map(draftOf);
  container.append(...drafts);
  fitToWidth(drafts);
  const sizes = drafts.map(measure);
  const sections = sheets.map((sheet, index) =>
    section(sheet.key, sheetPages(sheet, sizes[index]), {
      shown: sheet.key === view,
      empty: sheet.empty,
    }),
  );
  sections.push(
    section('tot', [overviewPage(model.overview, model.year)], {
      shown: view === 'tot',
      empty: false,
    }),
  );
  container.replaceChildren(...sections);
}

// 'sheet' or 'year'.
export function setPrintScope(scope) {
  const container = document.getElementById(CONTAINER_ID);
  if (container) container.dataset.scope = scope === 'year' ? 'year' : 'sheet';
}

export function clearPrintout() {
  document.getElementById(CONTAINER_ID)?.remove();
}

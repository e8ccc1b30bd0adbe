// The year overview's charts as figures: each a titled figure around a
// static SVG drawing that is one image to a screen reader (role "img",
// named from its title on), a readout of the bar pointed at, and the
// chart's figures as a table that only a screen reader sees. Drawn from the
// chart model (chart-model.js); the same figures go on paper.

import { MONTH_NAMES, MONTHS } from './year-format.js';
import { drawComparisonChart, drawSpendingChart } from './category-charts.js';
import { bindReadout } from './chart-readout.js';
import {
  CHART_TITLES,
  comparedMonths,
  comparisonNote,
  kr,
  percentText,
  readouts,
} from './chart-text.js';
import { element } from './dom.js';
import { drawMonthChart, drawSavingsChart } from './month-charts.js';

const NO_FIGURE = '–';
const MONTH_LIST = MONTHS.map((month) => MONTH_NAMES[month]);

// A table for the screen reader: caption, headings, rows of texts.
function hiddenTable(caption, headings, rows) {
  const table = element('table', 'visually-hidden');
  table.append(element('caption', null, caption));
  const head = element('tr');
  for (const heading of headings) head.append(element('th', null, heading));
  const body = element('tbody');
  for (const [name, ...cells] of rows) {
    const row = element('tr');
    const rowHeading = element('th', null, name);
    rowHeading.scope = 'row';
    row.append(rowHeading, ...cells.map((text) => element('td', null, text)));
    body.append(row);
  }
  table.append(element('thead'), body);
  table.tHead.append(head);
  return table;
}

function figure(kind, title, { drawn, label, texts, table, note }) {
  const node = element('figure', 'chart');
  node.dataset.chart = kind;
  node.append(element('figcaption', 'chart-title', title));
  if (note) node.append(element('p', 'chart-note', note));
  const { svg, items } = drawn;
  svg.setAttribute('role', 'img');
  svg.setAttribute('aria-label', `${title}: ${label}`);
  svg.setAttribute('tabindex', '0');
  const readout = element('p', 'chart-readout');
  readout.setAttribute('aria-hidden', 'true');
  bindReadout(svg, readout, items, texts);
  node.append(svg, readout, table);
  node.dataset.height = svg.viewBox.baseVal.height;
  node.dataset.width = svg.viewBox.baseVal.width;
  return node;
}

const shownText = (month, amount) => (month.shown ? kr(amount) : NO_FIGURE);

function monthFigure(model, width) {
  const title = CHART_TITLES.months;
  const negative = model.months.some((month) => month.shown && month.kvar < 0);
  return figure('months', title, {
    drawn: drawMonthChart(model.months, { width }),
    label:
      `IN och UT per månad ${model.year} som staplar, KVAR som punkter, ${comparedMonths(model.shownMonths, MONTH_LIST)}` +
      (negative ? '; KVAR går under noll.' : '.'),
    texts: model.months.map(readouts.month),
    table: hiddenTable(
      title,
      ['Månad', 'IN', 'UT', 'KVAR'],
      model.months.map((m) => [
        m.name,
        ...[m.totalIn, m.totalUt, m.kvar].map((a) => shownText(m, a)),
      ]),
    ),
  });
}

function spendingFigure(model, width) {
  const title = CHART_TITLES.spending;
  const { categories, total } = model.spending;
  const largest = categories[0];
  return figure('spending', title, {
    drawn: drawSpendingChart(model.spending, { width }),
    label:
      `årets utgifter per kategori, störst först, av totalt ${kr(total)}.` +
      (largest ? ` Störst: ${largest.name}, ${kr(largest.amount)}.` : ''),
    texts: categories.map(readouts.spending),
    table: hiddenTable(
      title,
      ['Kategori', 'Belopp', 'Andel'],
      categories.map((c) => [c.name, kr(c.amount), percentText(c.share)]),
    ),
  });
}

function comparisonFigure(model, width) {
  const { comparison, year } = model;
  const title = CHART_TITLES.comparison(comparison.year);
  const period = comparedMonths(comparison.months, MONTH_LIST);
  return figure('comparison', title, {
    drawn: drawComparisonChart(comparison, year, { width }),
    note: comparison.months < MONTHS.length ? `Samma månader båda åren: ${period}.` : null,
    label: `varje kategori ${year} mot ${comparison.year}, ${period}.`,
    texts: comparison.categories.map((c) => readouts.comparison(c, year, comparison.year)),
    table: hiddenTable(
      title,
      ['Kategori', String(year), String(comparison.year), 'Skillnad'],
      comparison.categories.map((c) => [
        c.name,
        c.onlyIn === 'before' ? NO_FIGURE : kr(c.now),
        c.onlyIn === 'now' ? NO_FIGURE : kr(c.before),
        comparisonNote(c, year, comparison.year),
      ]),
    ),
  });
}

function savingsFigure(model, width) {
  const title = CHART_TITLES.savings;
  const latest = model.savings.filter((month) => month.shown).at(-1);
  return figure('savings', title, {
    drawn: drawSavingsChart(model.savings, { width }),
    label:
      `kvar på spar månad för månad ${model.year}` +
      (latest ? `; i ${latest.name.toLowerCase()} ${kr(latest.balance)}.` : '.'),
    texts: model.savings.map(readouts.savings),
    table: hiddenTable(
      title,
      ['Månad', 'Kvar på spar'],
      model.savings.map((m) => [m.name, shownText(m, m.balance)]),
    ),
  });
}

// The figures in their order; the comparison only with a year before to
// set against, and in its place `missingComparison` when that year could
// not be read. `width` is the drawing's width in its own units.
export function drawYearCharts(model, { width = 720, missingComparison = null } = {}) {
  const figures = [monthFigure(model, width), spendingFigure(model, width)];
  if (model.comparison) figures.push(comparisonFigure(model, width));
  else if (missingComparison) figures.push(element('p', 'chart-missing', missingComparison));
  figures.push(savingsFigure(model, width));
  return figures;
}

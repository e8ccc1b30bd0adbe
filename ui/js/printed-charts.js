// The overview's charts on paper: pages after the overview's own, in the
// overview's printed section, so they print with the overview alone as with
// "Hela året". Each page takes whole charts; a chart never runs over a page
// break, and one taller than a page is drawn smaller to fit it. The colours
// are the light palette's whatever the theme (see charts.css).

import { element } from './dom.js';

// A4 landscape within the printout's margins (layout.css): the width a
// chart is drawn across, and the height a page leaves below its title line.
export const PAPER_WIDTH_MM = 277;
export const PAGE_ROOM_MM = 159;
// Above and below a drawing: its title, the note some charts carry, the gap
// to the next chart.
const TITLE_MM = 7;
const NOTE_MM = 5;
const GAP_MM = 4;
// A paragraph in a chart's place (the year before could not be read).
const LINE_MM = 8;

// Groups of consecutive chart indices, each filling a page as far as the
// next chart fits; every chart on some page, in order.
export function packChartPages(heights, room = PAGE_ROOM_MM) {
  const pages = [];
  let page = [];
  let used = 0;
  heights.forEach((height, index) => {
    const needed = Math.min(height, room);
    if (page.length > 0 && used + needed > room) {
      pages.push(page);
      page = [];
      used = 0;
    }
    page.push(index);
    used += needed;
  });
  if (page.length > 0) pages.push(page);
  return pages;
}

// A chart's height on paper, its drawing sized to the page, no taller than
// a page allows.
function fitToPaper(chart) {
  const svg = chart.querySelector('svg');
  if (!svg) return LINE_MM;
  const above = TITLE_MM + (chart.querySelector('.chart-note') ? NOTE_MM : 0);
  const ratio = Number(chart.dataset.height) / Number(chart.dataset.width);
  const drawing = Math.min(ratio * PAPER_WIDTH_MM, PAGE_ROOM_MM - above - GAP_MM);
  svg.style.height = `${drawing.toFixed(1)}mm`;
  svg.removeAttribute('tabindex');
  return above + drawing + GAP_MM;
}

function chartPage(title, charts) {
  const page = element('div', 'print-page print-charts');
  const line = element('div', 'print-title');
  line.append(element('span', 'print-title-text', title));
  line.append(element('span', 'print-page-number'));
  page.append(line, ...charts);
  return page;
}

// Puts `charts` (from overview-charts.js) on pages of their own after the
// overview's printed page, titled `title`, and numbers the section's pages
// again. Does nothing without a printed overview.
export function addChartPages(charts, title) {
  const section = document.querySelector('#printout [data-print-sheet="tot"]');
  if (!section || charts.length === 0) return;
  const heights = charts.map(fitToPaper);
  for (const group of packChartPages(heights)) {
    section.append(
      chartPage(
        title,
        group.map((index) => charts[index]),
      ),
    );
  }
  const numbers = section.querySelectorAll('.print-page-number');
  numbers.forEach((number, index) => {
    number.textContent = `Sida ${index + 1} av ${numbers.length}`;
  });
}

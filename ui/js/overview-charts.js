// The charts under the year overview's table, on screen and on paper. This
// module and the drawing it imports are loaded the first time the overview
// is shown (overview-sheet.js imports it then), so no start-up ever parses them.
// The year before is read through the host each time the charts are drawn,
// only read: the shown year stays the one in place.

import { buildChartModel } from './chart-model.js';
import { getData } from './store.js';
import { errorText } from './host-adapter.js';
import { readOtherYear } from './year-reading.js';
import { drawYearCharts } from './year-charts.js';

// On screen a drawing is as wide as the overview, in pixels, so that its
// type keeps the page's size; on paper it spans the page, in units that
// give the same type a print size.
const NARROWEST = 480;
const WIDEST = 1600;
const PAPER_WIDTH = 1000;

const screenWidth = (slot) =>
  Math.round(Math.min(WIDEST, Math.max(NARROWEST, slot.clientWidth || NARROWEST)));

// The year before as the charts take it: its document or null, and the text
// that stands in the comparison's place when its file cannot be read.
async function yearBefore(year) {
  const { document, error } = await readOtherYear(year - 1);
  if (error === undefined) return { previous: document, missing: null };
  return {
    previous: null,
    missing: `Jämförelsen med ${year - 1} kan inte visas: årsfilen kunde inte läsas (${errorText(error)}).`,
  };
}

// Draws the charts of `data` into `slot` at once, against `previous` (the
// year before's document, or null). The benchmark times this call.
export function drawChartsInto(slot, data, previous, missing = null) {
  const model = buildChartModel(data, previous);
  const width = screenWidth(slot);
  slot.replaceChildren(...drawYearCharts(model, { width, missingComparison: missing }));
}

// Fills the overview's chart slot with the shown year's charts, unless the
// overview has been drawn again (or left) while the year before was read.
export async function showYearCharts(slot) {
  const data = getData();
  if (!data || !slot.isConnected) return;
  const { previous, missing } = await yearBefore(data.year);
  if (!slot.isConnected || getData()?.year !== data.year) return;
  drawChartsInto(slot, getData(), previous, missing);
  markChartsDrawn();
}

// The figures for the printout, drawn across a page (printed-charts.js
// sizes them to it).
export async function chartsForPaper() {
  const data = getData();
  if (!data) return [];
  const { previous, missing } = await yearBefore(data.year);
  const model = buildChartModel(getData(), previous);
  return drawYearCharts(model, { width: PAPER_WIDTH, missingComparison: missing });
}

// For the start-up benchmark, like the first sheet's mark: the charts come
// after the first sheet, never before it.
let marked = false;
function markChartsDrawn() {
  if (marked || !new URLSearchParams(location.search).has('mark-first-sheet')) return;
  marked = true;
  requestAnimationFrame(() =>
    requestAnimationFrame(() =>
      console.log(
        `slantfors: charts drawn ${Math.round(performance.now())} ms after the page began`,
      ),
    ),
  );
}

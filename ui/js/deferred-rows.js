// Rows of long columns, drawn between frames.
//
// Building a text field costs the engine several microseconds, so a month of
// twenty columns of two hundred rows would hold up its first frame for most
// of a second. Rows past the first screenful are added (or written over with
// another month's entries) in slices between frames instead; a newer redraw
// drops what an older one had left to do. Whoever needs a row drawn late (the
// search landing on a match) waits for rowsDrawn.

import { drawSelectionMarks } from './selection-marks.js';

const ROWS_PER_SLICE = 400;
// The height of an entry row in pixels.
const ROW_HEIGHT = 20;
// Rows for the window's whole height, though the frame around the sheet takes
// a good part of it, and never fewer than a short window's sheet.
export const firstRows = () => Math.max(30, Math.ceil((globalThis.innerHeight || 0) / ROW_HEIGHT));

let drawing = newDrawing(0, false);

// `pending` holds the jobs left for between frames, each {next, end, run,
// done}: run(from, to) draws rows from..to-1, done() follows the last.
// `waiting` holds the resolvers of rowsDrawn's promises.
function newDrawing(generation, deferRows) {
  return { generation, deferRows, pending: [], marksDrawn: false, waiting: [] };
}

// A new drawing of the sheet begins; `deferRows` when it may leave a long
// column's later rows for between frames.
export function startDrawing({ deferRows }) {
  // Whoever waited on the drawing replaced looks again, at the new one.
  settle(drawing);
  drawing = newDrawing(drawing.generation + 1, deferRows);
}

// Whether this drawing leaves a long column's later rows for between frames.
export function defersRows() {
  return drawing.deferRows;
}

// Rows `job.next` to `job.end` of a column, drawn between frames.
export function leaveForLater(job) {
  drawing.pending.push(job);
}

// The selection's marks are drawn on this sheet: rows drawn later carry them.
export function noteMarksDrawn() {
  drawing.marksDrawn = true;
}

// Resolves once the rows this drawing left for later are all drawn, or a
// newer drawing has replaced it: to true, since the sheet has changed; at
// once to false when no rows are left to draw.
export function rowsDrawn() {
  const { pending, waiting } = drawing;
  if (pending.length === 0) return Promise.resolve(false);
  return new Promise((resolve) => waiting.push(resolve));
}

function settle({ waiting }) {
  for (const resolve of waiting.splice(0)) resolve(true);
}

// Starts the slices of what this drawing left for later, after the frame
// that shows the first screenful.
export function drawDeferredRows() {
  const { generation, pending } = drawing;
  if (pending.length === 0) return;
  const slice = () => {
    if (generation !== drawing.generation) return;
    let budget = ROWS_PER_SLICE;
    while (budget > 0 && pending.length > 0) {
      const job = pending[0];
      const to = Math.min(job.end, job.next + budget);
      job.run(job.next, to);
      budget -= to - job.next;
      job.next = to;
      if (job.next === job.end) {
        pending.shift();
        job.done?.();
      }
    }
    // Rows that arrive once the marks have been drawn for this sheet carry them
    // too; right after a redraw no cell is marked, and later rows keep it so.
    if (drawing.marksDrawn) drawSelectionMarks();
    if (pending.length > 0) setTimeout(slice, 0);
    else settle(drawing);
  };
  // The first slice waits for the frame that shows the first screenful.
  requestAnimationFrame(() => setTimeout(slice, 0));
}

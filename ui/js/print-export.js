// Getting the year out: "Skriv ut…" and "Exportera år…", from the menu (as
// host events) and from their keys, which the page sees first. A cell being
// edited commits before anything is taken, and every outcome the user must
// know is told on the status line.

import { reportStatus } from './store.js';
import { errorText, listenToHost } from './host-adapter.js';
import { exportModel, exportYear, printPage } from './year-output.js';
import { getView, isCommandKey } from './view-state.js';
import { clearPrintout, layOutPrintout, setPrintScope } from './printout.js';
import { addChartPages } from './printed-charts.js';
import { leaveEditedField } from './dom.js';
import { bindKeys } from './keymap.js';

const EXPORT_FAILED = 'Kunde inte exportera:';
const PRINT_FAILED = 'Kunde inte skriva ut:';
const CHARTS_LEFT_OUT = 'Diagrammen kom inte med i utskriften:';

let busy = false;
let started = false;

// One dialog at a time, whichever way it was asked for.
async function exclusive(task) {
  if (busy) return;
  busy = true;
  try {
    // A value typed into a cell belongs to what leaves the app.
    leaveEditedField();
    await task();
  } finally {
    busy = false;
  }
}

export function runExport() {
  return exclusive(async () => {
    try {
      const written = await exportYear();
      if (!written) return;
      reportStatus({ topic: 'export', level: 'clear' });
      reportStatus({
        topic: 'export',
        level: 'notice',
        text: `Året exporterat till ${written.path}`,
      });
    } catch (error) {
      reportStatus({
        topic: 'export',
        level: 'error',
        text: `${EXPORT_FAILED} ${errorText(error)}`,
      });
    }
  });
}

export function runPrint() {
  return exclusive(async () => {
    const model = exportModel();
    if (!model) return;
    const charts = await chartsForPaper();
    layOutPrintout(model, getView());
    addChartPages(charts, `${model.overview.name} ${model.year}`);
    try {
      await printPage();
      reportStatus({ topic: 'print', level: 'clear' });
    } catch (error) {
      reportStatus({ topic: 'print', level: 'error', text: `${PRINT_FAILED} ${errorText(error)}` });
    } finally {
      clearPrintout();
    }
  });
}

// The overview's charts for the printout. The year prints without them
// when they cannot be drawn, and the status line says so.
async function chartsForPaper() {
  try {
    const charts = await (await import('./overview-charts.js')).chartsForPaper();
    reportStatus({ topic: 'print-charts', level: 'clear' });
    return charts;
  } catch (error) {
    const text = `${CHARTS_LEFT_OUT} ${errorText(error)}`;
    reportStatus({ topic: 'print-charts', level: 'error', text });
    return [];
  }
}

// Ctrl+P and Ctrl+Shift+E; taken here, so the menu's accelerators do not
// fire a second time.
function takePrintKey(event) {
  if (!isCommandKey(event) || event.altKey) return false;
  const key = String(event.key).toLowerCase();
  const run =
    key === 'p' && !event.shiftKey ? runPrint : key === 'e' && event.shiftKey ? runExport : null;
  if (!run) return false;
  event.preventDefault();
  event.stopPropagation();
  run();
  return true;
}

export function setupPrintAndExport() {
  if (started) return;
  started = true;
  listenToHost('print', () => runPrint());
  listenToHost('export-year', () => runExport());
  // The print dialog's "Hela året": sent by the host just before it prints.
  listenToHost('print-whole-year', () => setPrintScope('year'));
  bindKeys('print-export', takePrintKey);
}

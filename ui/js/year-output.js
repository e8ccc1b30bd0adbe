// Print and export: both take the year as it stands in the page, changes
// not yet written included, so nothing that leaves the app is older than
// the screen.

import { SAVE_NONE, change } from './change-gateway.js';
import { buildExportModel } from './export-model.js';
import { exportThroughHost, printThroughHost } from './host-adapter.js';
import { liveDocument } from './year-document.js';

// The year's sheets for the printout and the export, savings sums brought up
// to date as a drawing brings them; null without a document.
export function exportModel() {
  if (!liveDocument()) return null;
  change('exportModel', null, { undoStep: false, derive: ['sparSums'], save: SAVE_NONE });
  return buildExportModel(liveDocument());
}

// The host asks where to save and writes the year there. Resolves to
// {path, format}, or null when the dialog was cancelled; rejects with the
// reason a write failed.
export async function exportYear() {
  const model = exportModel();
  if (!model) return null;
  return exportThroughHost(model.year, JSON.stringify(model));
}

// The host's print dialog over the printout the page has laid out. Resolves
// to true when it was printed, false when the dialog was cancelled.
export async function printPage() {
  return printThroughHost();
}

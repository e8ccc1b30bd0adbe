// Reading a year's stored text as a document: the year file, its backup
// copy, another year's file. Nothing here puts a document in place.

import { migrateData, normalizeData } from './year-format.js';
import { readYearText } from './year-text.js';
import { invokeHost } from './host-adapter.js';

// What a stored document needs worked out once it is in place: template
// texts in empty descriptions, and the savings sums. Links are not: they
// follow their sources only when some link is added.
export const ON_ADOPT = Object.freeze(['templates', 'sparSums']);

// The stored text as a document of `year`, or null when there is none: the
// host answers the text "null" for a year without a file. Every other text
// that is not a year document throws, so that it is set aside like text that
// does not parse; a file holding 0 or false is damaged, not empty.
export function documentFrom(text, year) {
  const parsed = readYearText(text);
  if (parsed === null) return null;
  normalizeData(migrateData(parsed));
  // A file copied from another year must never overwrite that year.
  parsed.year = year;
  return parsed;
}

// A readable backup copy of the year, as a document; null when there is none.
export async function backupDocument(year) {
  try {
    return documentFrom(await invokeHost('load_backup_copy', { year }), year);
  } catch {
    return null;
  }
}

// Another year's document, read but never put in place: {document}, null
// when the year has no file, or {error} when its file cannot be read. Nothing
// is set aside here; that is done when that year itself is shown.
export async function readOtherYear(year) {
  try {
    return { document: documentFrom(await invokeHost('load_data', { year }), year) };
  } catch (error) {
    return { error };
  }
}

// The shown year's file: loading it (a file that cannot be read is set aside
// and its backup offered, see kept-copies.js), leaving it written for another
// year, and putting back the change the host held. Every document put in
// place goes through the change gateway.

import { textOf } from './records.js';
import { uncountedCells } from './sums.js';
import { MONTH_NAMES, SPAR_HEADINGS, createDefaultData, sparColumnOf } from './year-format.js';
import { writeYearText } from './year-text.js';
import { SAVE_NONE, change, changeAndWrite } from './change-gateway.js';
import { errorText, invokeHost } from './host-adapter.js';
import {
  flushPendingSave,
  forgetPendingChanges,
  hasUnsavedChanges,
  writeNow,
} from './save-scheduler.js';
import {
  adoptLoadedRevision,
  headRevision,
  keepRevision,
  noteReadText,
  rememberReadYear,
} from './revision-head.js';
import { reportStatus } from './status-hub.js';
import { bindYearLoading, bindYearReading, offerYearFoundElsewhere } from './year-gone.js';
import { clearUndoHistory } from './undo-history.js';
import { getData, isShownYear, liveDocument, setShownYearUnstored } from './year-document.js';
import {
  describeSetAside,
  guardYear,
  holdUnread,
  isYearFolderProblem,
  releaseYear,
  setAsideYearFile,
} from './year-set-aside.js';
import { ON_ADOPT, backupDocument, documentFrom } from './year-reading.js';
import { leaveKeptOffers, offerKeptYear } from './kept-copies.js';
import { forgetNewYearOffer } from './new-year-offer.js';

const LOAD_ERROR = 'Kunde inte ladda data:';

// The shown year's text as a write would store it, without its revision.
export function plainYearText() {
  return writeYearText({ ...liveDocument(), revision: undefined });
}

// A load puts the year in place as it is: no undo step, nothing to write.
function putLoaded(document, derive = []) {
  change('loadData', null, { undoStep: false, document, derive, save: SAVE_NONE });
}

export async function loadData(year) {
  leaveKeptOffers(year);
  forgetPendingChanges();
  setShownYearUnstored(false);
  forgetNewYearOffer();
  // The year shown before has nothing to say about this one's revisions.
  adoptLoadedRevision(null);
  try {
    const text = await invokeHost('load_data', { year });
    const stored = documentFrom(text, year);
    adoptLoadedRevision(stored);
    if (stored) putLoaded(stored, ON_ADOPT);
    else putLoaded(createDefaultData(year));
    if (stored) keepRevision(year, headRevision(), text);
    rememberReadYear(plainYearText, () => !hasUnsavedChanges());
    noteReadText(stored ? text : null);
    setShownYearUnstored(stored === null);
    // Not waited for: the empty year is drawn, and the offer comes as it comes.
    if (stored === null) offerYearFoundElsewhere(year);
    // What is stored for the year could be read (or there is nothing), so a
    // save can no longer destroy anything unread.
    releaseYear(year);
    reportStatus({ topic: `year-${year}`, level: 'clear' });
    if (stored) tellUncountedAmounts(stored);
  } catch (error) {
    // Guard the year before any await: a save may run while we wait.
    guardYear(year);
    putLoaded(createDefaultData(year));
    if (isYearFolderProblem(error)) {
      holdUnread(year, errorText(error));
      reportYearFolderMissing(year, errorText(error));
      return getData();
    }
    const result = await setAsideYearFile(year);
    console.error(LOAD_ERROR, error, `(${describeSetAside(result)})`);
    await reportUnreadableYear(year, result);
  }
  return getData();
}

// Before another year is loaded, the shown one is written: a change still
// waiting for its timer first, then the year as it stands, with what
// readying its sheets and working out its amounts added since the last
// save. Resolves to null, or to the reason a change could not be written:
// the year must then stay, or the change would be lost.
export async function leaveYear() {
  const unsaved = await flushPendingSave();
  if (unsaved !== null) return unsaved;
  await writeNow();
  return null;
}

const READ_AGAIN_LABEL = 'LÄS IN IGEN';

// The year is not damaged, only out of reach: it is read again on the
// user's word, once the folder is back.
function reportYearFolderMissing(year, reason) {
  console.error(LOAD_ERROR, reason);
  reportStatus({
    topic: `year-${year}`,
    level: 'error',
    text: `Året ${year} kunde inte läsas: ${reason}. Inget sparas förrän året lästs in.`,
    action: { label: READ_AGAIN_LABEL, run: () => readAgain(year) },
  });
}

// Nothing of the empty year shown meanwhile may come back by undo and be
// written over the year as stored.
async function readAgain(year) {
  if (!isShownYear(year)) return;
  clearUndoHistory();
  await loadData(year);
}

// Amounts a file holds that no sum can count are shown as "?"; the user is
// told where, by the first few cells.
const UNCOUNTED_NAMED = 3;

function uncountedCellName(data, { month, catId, row }) {
  if (month === null) return `${SPAR_HEADINGS[sparColumnOf(catId)]}, rad ${row + 1} (sparande)`;
  const category = data.categories.find((candidate) => candidate.id === catId);
  return `${textOf(category?.name)}, rad ${row + 1} (${MONTH_NAMES[month].toLowerCase()})`;
}

function tellUncountedAmounts(data) {
  const cells = uncountedCells(data);
  if (cells.length === 0) return;
  const named = cells.slice(0, UNCOUNTED_NAMED).map((cell) => uncountedCellName(data, cell));
  const more = cells.length - named.length;
  reportStatus({
    topic: 'uncounted',
    level: 'notice',
    text: `Belopp som inte kan räknas visas som ?: ${named.join('; ')}${more > 0 ? ` och ${more} till` : ''}.`,
  });
}

async function reportUnreadableYear(year, result) {
  const where =
    result.error !== undefined
      ? `Den kunde inte läggas undan (${result.error}), så året sparas inte.`
      : result.name !== null
        ? `Den ligger kvar som "${result.name}".`
        : '';
  const backup = await backupDocument(year);
  const text =
    `Årsfilen för ${year} kunde inte läsas. ${where}${backup ? ' En läsbar backup finns.' : ''}`.trim();
  if (backup) offerKeptYear(year, text);
  else reportStatus({ topic: `year-${year}`, level: 'error', text, action: null });
}

// Puts the held document in place of the shown year, as one undo step, and
// writes it at once (a write that fails is told and retried as any save).
// Resolves to whether it was put back; throws when the held text cannot be
// read.
export async function restoreHeldChange({ year, data }) {
  if (!isShownYear(year)) return false;
  const held = documentFrom(data, year);
  if (!held) return false;
  await changeAndWrite('restoreHeldChange', null, { document: held, derive: ON_ADOPT });
  return true;
}

bindYearReading(documentFrom);
bindYearLoading(async (year) => {
  clearUndoHistory();
  await loadData(year);
});

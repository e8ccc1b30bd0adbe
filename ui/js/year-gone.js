// A year file that left the year folder is an event, never an empty year.
//
// Removed while the app runs (deleted here or on the other computer, whose
// sync engine then removes it here too): the year stays shown as it is, and
// nothing is written until the user chooses to write it back or to close
// it. Missing at a load while this computer knows the year (a revision it
// kept, its backup copy, its history): the newest of those is offered back.
// A file that arrived damaged was moved out of the year folder by the host;
// the user is told once, and the good year is written back in its place.

import { writeYearText } from './year-text.js';
import { SAVE_NOW, change } from './change-gateway.js';
import { errorText, invokeHost } from './host-adapter.js';
import { writeOverChanged } from './save-scheduler.js';
import { reportStatus } from './status-hub.js';
import { liveDocument } from './year-document.js';
import { choiceReason, holdForChoice, releaseYear, unreadReason } from './year-set-aside.js';

export const WRITE_BACK_LABEL = 'SPARA IGEN';
export const CLOSE_YEAR_LABEL = 'STÄNG ÅRET';
export const PUT_BACK_LABEL = 'LÄGG TILLBAKA';
export const START_EMPTY_LABEL = 'BÖRJA MED ETT TOMT ÅR';

const FROM_TEXT = Object.freeze({
  revision: 'den senaste versionen som den här datorn sparade',
  backup: 'backupkopian',
  history: 'den senaste daterade versionen',
});
const TIME_FORMAT = new Intl.DateTimeFormat('sv-SE', {
  day: 'numeric',
  month: 'short',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
});

export const removedText = (year) => `Årsfilen för ${year} togs bort ur årsmappen`;

const isShown = (year) => liveDocument()?.year === year;

// How the year is read again after it was closed; bound by the year files.
let loadYear = async () => {};
// Years the user closed after their file went: not offered back again
// during this run.
const closedYears = new Set();

export function bindYearLoading(load) {
  loadYear = load;
}

// The host saw the shown year's file leave the year folder.
export function yearFileRemoved(year) {
  if (!isShown(year) || unreadReason(year) !== null || choiceReason(year) !== null) return;
  holdForChoice(year, removedText(year));
  reportStatus({
    topic: `year-gone-${year}`,
    level: 'error',
    text: `${removedText(year)}. Året visas som det var, men inget sparas förrän du väljer.`,
    dismissable: false,
    actions: [
      { label: WRITE_BACK_LABEL, run: () => writeBack(year) },
      { label: CLOSE_YEAR_LABEL, run: () => closeYear(year) },
    ],
  });
}

// The year as shown is written back over whatever is there now.
async function writeBack(year) {
  if (!isShown(year)) return;
  releaseYear(year);
  const written = await writeOverChanged();
  if (!written) {
    holdForChoice(year, removedText(year));
    throw new Error(`${year} kunde inte sparas igen`);
  }
  reportStatus({ topic: `year-gone-${year}`, level: 'clear' });
}

// The year as shown is kept as a dated version, then read again from the
// year folder: what another computer meant by the removal stands, and
// nothing typed here is lost.
async function closeYear(year) {
  const shown = liveDocument();
  if (!shown || shown.year !== year) return;
  await invokeHost('keep_year_version', { year, data: writeYearText(shown) });
  closedYears.add(year);
  releaseYear(year);
  reportStatus({ topic: `year-gone-${year}`, level: 'clear' });
  await loadYear(year);
}

// At a load that found no file: the newest copy this computer knows is
// offered back. Never rejects; resolves to whether it was offered.
export async function offerYearFoundElsewhere(year) {
  if (closedYears.has(year)) return false;
  let found;
  try {
    found = await invokeHost('find_year_elsewhere', { year });
  } catch (error) {
    console.warn(`Kopior av ${year} kunde inte sökas:`, errorText(error));
    return false;
  }
  if (!found || typeof found.data !== 'string' || !isShown(year)) return false;
  const time = Date.parse(found.time);
  const when = Number.isNaN(time) ? '' : ` från ${TIME_FORMAT.format(time)}`;
  reportStatus({
    topic: `year-gone-${year}`,
    level: 'error',
    text: `Årsfilen för ${year} finns inte i årsmappen, men ${FROM_TEXT[found.from] ?? 'en kopia'}${when} finns kvar.`,
    dismissable: false,
    actions: [
      { label: PUT_BACK_LABEL, run: () => putBack(year, found.data) },
      { label: START_EMPTY_LABEL, run: () => startEmpty(year) },
    ],
  });
  return true;
}

// Put back as a change of the shown year: an undo step, and written now.
function putBack(year, text) {
  if (!isShown(year)) return;
  const document = readied(text, year);
  if (!document) throw new Error(`kopian av ${year} kunde inte läsas`);
  delete document.revision;
  reportStatus({ topic: `year-gone-${year}`, level: 'clear' });
  change('putBackYear', null, {
    document,
    derive: ['templates', 'links', 'sparSums'],
    save: SAVE_NOW,
  });
}

function startEmpty(year) {
  closedYears.add(year);
  reportStatus({ topic: `year-gone-${year}`, level: 'clear' });
}

// The year files' reading of a stored year's text (null when it is none),
// bound at start so that this module stays beneath them.
let readied = () => null;
export function bindYearReading(read) {
  readied = read;
}

// A file the host found damaged in the year folder, already moved out of it
// (`movedTo`, empty when it could not be). Told once; the shown year's own
// file is written back from the year as shown.
export async function damagedArrival({ name, year, conflict, reason, movedTo }) {
  const where = movedTo ? ` Den flyttades till ${movedTo}.` : ' Den kunde inte flyttas undan.';
  const writesBack =
    !conflict &&
    movedTo &&
    isShown(year) &&
    unreadReason(year) === null &&
    choiceReason(year) === null;
  reportStatus({
    topic: `sync-damaged-${name}`,
    level: 'error',
    text: `"${name}" i årsmappen kunde inte tas in: ${reason}.${where}${writesBack ? ' Året som det visas här sparas tillbaka.' : ''}`,
  });
  if (writesBack) await writeOverChanged();
}

// Kept copies of a damaged year.
//
// Before a year file that cannot be read is set aside, the host keeps the
// year's backup copy as "slantfors-<år>.json.kept-<stamp>", out of reach of
// the mirror. While one is kept, every load of the year offers it back until
// the user chooses: restore the year from it, or keep the new year. Either
// choice settles the kept copies into the dated history, where they can
// still be restored, so the offer does not come back.

import { changeAndWrite } from './change-gateway.js';
import { invokeHost } from './host-adapter.js';
import { reportStatus } from './status-hub.js';
import { isShownYear } from './year-document.js';
import { ON_ADOPT, backupDocument } from './year-reading.js';

const RESTORE_KEPT_LABEL = 'ÅTERSTÄLL';
const KEEP_NEW_LABEL = 'BEHÅLL DET NYA ÅRET';
const KEPT_TIME_FORMAT = new Intl.DateTimeFormat('sv-SE', {
  dateStyle: 'medium',
  timeStyle: 'short',
});

// Years whose kept copy the status line offers now.
const keptOffers = new Set();
// The year whose load just offered its backup as unreadable: its offer is
// already on the line, with the reason.
let offeredAtLoad = null;

// A load starts: the offer of a year that will no longer be shown goes, since
// its choices act on the shown year.
export function leaveKeptOffers(year) {
  offeredAtLoad = null;
  for (const offered of keptOffers) {
    if (offered === year) continue;
    keptOffers.delete(offered);
    reportStatus({ topic: `year-${offered}`, level: 'clear' });
  }
}

// An error that only a choice puts away.
export function offerKeptYear(year, text) {
  keptOffers.add(year);
  offeredAtLoad = year;
  reportStatus({
    topic: `year-${year}`,
    level: 'error',
    text,
    dismissable: false,
    actions: [
      { label: RESTORE_KEPT_LABEL, run: () => restoreKeptYear(year) },
      { label: KEEP_NEW_LABEL, run: () => settleKeptCopies(year) },
    ],
  });
}

async function restoreKeptYear(year) {
  if (!(await restoreYearFromBackup(year))) {
    throw new Error(`ingen läsbar kopia av ${year} att återställa`);
  }
  await settleKeptCopies(year);
}

// Puts the backup copy of the shown year in place of what is shown, as one
// undo step, and writes it at once. Resolves to true when it was restored.
async function restoreYearFromBackup(year) {
  const backup = await backupDocument(year);
  if (!backup || !isShownYear(year)) return false;
  const saving = changeAndWrite('restoreYearFromBackup', null, {
    document: backup,
    derive: ON_ADOPT,
  });
  reportStatus({ topic: `year-${year}`, level: 'clear' });
  reportStatus({ topic: 'restore', level: 'notice', text: `${year} återställt från backup.` });
  await saving;
  return true;
}

// Moves the year's kept copies into its dated history; rejects with the
// host's reason, and the offer then stays.
export async function settleKeptCopies(year) {
  await invokeHost('settle_kept_copies', { year });
  keptOffers.delete(year);
  reportStatus({ topic: `year-${year}`, level: 'clear' });
}

// Offers the shown year's newest kept copy when there is one that reads.
// Asked once the year is drawn, so that the sheet never waits for it; never
// rejects. Resolves to whether the offer was made.
export async function offerKeptCopy(year) {
  if (!isShownYear(year) || offeredAtLoad === year) return false;
  let versions;
  try {
    versions = await invokeHost('list_year_versions', { year });
  } catch (error) {
    console.warn(`Sparade kopior av ${year} kunde inte listas:`, error);
    return false;
  }
  const kept = (Array.isArray(versions) ? versions : []).filter((version) => version?.kept);
  if (kept.length === 0) return false;
  const newest = Math.max(...kept.map((version) => Number(version.time)));
  if (!(await backupDocument(year)) || !isShownYear(year)) return false;
  const where = Number.isFinite(newest)
    ? `sparades undan ${KEPT_TIME_FORMAT.format(newest * 1000)} och finns kvar`
    : 'finns kvar';
  offerKeptYear(
    year,
    `Årsfilen för ${year} kunde inte läsas vid en tidigare start. Backupen av året ${where}.`,
  );
  return true;
}

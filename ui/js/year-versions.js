// Backup history: dated copies of each year that the host keeps in the
// backup folder, and putting one back in place of the year file.

import { calcYearSummary } from './sums.js';
import { invokeHost } from './host-adapter.js';
import { SAVE_ERROR, flushPendingSave } from './save-scheduler.js';
import { clearUndoHistory } from './undo-history.js';
import { loadData } from './year-files.js';
import { documentFrom } from './year-reading.js';
import { settleKeptCopies } from './kept-copies.js';

// {folder, problem, lastBackup, lastSave, copies, bytes, shared}; times in
// seconds; shared when another computer writes into the backup folder too.
export function backupStatus() {
  return invokeHost('backup_status', {});
}

// The year's dated copies, newest first, each with its year totals so that
// the user can tell them apart: {name, time, totals, kept, future, computer}
// where totals is {yearIn, yearUt, yearKvar}, or null for a copy that cannot
// be read; kept marks the backup copy kept when the year file was set aside,
// future a copy dated more than a day ahead of the clock, and computer names
// the computer that wrote it (null for a copy whose name does not say).
export async function yearVersions(year) {
  const versions = await invokeHost('list_year_versions', { year });
  return Promise.all(
    versions.map(async ({ name, time, kept, future, computer }) => {
      const version = {
        name,
        time,
        kept: kept === true,
        future: future === true,
        computer: typeof computer === 'string' && computer !== '' ? computer : null,
      };
      try {
        const data = documentFrom(await invokeHost('load_year_version', { year, name }), year);
        const { yearIn, yearUt, yearKvar } = calcYearSummary(data);
        return { ...version, totals: { yearIn, yearUt, yearKvar } };
      } catch {
        return { ...version, totals: null };
      }
    }),
  );
}

// Puts a dated copy in place of the year file; the host first keeps the file
// as it is now as a copy of its own, so this too can be taken back. A change
// not yet written goes first, or it would land on the restored year. The
// year is then read again from disk, and the history of the old one is gone.
export async function restoreYearVersion(year, name) {
  const unsaved = await flushPendingSave();
  if (unsaved !== null) throw new Error(`${SAVE_ERROR} ${unsaved}`);
  await invokeHost('restore_year_version', { year, name });
  // A kept copy put back is the choice its offer waits for. Should settling
  // fail, the year is restored all the same and the offer comes back.
  if (name.includes('.kept-')) {
    await settleKeptCopies(year).catch((error) =>
      console.warn(`Sparade kopior av ${year} kunde inte flyttas till historiken:`, error),
    );
  }
  clearUndoHistory();
  await loadData(year);
}

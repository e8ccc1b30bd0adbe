// A year whose stored text could not be read is moved aside before anything
// is written for it, so that a save never destroys text not yet read. Loading
// guards the year; every save of a guarded year first sets its file aside.

import { errorText, invokeHost } from './host-adapter.js';

// Years whose stored text failed to load and has not yet been set aside:
// nothing may be written for them until it has been.
const yearsToSetAside = new Set();
// One set-aside request per year at a time.
const setAsideRuns = new Map();

export function guardYear(year) {
  yearsToSetAside.add(year);
}

// Years whose folder was not there when they were loaded (a drive not
// mounted), each with the host's reason. What shows is not what is stored,
// and the file is not damaged: nothing is set aside or written for the year
// until a load reads it, or the stored year would be replaced the moment its
// folder is back.
const yearsUnread = new Map();

// The host begins every text about the year folder itself with its name;
// a failure of the year file never does.
export function isYearFolderProblem(error) {
  return errorText(error).startsWith('årsmappen ');
}

export function holdUnread(year, reason) {
  yearsUnread.set(year, reason);
}

// Why nothing may be written for the year, or null.
export function unreadReason(year) {
  return yearsUnread.get(year) ?? null;
}

// Years held until the user chooses what becomes of them (their file left
// the year folder), each with the reason. The status line already offers
// the choice; a save meanwhile writes nothing and is no failure to report,
// but a close still hears why the change is not written.
const yearsAwaitingChoice = new Map();

export function holdForChoice(year, reason) {
  yearsAwaitingChoice.set(year, reason);
}

export function choiceReason(year) {
  return yearsAwaitingChoice.get(year) ?? null;
}

// What is stored for the year could be read (or there is nothing), so a save
// can no longer destroy anything unread.
export function releaseYear(year) {
  yearsToSetAside.delete(year);
  yearsUnread.delete(year);
  yearsAwaitingChoice.delete(year);
}

export function mustSetAside(year) {
  return yearsToSetAside.has(year);
}

// Moves the year file aside. The host answers {setAside, backupKept}: the
// file's new name (null when there was none) and where the backup copy of
// the year was kept before any later save could mirror over it. Until this
// succeeds the year stays guarded, which holds back every save.
export function setAsideYearFile(year) {
  if (setAsideRuns.has(year)) return setAsideRuns.get(year);
  const run = invokeHost('set_aside_year_file', { year })
    .then(
      (answer) => {
        yearsToSetAside.delete(year);
        return {
          name: typeof answer?.setAside === 'string' ? answer.setAside : null,
          backupKept: typeof answer?.backupKept === 'string' ? answer.backupKept : null,
        };
      },
      (error) => ({ error: errorText(error) }),
    )
    .finally(() => setAsideRuns.delete(year));
  setAsideRuns.set(year, run);
  return run;
}

export function describeSetAside(result) {
  if (result.error !== undefined) {
    return `den sparade texten kunde inte läggas undan (${result.error}); året sparas inte förrän det gått`;
  }
  if (result.name === null) return 'ingen årsfil fanns att lägga undan';
  return `den sparade texten ligger kvar som "${result.name}"`;
}

// Another computer's clock, as its saves tell it. A save dated well after
// this computer's now was made by a clock that runs ahead, and the later
// save wins a conflict: the user is told, so that a clock put right ends
// the surprise. Saves are ordered by a hybrid clock (see nextRevision), so
// a wrong clock never orders one save before its parent.

import { reportStatus } from './status-hub.js';

export const CLOCK_AHEAD_MS = 5 * 60 * 1000;
export const CLOCK_TEXT = 'Den andra datorns klocka går fel:';

function amountText(ms) {
  const minutes = Math.round(ms / 60_000);
  if (minutes < 90) return minutes === 1 ? '1 minut' : `${minutes} minuter`;
  const hours = Math.round(minutes / 60);
  if (hours < 48) return hours === 1 ? '1 timme' : `${hours} timmar`;
  const days = Math.round(hours / 24);
  return `${days} dagar`;
}

// Looks at the time of a revision from elsewhere; answers whether it runs
// ahead of this computer's clock by more than CLOCK_AHEAD_MS.
export function noteClockOf(revision, now = Date.now()) {
  if (!revision) return false;
  const ahead = Date.parse(revision.savedAt) - now;
  if (!(ahead > CLOCK_AHEAD_MS)) return false;
  reportStatus({
    topic: 'sync-clock',
    level: 'error',
    text: `${CLOCK_TEXT} ${amountText(ahead)} före (${revision.computer}). Konflikter avgörs av den senare tiden och listas på båda datorerna.`,
  });
  return true;
}

// A new year from the one before: what a year without a file can start
// from, and starting it. The year before is only read.

import { changeAndWrite } from './change-gateway.js';
import { invokeHost } from './host-adapter.js';
import { nextYearFrom, savingsLeft } from './next-year.js';
import {
  isShownYear,
  isShownYearUnstored,
  liveDocument,
  setShownYearUnstored,
} from './year-document.js';
import { ON_ADOPT, documentFrom } from './year-reading.js';

// The year before the shown one as read for an offer: {year, previous}, where
// `year` is the shown year it was read for.
let previousYear = null;

// A load starts: what was read for the year shown before goes with it.
export function forgetNewYearOffer() {
  previousYear = null;
}

// What the shown year can start from, or null: only a year without a file of
// its own, whose previous year has a file that reads. Answers {year,
// fromYear, savingsLeft}, the last being that year's KVAR PÅ SPAR. The
// previous year's file is only read.
export async function newYearOffer() {
  previousYear = null;
  const year = liveDocument()?.year;
  if (!isShownYearUnstored() || !Number.isInteger(year)) return null;
  let previous;
  try {
    previous = documentFrom(await invokeHost('load_data', { year: year - 1 }), year - 1);
  } catch (error) {
    // An unreadable year is set aside and told about when it is shown itself.
    console.warn(`Året ${year - 1} kunde inte läsas som grund för ${year}:`, error);
    return null;
  }
  // The shown year may have changed, or been written, while we waited.
  if (!previous || !isShownYearUnstored() || !isShownYear(year)) return null;
  previousYear = { year, previous };
  return { year, fromYear: year - 1, savingsLeft: savingsLeft(previous) };
}

// Starts the shown year once: from the year before that newYearOffer read
// (`fromPrevious`), with its KVAR PÅ SPAR as the first deposit when
// `openingBalance`, or else as the empty year it is. Either way the year is
// written at once, so that its file exists and nothing is offered again. No
// undo step: there is nothing before it to go back to. Resolves to whether
// the year was written; false when there was nothing to start.
export async function startNewYear({ fromPrevious = false, openingBalance = false } = {}) {
  const year = liveDocument()?.year;
  if (!isShownYearUnstored()) return false;
  setShownYearUnstored(false);
  let started;
  if (fromPrevious && previousYear?.year === year) {
    const { previous } = previousYear;
    const balance = openingBalance ? savingsLeft(previous) : 0;
    started = nextYearFrom(previous, year, { openingBalance: balance });
  }
  previousYear = null;
  return changeAndWrite('startNewYear', null, {
    undoStep: false,
    document: started,
    derive: started ? ON_ADOPT : [],
  });
}

// A page started again after its web process ended: it says so, and offers
// back the change the host still held when that change's save had not landed.

import { reportStatus } from './store.js';
import { heldChangeIsMissing, takeHeldChange } from './save-scheduler.js';
import { restoreHeldChange } from './year-files.js';

// The host reloads the page when its web process ended; the page says so.
const RECOVERED_TEXT =
  'Fönstrets innehåll avbröts oväntat och har laddats om från de sparade filerna.';

export function tellIfRecovered() {
  const reason = new URLSearchParams(location.search).get('recovered');
  if (reason === null) return;
  console.warn(`Sidan laddades om efter att dess process avslutats (${reason}).`);
  // Asked at once, before this page makes a change of its own for the host to hold.
  heldChange = takeHeldChange();
  reportStatus({ topic: 'recovered', level: 'notice', text: RECOVERED_TEXT });
}

// The host still held the change made just before the process ended, when
// its save had not landed: the page offers it back.
const CHANGE_MISSING_TEXT = 'Sidan startades om efter ett fel. Den senaste ändringen kan saknas.';
const TAKE_BACK_LABEL = 'ÅTERTA ÄNDRINGEN';

// What the host held at the reload: a promise of {year, data}, or of null.
let heldChange = Promise.resolve(null);

// `showYear(year)` shows another year before its change is taken back.
export async function offerHeldChange(showYear) {
  const held = await heldChange;
  heldChange = Promise.resolve(null);
  if (!held || !(await heldChangeIsMissing(held))) return;
  console.warn(CHANGE_MISSING_TEXT);
  reportStatus({
    topic: 'recovered',
    level: 'error',
    text: CHANGE_MISSING_TEXT,
    action: { label: TAKE_BACK_LABEL, run: () => takeBackChange(held, showYear) },
  });
}

async function takeBackChange(held, showYear) {
  await showYear(held.year);
  if (!(await restoreHeldChange(held))) throw new Error(`${held.year} kunde inte visas`);
  reportStatus({ topic: 'recovered', level: 'clear' });
}

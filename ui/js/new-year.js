// The "Nytt år" overlay: a year about to be shown that has no file of its
// own, while the year before it has one, may start from that year's
// structure or empty. The choice is the store's to carry out; it is made once,
// since either way the year is written at once.

import { newYearOffer, reportStatus, startNewYear } from './store.js';
import { formatKr } from './amounts.js';
import { hideDialog, showDialog } from './dialogs.js';
import { byId, renewed } from './dom.js';

const ids = {
  overlay: 'new-year-overlay',
  text: 'new-year-text',
  balanceRow: 'new-year-balance-row',
  balance: 'new-year-balance',
  balanceText: 'new-year-balance-text',
  carryOn: 'new-year-continue',
  empty: 'new-year-empty',
};

// Asks the store whether the shown year can start from the one before and,
// when it can, shows the overlay; resolves once it is shown (or not). After
// the choice `onStarted` draws the year.
export async function offerNewYear(onStarted) {
  const offer = await newYearOffer();
  const overlay = byId(ids.overlay);
  if (!offer || !overlay) return;
  const { year, fromYear, savingsLeft } = offer;
  byId(ids.text).textContent = `Börja ${year} med kategorierna från ${fromYear}?`;
  byId(ids.balanceText).textContent =
    `Ta med kvar på spar (${formatKr(savingsLeft)}) som första insättning`;
  const balance = byId(ids.balance);
  balance.checked = false;
  // Nothing left on savings is nothing to carry.
  byId(ids.balanceRow).classList.toggle('hidden', savingsLeft === 0);

  // Each showing binds its own handlers, on buttons that a choice before
  // may have left disabled.
  const carryOn = renewed(ids.carryOn);
  const empty = renewed(ids.empty);
  carryOn.disabled = false;
  empty.disabled = false;
  carryOn.textContent = `FORTSÄTT FRÅN ${fromYear}`;
  let choosing = false;
  const choose = async (fromPrevious) => {
    if (choosing) return;
    choosing = true;
    carryOn.disabled = true;
    empty.disabled = true;
    try {
      await startNewYear({ fromPrevious, openingBalance: fromPrevious && balance.checked });
    } catch (error) {
      reportStatus({
        topic: 'new-year',
        level: 'notice',
        text: `Året kunde inte börjas: ${error}`,
      });
    } finally {
      close(overlay);
      onStarted();
    }
  };
  carryOn.addEventListener('click', () => choose(true));
  empty.addEventListener('click', () => choose(false));

  setPageInert(true);
  // Either button writes the year for good: Escape makes no choice.
  showDialog(overlay, { closable: false });
  carryOn.focus();
}

function close(overlay) {
  hideDialog(overlay);
  setPageInert(false);
}

// While the choice is open, the page beneath takes neither clicks nor the
// focus, so that nothing can change the year before it has started.
function setPageInert(inert) {
  const page = document.querySelector('.app');
  if (page) page.inert = inert;
}

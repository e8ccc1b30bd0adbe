// Overlays as modal dialogs for keyboard and screen-reader users. Showing one
// moves the focus into it, Tab and Shift+Tab stay inside it, Escape closes it
// where it may be closed, and hiding it gives the focus back to where it was.
// The markup says the rest: the box carries role="dialog", aria-modal="true"
// and a name (aria-labelledby its title).

import { bindKeys } from './keymap.js';

const FOCUSABLE = [
  'button:not([disabled])',
  'input:not([disabled])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(', ');

// Overlays shown, the latest last: [{overlay, returnTo, closable, onClose}].
const shown = [];

/**
 * Shows `overlay` as a modal dialog. `closable: false` keeps Escape from
 * closing it (a choice the user must make); `onClose` runs when Escape does.
 */
export function showDialog(overlay, { closable = true, onClose } = {}) {
  if (!overlay) return;
  bindKeys('dialogs', takeDialogKey);
  const returnTo = document.activeElement;
  overlay.classList.remove('hidden');
  if (!shown.some((entry) => entry.overlay === overlay)) {
    shown.push({ overlay, returnTo, closable, onClose });
  }
  focusables(overlay)[0]?.focus();
}

export function hideDialog(overlay) {
  if (!overlay) return;
  overlay.classList.add('hidden');
  const at = shown.findIndex((entry) => entry.overlay === overlay);
  if (at < 0) return;
  const [{ returnTo }] = shown.splice(at, 1);
  if (returnTo instanceof HTMLElement && returnTo.isConnected && returnTo !== document.body) {
    returnTo.focus();
  }
}

function focusables(overlay) {
  return [...overlay.querySelectorAll(FOCUSABLE)].filter(
    (element) => element.getClientRects().length > 0,
  );
}

// Escape closes the dialog on top, and Tab stays inside it.
function takeDialogKey(event) {
  // An overlay hidden some other way is no longer shown.
  while (shown.at(-1)?.overlay.classList.contains('hidden')) shown.pop();
  const top = shown.at(-1);
  if (!top) return false;
  if (event.key === 'Escape' && top.closable) {
    event.preventDefault();
    hideDialog(top.overlay);
    top.onClose?.();
    return true;
  }
  // Shift+Tab can come as ISO_Left_Tab, which the engine may leave unnamed.
  if (event.key === 'Tab' || event.code === 'Tab') keepTabInside(event, top.overlay);
  return false;
}

function keepTabInside(event, overlay) {
  const items = focusables(overlay);
  if (items.length === 0) return;
  const first = items[0];
  const last = items.at(-1);
  const inside = overlay.contains(document.activeElement);
  if (event.shiftKey && (document.activeElement === first || !inside)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (document.activeElement === last || !inside)) {
    event.preventDefault();
    first.focus();
  }
}

// The keys that act anywhere in the page. They are taken at the document,
// ahead of the fields (whose own keys would move the caret or undo text),
// by one listener that offers each key to the owners below in this order:
// an open dialog first, then the search, print and export, the tabs, and
// the document's undo and redo. The first owner that takes the key ends it.

const ORDER = Object.freeze(['dialogs', 'search', 'print-export', 'tabs', 'undo']);

// Owner to its handler: handler(event) is true when it took the key.
const owners = new Map();
let listening = false;

export function bindKeys(owner, handler) {
  if (!ORDER.includes(owner)) throw new Error(`unknown key owner: ${owner}`);
  owners.set(owner, handler);
  if (listening) return;
  listening = true;
  document.addEventListener('keydown', offerKey, true);
}

function offerKey(event) {
  for (const owner of ORDER) {
    const handler = owners.get(owner);
    if (handler && handler(event)) return;
  }
}

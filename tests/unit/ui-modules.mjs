// Loads the interface modules under test as ES modules on every Node from 18
// on, whatever package.json (if any) says about the repository's .js files.
import * as nodeModule from 'node:module';

if (typeof nodeModule.register === 'function') {
  nodeModule.register('./ui-module-hooks.mjs', import.meta.url);
}

// The page's engine has the Web Crypto API as a global (revision ids come
// from it); Node has it so only from version 19 on, and as a module before.
if (!globalThis.crypto) {
  const { webcrypto } = await import('node:crypto');
  Object.defineProperty(globalThis, 'crypto', { value: webcrypto, configurable: true });
}

export const amounts = await import('../../ui/js/amounts.js');
export const clipboardLines = await import('../../ui/js/clipboard-lines.js');
export const dates = await import('../../ui/js/dates.js');
export const gridKeys = await import('../../ui/js/grid-keys.js');
export const sums = await import('../../ui/js/sums.js');
export const yearFormat = await import('../../ui/js/year-format.js');
export const yearText = await import('../../ui/js/year-text.js');
export const store = await import('../../ui/js/store.js');
export const hostAdapter = await import('../../ui/js/host-adapter.js');
export const saveScheduler = await import('../../ui/js/save-scheduler.js');
export const statusHub = await import('../../ui/js/status-hub.js');
export const undoHistory = await import('../../ui/js/undo-history.js');
export const yearSync = await import('../../ui/js/year-sync.js');
export const yearFiles = await import('../../ui/js/year-files.js');
export const yearVersions = await import('../../ui/js/year-versions.js');
export const yearOutput = await import('../../ui/js/year-output.js');
export const nextYear = await import('../../ui/js/next-year.js');
export const yearSearch = await import('../../ui/js/year-search.js');

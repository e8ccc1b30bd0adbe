// Every call to the native host goes through here.
//
// The host bridge (globalThis.host) is looked up at the moment it is used,
// never captured at import, so that the page's bridge may arrive late and
// tests may install their own.

const NO_HOST = 'ingen förbindelse med värdprogrammet';

// The page's bridge object with `method`, or an error saying there is none.
function hostWith(method) {
  const bridge = globalThis.host;
  if (!bridge || typeof bridge[method] !== 'function') throw new Error(NO_HOST);
  return bridge;
}

export async function invokeHost(command, args) {
  return hostWith('invoke').invoke(command, args);
}

// Whether a bridge that takes commands is there now.
export function hostTakesCommands() {
  return typeof globalThis.host?.invoke === 'function';
}

// The folder the user chose in the host's dialog, or null when cancelled.
export async function pickFolder(title) {
  return hostWith('pickFolder').pickFolder(title);
}

// Runs `handler` for every host event of that name. Answers the host's
// promise of a function that stops it, or null when there is no bridge.
export function listenToHost(event, handler) {
  if (typeof globalThis.host?.listen !== 'function') return null;
  return globalThis.host.listen(event, handler);
}

// Hands the backdrop's look to the host, which draws it. Nothing without a
// bridge: the page then shows no backdrop.
export function showBackdrop(look) {
  if (typeof globalThis.host?.setBackdrop !== 'function') return Promise.resolve(null);
  return globalThis.host.setBackdrop(look);
}

// The page's last word before the window closes; the host waits for the
// promise `fn` returns. False when there is no bridge to register with.
export function beforeHostCloses(fn) {
  if (typeof globalThis.host?.onBeforeClose !== 'function') return false;
  globalThis.host.onBeforeClose(fn);
  return true;
}

// The host asks where to save and writes the export model (JSON text) there.
export async function exportThroughHost(year, modelText) {
  return hostWith('exportYear').exportYear(year, modelText);
}

// The host's print dialog over the printout the page has laid out.
export async function printThroughHost() {
  return hostWith('print').print();
}

// A rejection as the text the user is shown.
export function errorText(error) {
  if (typeof error === 'string') return error;
  return error && typeof error.message === 'string' ? error.message : String(error);
}

// Page side of the host bridge, injected before any page script. The page reaches
// the host only through this object: the commands, host events, the folder dialog
// and a last word before the window closes.
(() => {
  'use strict';
  const channel = window.webkit.messageHandlers.slantfors;
  const listeners = new Map();
  let beforeClose = null;

  // The host rejects with an Error whose message is the command's error text;
  // callers get the text itself.
  const post = (message) =>
    channel.postMessage(message).catch((error) => {
      throw error && typeof error.message === 'string' ? error.message : String(error);
    });

  const listen = (event, handler) => {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    // Wrap so that listening twice with one function gives two independent subscriptions.
    const subscription = (payload) => handler(payload);
    listeners.get(name).add(subscription);
    return Promise.resolve(() => {
      listeners.get(name)?.delete(subscription);
    });
  };

  const host = Object.freeze({
    invoke: (command, args) => post({ kind: 'invoke', command: String(command), args: args ?? {} }),
    listen,
    pickFolder: (title) => post({ kind: 'pickFolder', title: title == null ? '' : String(title) }),
    onBeforeClose: (fn) => {
      beforeClose = typeof fn === 'function' ? fn : null;
    },
  });

  // Called by the host only, with the event name and payload as values (never as code).
  const hostSide = Object.freeze({
    dispatch(name, payload) {
      for (const handler of [...(listeners.get(name) ?? [])]) {
        try {
          handler(payload);
        } catch (error) {
          console.error(error);
        }
      }
    },
    async beforeClose() {
      if (beforeClose) await beforeClose();
      return true;
    },
  });

  const fixed = { writable: false, configurable: false, enumerable: false };
  Object.defineProperty(globalThis, 'host', { ...fixed, value: host });
  Object.defineProperty(globalThis, '__slantforsHost', { ...fixed, value: hostSide });
})();

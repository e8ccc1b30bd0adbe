// Page side of the host bridge, injected before any page script. The page reaches
// the host only through this object: the commands, host events, the folder dialog,
// the year's export, printing and a last word before the window closes.
(() => {
  'use strict';
  const channel = window.webkit.messageHandlers.slantfors;
  const listeners = new Map();
  let beforeClose = null;

  // The host refuses the same, and is the one that counts; this only saves the
  // trip. Lengths here are UTF-16 units, never more than the host's UTF-8 bytes.
  const NOT_UNICODE = 'the page sent text that is not valid Unicode';
  const TOO_LARGE = 'the page sent a request that is too large';
  const TOO_DEEP = 'the page sent a request nested too deeply';
  const LONGEST_MESSAGE = 48 * 1024 * 1024;
  const LONGEST_LIST = 10000;
  const MOST_VALUES = 100000;
  const MOST_TEXT = 64 * 1024 * 1024;
  const DEEPEST = 32;
  const wellFormed =
    typeof String.prototype.isWellFormed === 'function'
      ? (text) => text.isWellFormed()
      : () => true;

  // The reason the host would refuse `value`, or null.
  const refusalOf = (value) => {
    let values = 0;
    let text = 0;
    const spend = (length) => {
      text += length;
      return text > MOST_TEXT ? TOO_LARGE : null;
    };
    const visit = (item, depth) => {
      if (depth > DEEPEST) return TOO_DEEP;
      if (++values > MOST_VALUES) return TOO_LARGE;
      if (typeof item === 'string') return wellFormed(item) ? spend(item.length) : NOT_UNICODE;
      if (item === null || typeof item !== 'object') return null;
      if (Array.isArray(item)) {
        if (item.length > LONGEST_LIST) return TOO_LARGE;
        for (let i = 0; i < item.length; i++) {
          const refusal = visit(item[i], depth + 1);
          if (refusal) return refusal;
        }
        return null;
      }
      for (const name of Object.keys(item)) {
        const refusal = wellFormed(name)
          ? spend(name.length) || visit(item[name], depth + 1)
          : NOT_UNICODE;
        if (refusal) return refusal;
      }
      return null;
    };
    return visit(value, 0);
  };

  // The host rejects with an Error whose message is the command's error text;
  // callers get the text itself. The message goes as JSON text: one string is
  // cheap for the engine to hand over, where a structured value is rebuilt on
  // the host's side member by member before the host can look at it.
  const post = (message) => {
    const refusal = refusalOf(message);
    if (refusal) return Promise.reject(refusal);
    const text = JSON.stringify(message);
    if (text.length > LONGEST_MESSAGE) return Promise.reject(TOO_LARGE);
    return channel.postMessage(text).catch((error) => {
      throw error && typeof error.message === 'string' ? error.message : String(error);
    });
  };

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
    // The host asks where to save and writes the year's export there: resolves
    // to {path, format}, or null when the dialog was cancelled.
    exportYear: (year, model) => post({ kind: 'exportYear', year, model: String(model) }),
    // The native print dialog over the page as it prints: resolves to true when
    // printed, false when cancelled.
    print: () => post({ kind: 'print' }),
    // How the host draws the backdrop of falling digits, and where it shows.
    setBackdrop: (look) => post({ kind: 'backdrop', look }),
    // How many frames of the backdrop the host has drawn so far.
    backdropFrames: () => post({ kind: 'backdropFrames' }),
    // fn's promise may resolve to a text: why a change could not be written. The
    // host then asks the user before quitting.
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
      const outcome = beforeClose ? await beforeClose() : true;
      return typeof outcome === 'string' ? outcome : true;
    },
  });

  const fixed = { writable: false, configurable: false, enumerable: false };
  Object.defineProperty(globalThis, 'host', { ...fixed, value: host });
  Object.defineProperty(globalThis, '__slantforsHost', { ...fixed, value: hostSide });
})();

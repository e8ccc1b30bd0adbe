// An in-memory stand-in for the native host behind globalThis.host: year
// files by name, every call recorded, failures and held answers on demand.

// Stored in place of a file's text: load_data fails on it, as the host does
// for a file that is not UTF-8 or cannot be read.
export const UNREADABLE = Symbol('unreadable file');
export const NOT_UTF8 = 'stream did not contain valid UTF-8';

export function yearFile(year) {
  return `slantfors-${year}.json`;
}

export function installFakeHost(files = {}) {
  let setAsideCount = 0;
  const held = [];

  const host = {
    files: new Map(Object.entries(files)),
    // The backup folder's files by name, as the host's mirror keeps them.
    backup: new Map(),
    // What save_data answers of its backup copy; a function of the call's args.
    backupAnswer: () => ({ backup: 'written' }),
    calls: [],
    // command -> error text: that command fails with it until removed.
    failures: new Map(),
    // When true, answers wait until release() is called.
    holding: false,

    callsOf(command) {
      return host.calls.filter((call) => call.command === command);
    },

    commandNames() {
      return host.calls.map((call) => call.command);
    },

    // Handlers of host events by name; emit() sends one as the host does.
    listeners: new Map(),

    listen(event, handler) {
      if (!host.listeners.has(event)) host.listeners.set(event, new Set());
      const subscription = (payload) => handler(payload);
      host.listeners.get(event).add(subscription);
      return Promise.resolve(() => host.listeners.get(event)?.delete(subscription));
    },

    emit(event, payload = null) {
      for (const handler of [...(host.listeners.get(event) ?? [])]) handler(payload);
    },

    release() {
      host.holding = false;
      for (const answer of held.splice(0)) answer();
    },

    invoke(command, args) {
      host.calls.push({ command, args: structuredClone(args) });
      const answer = () => host.answer(command, args);
      if (!host.holding) return answer();
      return new Promise((resolve, reject) => {
        held.push(() => answer().then(resolve, reject));
      });
    },

    async answer(command, args) {
      if (host.failures.has(command)) throw host.failures.get(command);
      switch (command) {
        case 'load_data': {
          const name = yearFile(args.year);
          if (!host.files.has(name)) return 'null';
          const text = host.files.get(name);
          if (text === UNREADABLE) throw NOT_UTF8;
          return text;
        }
        case 'save_data': {
          host.files.set(yearFile(args.year), args.data);
          const answer = host.backupAnswer(args);
          if (answer.backup === 'written') host.backup.set(yearFile(args.year), args.data);
          return answer;
        }
        case 'set_aside_year_file': {
          const name = yearFile(args.year);
          setAsideCount += 1;
          let backupKept = null;
          if (host.backup.has(name)) {
            backupKept = `${name}.kept-20260105T101500Z-${setAsideCount}`;
            host.backup.set(backupKept, host.backup.get(name));
          }
          if (!host.files.has(name)) return { setAside: null, backupKept };
          const newName = `${name}.unreadable-20260105T101500Z-${setAsideCount}`;
          host.files.set(newName, host.files.get(name));
          host.files.delete(name);
          return { setAside: newName, backupKept };
        }
        case 'load_backup_copy': {
          // The newest kept copy first: the mirror may since hold a newer save.
          const name = yearFile(args.year);
          const kept = [...host.backup.keys()].filter((key) => key.startsWith(`${name}.kept-`));
          const newest = kept.sort().at(-1) ?? (host.backup.has(name) ? name : null);
          return newest === null ? 'null' : host.backup.get(newest);
        }
        default:
          throw `unknown command ${command}`;
      }
    },
  };

  globalThis.host = host;
  return host;
}

// Collects console.error and console.warn lines; restore() puts them back.
export function captureConsole() {
  const real = { error: console.error, warn: console.warn };
  const lines = { error: [], warn: [] };
  const text = (args) =>
    args.map((arg) => (arg instanceof Error ? arg.message : String(arg))).join(' ');
  console.error = (...args) => lines.error.push(text(args));
  console.warn = (...args) => lines.warn.push(text(args));
  return {
    lines,
    restore() {
      console.error = real.error;
      console.warn = real.warn;
    },
  };
}

// Lets every pending promise reaction run.
export function settle() {
  return new Promise((resolve) => setImmediate(resolve));
}

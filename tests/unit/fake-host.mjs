// An in-memory stand-in for the native host behind globalThis.host: year
// files by name, every call recorded, failures and held answers on demand.

// Stored in place of a file's text: load_data fails on it, as the host does
// for a file that is not UTF-8 or cannot be read.
export const UNREADABLE = Symbol('unreadable file');
export const NOT_UTF8 = 'stream did not contain valid UTF-8';

export function yearFile(year) {
  return `slantfors-${year}.json`;
}

// The moment every set-aside of the fake host happens, in unix seconds.
export const SET_ASIDE_TIME = 1767608100;
const SET_ASIDE_STAMP = '20260105T101500Z';

const REVISION_COMMANDS = new Set(['keep_revision', 'prune_revisions']);

export const YEAR_CHANGED = 'Årsfilen har ändrats sedan den lästes';

export function installFakeHost(files = {}) {
  let setAsideCount = 0;
  const held = [];

  const host = {
    files: new Map(Object.entries(files)),
    // The backup folder's files by name, as the host's mirror keeps them.
    backup: new Map(),
    // The backup's dated history by name: {year, text, time}.
    history: new Map(),
    // What save_data answers of its backup copy; a function of the call's args.
    backupAnswer: () => ({ backup: 'written' }),
    calls: [],
    // command -> error text: that command fails with it until removed.
    failures: new Map(),
    // Revisions kept by id, as "<year>/<id>" -> text.
    revisions: new Map(),
    // What the year folder's watch has noticed and the page has not taken.
    arrivals: [],
    computerName: 'Datorn',
    // The page's change not yet saved, as the host holds it: {year, data} or null.
    pendingChange: null,
    // When true, answers wait until release() is called.
    holding: false,
    // The year files' texts as the page last read or wrote them: a save over
    // a file changed since is refused, as the host does, and the file is
    // told as news.
    seen: new Map(),
    // What this computer knows of a year outside the year folder, by year:
    // {data, from, time}, as find_year_elsewhere answers.
    elsewhere: new Map(),

    callsOf(command) {
      return host.calls.filter((call) => call.command === command);
    },

    commandNames() {
      return host.calls.map((call) => call.command);
    },

    // The commands that touch the year's files, leaving out the keeping of
    // revisions that follows every write and load.
    fileCommandNames() {
      return host.commandNames().filter((name) => !REVISION_COMMANDS.has(name));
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
          host.seen.set(name, host.files.get(name));
          if (!host.files.has(name)) return 'null';
          const text = host.files.get(name);
          if (text === UNREADABLE) throw NOT_UTF8;
          return text;
        }
        case 'save_data': {
          const name = yearFile(args.year);
          if (host.seen.has(name) && host.seen.get(name) !== host.files.get(name)) {
            if (args.replaceChanged !== true) {
              host.arrivals.push({ name, year: args.year, conflict: false });
              throw YEAR_CHANGED;
            }
          }
          host.files.set(name, args.data);
          host.seen.set(name, args.data);
          const answer = host.backupAnswer(args);
          if (answer.backup === 'written') host.backup.set(yearFile(args.year), args.data);
          return answer;
        }
        case 'set_aside_year_file': {
          const name = yearFile(args.year);
          setAsideCount += 1;
          let backupKept = null;
          if (host.backup.has(name)) {
            backupKept = `${name}.kept-${SET_ASIDE_STAMP}-${setAsideCount}`;
            host.backup.set(backupKept, host.backup.get(name));
          }
          if (!host.files.has(name)) return { setAside: null, backupKept };
          const newName = `${name}.unreadable-${SET_ASIDE_STAMP}-${setAsideCount}`;
          host.files.set(newName, host.files.get(name));
          host.files.delete(name);
          host.seen.set(name, undefined);
          return { setAside: newName, backupKept };
        }
        case 'load_backup_copy': {
          // The newest kept copy first: the mirror may since hold a newer save.
          const name = yearFile(args.year);
          const kept = [...host.backup.keys()].filter((key) => key.startsWith(`${name}.kept-`));
          const newest = kept.sort().at(-1) ?? (host.backup.has(name) ? name : null);
          return newest === null ? 'null' : host.backup.get(newest);
        }
        case 'list_year_versions': {
          const kept = keptNames(args.year).map((name) => ({
            name,
            time: SET_ASIDE_TIME,
            size: host.backup.get(name).length,
            kept: true,
          }));
          const dated = [...host.history]
            .filter(([, version]) => version.year === args.year)
            .map(([name, version]) => ({
              name,
              time: version.time,
              size: version.text.length,
              ...(version.future ? { future: true } : {}),
            }));
          return [...kept, ...dated];
        }
        case 'load_year_version':
        case 'restore_year_version': {
          const text = host.backup.get(args.name) ?? host.history.get(args.name)?.text;
          if (text === undefined) throw 'den versionen finns inte';
          if (command === 'load_year_version') return text;
          host.files.set(yearFile(args.year), text);
          host.seen.set(yearFile(args.year), text);
          return {};
        }
        case 'recreate_backup_folder':
          return { backup: 'written' };
        case 'settle_kept_copies': {
          const kept = keptNames(args.year);
          for (const name of kept) {
            host.history.set(`${args.year}-${SET_ASIDE_STAMP}-${host.history.size}.json`, {
              year: args.year,
              text: host.backup.get(name),
              time: SET_ASIDE_TIME,
            });
            host.backup.delete(name);
          }
          return { moved: kept.length };
        }
        // The change not yet saved, in the host's memory only.
        case 'hold_pending_change':
          host.pendingChange = { year: args.year, data: args.data };
          return null;
        case 'drop_pending_change':
          if (host.pendingChange?.year === args.year) host.pendingChange = null;
          return null;
        case 'take_pending_change': {
          const held = host.pendingChange;
          host.pendingChange = null;
          return held;
        }
        case 'computer_name':
          return { name: host.computerName, ...(host.computerId ? { id: host.computerId } : {}) };
        case 'keep_revision': {
          const key = `${args.year}/${args.id}`;
          if (!host.revisions.has(key)) host.revisions.set(key, args.data);
          return null;
        }
        case 'load_revision':
          return { data: host.revisions.get(`${args.year}/${args.id}`) ?? null };
        case 'list_revisions':
          return { ids: revisionIds(args.year) };
        case 'prune_revisions': {
          const gone = revisionIds(args.year).filter((id) => !args.keep.includes(id));
          for (const id of gone) host.revisions.delete(`${args.year}/${id}`);
          return { removed: gone.length };
        }
        case 'list_conflict_copies':
          return {
            copies: [...host.files.keys()]
              .filter((name) => name.includes('conflict'))
              .map((name) => ({ name, year: Number(/\d+/.exec(name)[0]) })),
          };
        case 'find_year_elsewhere':
          return host.elsewhere.get(args.year) ?? null;
        case 'take_year_arrivals':
          return { arrivals: host.arrivals.splice(0) };
        case 'read_year_arrival': {
          if (!host.files.has(args.name)) throw 'filen finns inte';
          if (!args.name.includes('conflict')) host.seen.set(args.name, host.files.get(args.name));
          return { data: host.files.get(args.name) };
        }
        case 'settle_conflict_copy': {
          if (!host.files.has(args.name)) throw 'filen finns inte';
          host.history.set(args.name, { year: null, text: host.files.get(args.name), time: 0 });
          host.files.delete(args.name);
          return { movedTo: `Historik/${args.name}` };
        }
        case 'keep_year_version': {
          const name = `slantfors-${args.year}-kept-${host.history.size}.json`;
          host.history.set(name, { year: args.year, text: args.data, time: SET_ASIDE_TIME });
          return { name };
        }
        default:
          throw `unknown command ${command}`;
      }
    },
  };

  function revisionIds(year) {
    return [...host.revisions.keys()]
      .filter((key) => key.startsWith(`${year}/`))
      .map((key) => key.slice(`${year}/`.length));
  }

  function keptNames(year) {
    return [...host.backup.keys()].filter((key) => key.startsWith(`${yearFile(year)}.kept-`));
  }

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

// A saved year's text as the user's document: without the revision record
// that every write adds.
export function withoutRevision(text) {
  const { revision, ...document } = JSON.parse(text);
  return JSON.stringify(document);
}

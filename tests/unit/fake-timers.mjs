// Stand-ins for setTimeout/clearTimeout on globalThis, where the store looks
// them up at call time. Time only moves when a test calls advance().
export function installFakeTimers() {
  const real = { setTimeout: globalThis.setTimeout, clearTimeout: globalThis.clearTimeout };
  const timers = new Map();
  let now = 0;
  let nextId = 1;

  globalThis.setTimeout = (callback, delay = 0, ...args) => {
    const id = nextId++;
    timers.set(id, { at: now + Number(delay), callback, args });
    return id;
  };
  globalThis.clearTimeout = (id) => {
    timers.delete(id);
  };

  function nextDue(limit) {
    let due = null;
    for (const [id, timer] of timers) {
      if (timer.at <= limit && (due === null || timer.at < due[1].at)) due = [id, timer];
    }
    return due;
  }

  return {
    get now() {
      return now;
    },
    get pending() {
      return timers.size;
    },
    // Runs every timer that falls due within `ms`, in time order.
    advance(ms) {
      const end = now + ms;
      for (let due = nextDue(end); due !== null; due = nextDue(end)) {
        const [id, timer] = due;
        timers.delete(id);
        now = timer.at;
        timer.callback(...timer.args);
      }
      now = end;
    },
    uninstall() {
      globalThis.setTimeout = real.setTimeout;
      globalThis.clearTimeout = real.clearTimeout;
    },
  };
}

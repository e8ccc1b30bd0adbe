// Status reports: what the user must know, for the page's status line.
//
// A report is {topic, level, text, action}; level 'error' stays until a later
// report of the same topic clears it (level 'clear'), 'notice' is shown once.
// `action`, when given, is {label, run}: a button on the line.

const statusListeners = new Set();

export function onStatus(listener) {
  statusListeners.add(listener);
  return () => statusListeners.delete(listener);
}

export function reportStatus(report) {
  for (const listener of [...statusListeners]) {
    try {
      listener(report);
    } catch (error) {
      console.error(error);
    }
  }
}

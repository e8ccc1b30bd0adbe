// The status line under the toolbar: what the store and the page report
// (a failed save, a stopped backup, a set-aside year file, a notice).
//
// Errors (a save or backup copy that fails, a year file set aside) stay until
// their topic is cleared; several at once show the newest. A notice shows
// for a while when no error does. A save or backup failure that clears
// leaves a short "Sparat" behind.
import { reportStatus } from './store.js';
import { errorText } from './host-adapter.js';
import { onStatus } from './status-hub.js';

const SAVED_TEXT = 'Sparat';
const SAVED_SHOWN_MS = 2500;
const NOTICE_SHOWN_MS = 10000;
const TOPICS_WITH_SAVED = new Set(['save', 'backup']);

const statusErrors = new Map();
let statusNotice = null;
let noticeTimer = null;
let statusRun = false;
let runAfterAction = () => {};

// A report's choices: `actions`, a list of {label, run}, or one `action`.
// The line has a button for each of the first two.
const STATUS_ACTION_IDS = ['status-action', 'status-action-2'];

function actionsOf(report) {
  if (Array.isArray(report?.actions)) return report.actions;
  return report?.action ? [report.action] : [];
}

// Bound once at start-up; `afterAction` runs when a report's choice is done
// (the sheet is drawn again from what it changed).
export function setupStatusLine({ afterAction }) {
  runAfterAction = afterAction;
  onStatus(onStatusReport);
  document.getElementById('status-dismiss')?.addEventListener('click', dismissStatus);
  STATUS_ACTION_IDS.forEach((id, index) =>
    document.getElementById(id)?.addEventListener('click', () => runStatusAction(index)),
  );
}

function onStatusReport(report) {
  if (report.level === 'clear') {
    if (!statusErrors.delete(report.topic)) return;
    if (TOPICS_WITH_SAVED.has(report.topic) && statusErrors.size === 0) {
      showNotice({ topic: 'saved', level: 'notice', text: SAVED_TEXT }, SAVED_SHOWN_MS);
      return;
    }
  } else if (report.level === 'error') {
    // Re-inserted, so that the newest error is the one shown.
    statusErrors.delete(report.topic);
    statusErrors.set(report.topic, report);
  } else {
    showNotice(report, NOTICE_SHOWN_MS);
    return;
  }
  drawStatus();
}

function showNotice(report, ms) {
  statusNotice = report;
  if (noticeTimer !== null) clearTimeout(noticeTimer);
  noticeTimer = setTimeout(() => {
    noticeTimer = null;
    statusNotice = null;
    drawStatus();
  }, ms);
  drawStatus();
}

function shownStatus() {
  return [...statusErrors.values()].at(-1) ?? statusNotice;
}

// Save and backup failures stay in sight until they are mended, and a
// report that says so (`dismissable: false`) until one of its choices is
// made; anything else can be put away.
function isDismissable(report) {
  if (report.dismissable === false) return false;
  return report.level !== 'error' || !TOPICS_WITH_SAVED.has(report.topic);
}

function drawStatus() {
  const line = document.getElementById('status-line');
  if (!line) return;
  const report = shownStatus();
  line.classList.toggle('hidden', !report);
  if (!report) return;
  line.dataset.level = report.level;
  line.dataset.topic = report.topic;
  line.setAttribute('role', report.level === 'error' ? 'alert' : 'status');
  document.getElementById('status-text').textContent = report.text;
  const actions = actionsOf(report);
  STATUS_ACTION_IDS.forEach((id, index) => {
    const button = document.getElementById(id);
    if (!button) return;
    button.classList.toggle('hidden', !actions[index]);
    button.textContent = actions[index] ? actions[index].label : '';
    button.disabled = statusRun;
  });
  document.getElementById('status-dismiss').classList.toggle('hidden', !isDismissable(report));
}

function dismissStatus() {
  const report = shownStatus();
  if (!report || !isDismissable(report)) return;
  if (report === statusNotice) statusNotice = null;
  else statusErrors.delete(report.topic);
  drawStatus();
}

// One action at a time; the sheet is drawn again from what it changed. One
// that fails leaves its report with the reason, and its choices, in place.
async function runStatusAction(index = 0) {
  const report = shownStatus();
  const action = actionsOf(report)[index];
  if (!action || statusRun) return;
  statusRun = true;
  drawStatus();
  try {
    await action.run();
  } catch (error) {
    const text = report.baseText ?? report.text;
    reportStatus({
      ...report,
      level: 'error',
      baseText: text,
      text: `${text} (${errorText(error)})`,
    });
  } finally {
    statusRun = false;
    drawStatus();
    runAfterAction();
  }
}

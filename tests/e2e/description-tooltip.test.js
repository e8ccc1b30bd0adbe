// A description longer than its cell, read with the pointer as a person reads
// it: resting on the cell shows the whole text as the cell's tooltip, and the
// cell carries it as its accessible description. One that fits gets neither.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchApp, sleep, waitFor, xdotool } from './harness.js';
import { READY_MONTH, cell, homeWithYears, yearDocument, YEAR } from './ui-page.js';

const LONG = 'ICA Nära Storgatan, veckohandling med extra frukt och kaffe till jobbet';
const SHORT = 'Lön';
const DOCUMENT = yearDocument(YEAR, [
  ['jan', 'mat_tobak', 0, { desc: LONG, amount: 845 }],
  ['jan', 'inkomst', 0, { desc: SHORT, amount: 30000 }],
]);

let app;
let mainWindow;

// Rests the real pointer on the middle of a cell: moved there, then on by a
// pixel, as a hand on a mouse never holds it quite still.
async function restPointerOn(css) {
  const window = mainWindow;
  const geometry = await xdotool('getwindowgeometry', window);
  const height = Number(/Geometry: \d+x(\d+)/.exec(geometry)[1]);
  const menu = height - (await app.script('return innerHeight'));
  const { x, y } = await app.script(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect();
     return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
    css,
  );
  await xdotool('mousemove', '--window', window, String(x), String(y + menu));
  await sleep(50);
  await xdotool('mousemove', '--window', window, String(x + 1), String(y + menu));
}

// The widths of the app's shown windows other than the main one: its tooltip.
async function tooltipWidths() {
  const ids = (await xdotool('search', '--onlyvisible', '--pid', String(app.appPid())))
    .split('\n')
    .filter((id) => id !== '' && id !== mainWindow);
  const widths = [];
  for (const id of ids) {
    const geometry = await xdotool('getwindowgeometry', id);
    widths.push(Number(/Geometry: (\d+)x/.exec(geometry)[1]));
  }
  return widths;
}

const shown = (css) =>
  app.script(
    `const c = document.querySelector(arguments[0]);
     return { cut: c.scrollWidth > c.clientWidth, title: c.getAttribute('title'),
              description: c.getAttribute('aria-description'), label: c.getAttribute('aria-label') };`,
    css,
  );

describe('descriptions longer than their cells', () => {
  before(async () => {
    app = await launchApp({ home: homeWithYears([DOCUMENT]).home, ready: READY_MONTH });
    // Taken before any tooltip shows: that is a window of the app too.
    mainWindow = await app.windowId();
  });

  after(async () => {
    await app?.quit();
  });

  test('a cut description carries its whole text as the tooltip and the description', async () => {
    const css = cell('mat_tobak', 0, 'desc');
    assert.equal((await shown(css)).cut, true, 'the text is wider than its cell');
    await restPointerOn(css);
    const rested = await waitFor(
      async () => {
        const now = await shown(css);
        return now.title !== null ? now : null;
      },
      { message: 'a tooltip on the cut description' },
    );
    assert.deepEqual(rested, {
      cut: true,
      title: LONG,
      description: LONG,
      label: 'Mat/Tobak, rad 1, beskrivning',
    });
    // The desktop shows it: a tooltip window far wider than the cell.
    const cellWidth = await app.script(
      'return document.querySelector(arguments[0]).getBoundingClientRect().width',
      css,
    );
    await waitFor(async () => (await tooltipWidths()).some((width) => width > 2 * cellWidth), {
      message: 'a tooltip window wider than the cell',
    });
  });

  test('one that fits gets neither, and a cut one typed short loses both', async () => {
    const short = cell('inkomst', 0, 'desc');
    await restPointerOn(short);
    await sleep(300);
    assert.deepEqual(await shown(short), {
      cut: false,
      title: null,
      description: null,
      label: 'Inkomst, rad 1, beskrivning',
    });

    const long = cell('mat_tobak', 0, 'desc');
    await app.click(long);
    await app.script(`document.querySelector(arguments[0]).select()`, long);
    await app.typeKeys('Kaffe');
    const typed = await shown(long);
    assert.equal(typed.title, null);
    assert.equal(typed.description, null);
  });
});

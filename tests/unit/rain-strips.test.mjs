// Where the backdrop may show: the band below the toolbar, less what is shown
// in it, in whole pixels that never overlap.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const { openStrips } = await import('../../ui/js/rain.js');

const BAND = { top: 700, bottom: 760, width: 1280 };
// The summary bar as it stands: 12 px margins at the sides, 6 px below.
const BAR = { left: 12, top: 700, right: 1268, bottom: 754 };

test('the strips beside and between the boxes, and nothing a box covers', () => {
  const cases = [
    { name: 'no boxes: the whole band', boxes: [], strips: [[0, 700, 1280, 60]] },
    {
      name: 'the summary bar alone',
      boxes: [BAR],
      strips: [
        [0, 700, 12, 54],
        [1268, 700, 12, 54],
        [0, 754, 1280, 6],
      ],
    },
    {
      name: 'a pixel a box only partly covers stays covered',
      boxes: [{ left: 12.4, top: 700.5, right: 1267.6, bottom: 753.2 }],
      strips: [
        [0, 700, 12, 54],
        [1268, 700, 12, 54],
        [0, 754, 1280, 6],
      ],
    },
    {
      name: 'a status line under the bar leaves a row between them',
      boxes: [
        { left: 12, top: 728, right: 1268, bottom: 752 },
        { left: 12, top: 700, right: 1268, bottom: 722 },
      ],
      strips: [
        [0, 700, 12, 22],
        [1268, 700, 12, 22],
        [0, 722, 1280, 6],
        [0, 728, 12, 24],
        [1268, 728, 12, 24],
        [0, 752, 1280, 8],
      ],
    },
    {
      name: 'an outline reaching above the band is cut at its top',
      boxes: [{ left: 9, top: 697, right: 1271, bottom: 757 }],
      strips: [
        [0, 700, 9, 57],
        [1271, 700, 9, 57],
        [0, 757, 1280, 3],
      ],
    },
    {
      name: 'a box as wide as the band leaves only the rows',
      boxes: [{ left: 0, top: 710, right: 1280, bottom: 750 }],
      strips: [
        [0, 700, 1280, 10],
        [0, 750, 1280, 10],
      ],
    },
    { name: 'a band without height', boxes: [], band: { ...BAND, top: 760 }, strips: [] },
  ];
  for (const c of cases) {
    assert.deepEqual(openStrips(c.band ?? BAND, c.boxes), c.strips, c.name);
  }
});

test('no pixel belongs to two strips, and none is under a box', () => {
  const boxes = [
    { left: 12.5, top: 701.3, right: 1267.2, bottom: 731.8 },
    { left: 30, top: 735, right: 1250, bottom: 757.5 },
  ];
  const owner = new Map();
  for (const [x, y, w, h] of openStrips(BAND, boxes)) {
    for (let px = x; px < x + w; px += 1) {
      for (let py = y; py < y + h; py += 1) {
        const key = `${px},${py}`;
        assert.ok(!owner.has(key), `pixel ${key} twice`);
        owner.set(key, true);
        const under = boxes.some(
          (b) => px + 1 > b.left && px < b.right && py + 1 > b.top && py < b.bottom,
        );
        assert.ok(!under, `pixel ${key} is under a box`);
      }
    }
  }
  // Every open pixel of the band's left column is someone's.
  for (let py = BAND.top; py < BAND.bottom; py += 1) assert.ok(owner.has(`0,${py}`));
});

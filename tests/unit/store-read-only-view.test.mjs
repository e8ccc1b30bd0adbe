// The read-only view the store hands out of the year document: everything a
// reader does works through it, every change throws, and it always shows the
// document as it is now.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import './ui-modules.mjs';

const { readOnlyView } = await import('../../ui/js/read-only-view.js');

function sample() {
  return {
    year: 2026,
    categories: [
      { id: 'inkomst', name: 'Inkomst', type: 'income' },
      { id: 'mat', name: 'Mat', type: 'expense' },
    ],
    months: { jan: { inkomst: [{ desc: 'Lön', amount: 100, date: '' }] } },
    templates: {},
    note: null,
  };
}

describe('reading through the view', () => {
  // [what, read(view), read(the object itself)]: both must agree.
  const reads = [
    ['a field', (d) => d.year],
    ['a nested field', (d) => d.months.jan.inkomst[0].desc],
    ['null', (d) => d.note],
    ['a missing field', (d) => d.missing],
    ['Array.isArray', (d) => Array.isArray(d.categories)],
    ['length', (d) => d.categories.length],
    [
      'for…of',
      (d) => {
        const ids = [];
        for (const category of d.categories) ids.push(category.id);
        return ids;
      },
    ],
    ['map', (d) => d.categories.map((category) => category.name)],
    ['slice', (d) => d.categories.slice(1).map((category) => category.id)],
    ['spread', (d) => [...d.categories].map((category) => category.type)],
    ['find', (d) => d.categories.find((category) => category.id === 'mat').name],
    ['at', (d) => d.categories.at(-1).id],
    ['JSON.stringify', (d) => JSON.stringify(d)],
    ['Object.keys', (d) => Object.keys(d.months.jan.inkomst[0])],
    ['Object.entries', (d) => Object.entries(d.categories[0])],
    ['in', (d) => 'jan' in d.months],
    ['Object.hasOwn', (d) => Object.hasOwn(d.months, 'jan')],
    ['object spread', (d) => ({ ...d.categories[0] })],
  ];
  for (const [what, read] of reads) {
    test(what, () => {
      const data = sample();
      assert.deepEqual(read(readOnlyView(data)), read(data));
    });
  }

  test('the same object reads as the same view, so identities hold', () => {
    const data = sample();
    const view = readOnlyView(data);
    assert.equal(readOnlyView(data), view);
    assert.equal(view.categories, view.categories);
    assert.equal(
      view.categories[1],
      view.categories.find((category) => category.id === 'mat'),
    );
    assert.notEqual(view.categories, data.categories, 'a view, not the list itself');
  });

  test('it shows the object as it is now, not as it was when handed out', () => {
    const data = sample();
    const entry = readOnlyView(data).months.jan.inkomst[0];
    data.months.jan.inkomst[0].amount = 250;
    data.months.jan.inkomst.push({ desc: 'Bonus', amount: 5, date: '' });
    assert.equal(entry.amount, 250);
    assert.equal(readOnlyView(data).months.jan.inkomst.length, 2);
  });

  test('a text, a number and null are handed out as they are', () => {
    for (const value of ['text', 0, null, undefined, true]) {
      assert.equal(readOnlyView(value), value);
    }
  });

  test('a frozen object inside reads as it is', () => {
    const data = { fixed: Object.freeze({ inner: Object.freeze({ a: 1 }) }) };
    assert.equal(readOnlyView(data).fixed.inner.a, 1);
  });
});

describe('changing through the view', () => {
  // [what, attempt(view)]
  const attempts = [
    ['assigning a field', (d) => (d.year = 2027)],
    ['assigning a nested field', (d) => (d.months.jan.inkomst[0].amount = 1)],
    ['adding a field', (d) => (d.extra = 1)],
    ['deleting a field', (d) => delete d.note],
    ['push', (d) => d.categories.push({ id: 'x' })],
    ['pop', (d) => d.categories.pop()],
    ['splice', (d) => d.categories.splice(0, 1)],
    ['sort', (d) => d.categories.sort()],
    ['length', (d) => (d.categories.length = 0)],
    ['Object.assign', (d) => Object.assign(d.categories[0], { name: 'X' })],
    ['defineProperty', (d) => Object.defineProperty(d, 'year', { value: 1 })],
    ['setPrototypeOf', (d) => Object.setPrototypeOf(d.templates, null)],
    ['preventExtensions', (d) => Object.preventExtensions(d.templates)],
    ['freeze', (d) => Object.freeze(d.months)],
    ['a name on a category from map', (d) => (d.categories.map((c) => c)[0].name = 'X')],
    [
      'the value of a descriptor',
      (d) => (Object.getOwnPropertyDescriptor(d, 'months').value.jan = null),
    ],
  ];
  for (const [what, attempt] of attempts) {
    test(`${what} throws a TypeError and changes nothing`, () => {
      const data = sample();
      const before = JSON.stringify(data);
      assert.throws(() => attempt(readOnlyView(data)), TypeError);
      assert.equal(JSON.stringify(data), before);
    });
  }
});

// Reading typed and pasted amounts, showing them, and the range typing keeps.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { amounts } from './ui-modules.mjs';

const { parseAmount, isAmountInRange, formatKr, rawAmount, roundTwoDecimals } = amounts;

const NBSP = '\u00a0';
const MINUS = '\u2212';

// Object.is, so that 0 and -0 are told apart where it matters.
function assertSame(actual, expected, label) {
  assert.ok(
    Object.is(actual, expected),
    `${label}: got ${Object.is(actual, -0) ? '-0' : actual}, want ${Object.is(expected, -0) ? '-0' : expected}`,
  );
}

// Deterministic pseudo-random integers in [-limit, limit] (xorshift32), so a
// failure can be replayed.
function* pseudoRandomIntegers(count, limit, seed = 0x2545f491) {
  let state = seed;
  const next = () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return state >>> 0;
  };
  for (let i = 0; i < count; i += 1) {
    const wide = (next() % 2 ** 21) * 2 ** 32 + next(); // below 2^53: exact
    yield (wide % (2 * limit + 1)) - limit;
  }
}

function twoDecimalAmounts() {
  const amounts = [];
  for (let cents = -2000; cents <= 2000; cents += 1) amounts.push(cents / 100);
  for (const cents of pseudoRandomIntegers(5000, 1e13)) amounts.push(cents / 100);
  amounts.push(0.29, 1.15, 4.35, 90.48, 1234567.89, 99999999.99, -0.07);
  return amounts;
}

describe('parseAmount', () => {
  const cases = [
    ['', 0],
    ['12 345,5', 12345.5],
    [`12${NBSP}345,5`, 12345.5],
    ['12\u202f345,5', 12345.5],
    ['12345,5', 12345.5],
    ['\t 7 \n', 7],
    ['\u3000\ufeff8', 8],
    ['1\u200b2', 1], // U+200B is not white space: it ends the number
    ['1,234', 1.23],
    ['1,234,56', 1234.56],
    // Where both marks occur the rightmost is the decimal mark, as in a
    // spreadsheet's Swedish or English export.
    ['1.234,56', 1234.56],
    ['12,345.67', 12345.67],
    ['1.234.567,89', 1234567.89],
    ['1,234,567.5', 1234567.5],
    ['-1.234,5', -1234.5],
    ['1.234', 1.23], // points alone stay as typed
    ['12abc', 12],
    ['abc', 0],
    ['-50', -50],
    ['+5', 5],
    [',5', 0.5],
    ['5,', 5],
    ['1e3', 1000],
    ['1E-2', 0.01],
    ['2e', 2],
    ['2e+', 2],
    ['0x10', 0],
    ['.', 0],
    ['-', 0],
    [`${MINUS}50`, -50], // the minus the app itself shows
    [`${MINUS}1${NBSP}234,5`, -1234.5],
    [`${MINUS}${MINUS}5`, 0],
    [`5${MINUS}`, 5],
    ['1,005', 1],
    ['2,675', 2.68],
    ['0,125', 0.13],
    ['-0,125', -0.12],
    ['0,004', 0],
    ['1e400', 0], // beyond a double: no usable number
    ['-1e400', 0],
    ['1e307', 1e307], // scaling by 100 would overflow; the value is whole already
    ['-1.7e308', -1.7e308],
  ];
  for (const [text, expected] of cases) {
    test(JSON.stringify(text), () => assertSame(parseAmount(text), expected, text));
  }

  test('absent text gives 0', () => {
    assertSame(parseAmount(undefined), 0, 'undefined');
    assertSame(parseAmount(null), 0, 'null');
  });

  test('"-0" gives a negative zero that equals 0', () => {
    const value = parseAmount('-0');
    assertSame(value, -0, '-0');
    assert.equal(value === 0, true);
    assertSame(0 + value, 0, 'sum');
  });

  test('every result is a finite number', () => {
    for (const text of [
      '1e400',
      '-1e999',
      '9'.repeat(400),
      `1${'0'.repeat(310)},5`,
      'Infinity',
      'NaN',
    ]) {
      assert.ok(Number.isFinite(parseAmount(text)), text);
    }
  });
});

describe('isAmountInRange', () => {
  const cases = [
    [0, true],
    [1e12, true],
    [-1e12, true],
    [1e12 + 0.01, false],
    [-1e12 - 1, false],
    [1e308, false],
    [NaN, false],
    ['5', false],
  ];
  for (const [amount, expected] of cases) {
    test(String(amount), () => assert.equal(isAmountInRange(amount), expected));
  }
});

describe('roundTwoDecimals', () => {
  const cases = [
    [1.005, 1], // 1.005 is stored a little below 1.005
    [2.675, 2.68],
    [0.125, 0.13],
    [-0.125, -0.12], // exact halves go toward positive infinity
    [0.1 + 0.2, 0.3],
    [12 * 0.1, 1.2],
    [-0.004, -0],
    [1e307, 1e307],
    [Number.MAX_VALUE, Number.MAX_VALUE],
    [Infinity, 0],
    [-Infinity, 0],
    [NaN, 0],
  ];
  for (const [value, expected] of cases) {
    test(String(value), () => assertSame(roundTwoDecimals(value), expected, String(value)));
  }
});

describe('formatKr', () => {
  const cases = [
    [0, '0'],
    [-0, `${MINUS}0`],
    [-0.004, `${MINUS}0`],
    [-1e-7, `${MINUS}0`],
    [0.004, '0'],
    [7, '7'],
    [123, '123'],
    [1234, `1${NBSP}234`],
    [1234.5, `1${NBSP}234,5`],
    [-1234.5, `${MINUS}1${NBSP}234,5`],
    [1234567.891, `1${NBSP}234${NBSP}567,89`],
    [0.1 + 0.2, '0,3'],
    [1.005, '1,01'], // rounds the shortest decimal form, unlike parseAmount
    [2.675, '2,68'],
    [-0.125, `${MINUS}0,13`],
    [999.995, `1${NBSP}000`],
    [NaN, ''],
    [null, ''],
    [undefined, ''],
    ['12', ''],
  ];
  for (const [value, expected] of cases) {
    test(`${Object.is(value, -0) ? '-0' : String(value)}`, () =>
      assert.equal(formatKr(value), expected));
  }

  test('parseAmount reads the display form back, negative amounts included', () => {
    for (const amount of twoDecimalAmounts()) {
      assertSame(parseAmount(formatKr(amount)), amount === 0 ? 0 : amount, String(amount));
    }
  });
});

describe('rawAmount', () => {
  const cases = [
    [0, ''],
    [-0, ''],
    [null, ''],
    [undefined, ''],
    [NaN, ''],
    [1234.5, '1234,5'],
    [90.48, '90,48'],
    [-50, '-50'],
    [1234567, '1234567'],
    [1e21, '1e+21'],
    [1e-7, '1e-7'],
  ];
  for (const [value, expected] of cases) {
    test(String(value), () => assert.equal(rawAmount(value), expected));
  }

  test('parseAmount(rawAmount(x)) === x for amounts of at most two decimals', () => {
    const amounts = twoDecimalAmounts();
    assert.ok(amounts.length > 9000);
    for (const amount of amounts) {
      assertSame(parseAmount(rawAmount(amount)), amount === 0 ? 0 : amount, String(amount));
    }
  });
});

// SPDX-License-Identifier: MIT
// The rarer work on values (45-values.js): whole numbers past the safe
// integers, numbers with decimals or an exponent as typed, pounds that
// turned out to be money, the error of a missing rate, and cleaning binary
// noise. The joined script holds this part as Calc.valueMoreParts, run by
// the first call of one of the stand-ins in 45-values.js, which it
// replaces.
(function (Calc) {
  "use strict";

  var money = Calc.money;
  var values = Calc.values;
  var val = values.val, currencyUnit = values.currencyUnit, currencies = values.currencies;

  var SAFE = Number.MAX_SAFE_INTEGER;
  var ZERO = BigInt(0);
  var LITERAL = /^(\d+)(?:\.(\d+))?(?:[eE]([+-]?\d+))?$/;

  function small(b) {
    return b >= -SAFE && b <= SAFE ? Number(b) : b;
  }

  // exactly() past the safe integers, kept apart so that sums of small
  // numbers compile no BigInt arithmetic.
  function big(op, a, b) {
    var x = BigInt(a), y = BigInt(b);
    switch (op) {
      case "+": return small(x + y);
      case "-": return small(x - y);
      case "*": return small(x * y);
      case "/": return y !== ZERO && x % y === ZERO ? small(x / y) : undefined;
      case "mod": return y !== ZERO ? small(remainder(x, y, ZERO)) : undefined;
      case "^":
        if (y < 0) return undefined;
        // 1, 0 and -1 stay small whatever the power; a larger base with a
        // power too large for a double never gets here.
        if (x >= -1 && x <= 1) return x === ZERO ? (y === ZERO ? 1 : 0) : x > 0 || y % BigInt(2) === ZERO ? 1 : -1;
        return small(x ** y);
    }
    return undefined;
  }

  // The remainder takes the sign of the divisor: -7 mod 3 is 2.
  function remainder(a, b, zero) {
    var m = a % b;
    return m !== zero && (m < zero) !== (b < zero) ? m + b : m;
  }

  // literal() of a number with decimals, an exponent or a base letter,
  // whose digits before them end at k.
  function written(raw, k) {
    // "0.5", "2.25": decimals that are not all zeros.
    if (raw.charCodeAt(k) === 46 && hasFraction(raw, k + 1)) return undefined;
    var c = raw.charCodeAt(1) | 32;
    if (k === 1 && raw.charCodeAt(0) === 48 && (c === 120 || c === 98 || c === 111)) return small(BigInt(raw));
    var m = LITERAL.exec(raw.replace(/[,'’]/g, ""));
    if (!m) return undefined;
    var digits = m[1] + (m[2] || "");
    var shift = (m[3] ? parseInt(m[3], 10) : 0) - (m[2] ? m[2].length : 0);
    if (shift < 0) {
      if (!/^0*$/.test(digits.slice(shift))) return undefined;
      digits = digits.slice(0, shift) || "0";
      shift = 0;
    }
    if (shift > 400) return undefined;
    digits += "0".repeat(shift);
    return digits.length <= 15 ? Number(digits) : small(BigInt(digits));
  }

  // Whether raw from i on is digits alone, not all of them zeros.
  function hasFraction(raw, i) {
    var n = raw.length, nonzero = false;
    if (i >= n) return false;
    for (; i < n; i++) {
      var d = raw.charCodeAt(i);
      if (d < 48 || d > 57) return false;
      if (d !== 48) nonzero = true;
    }
    return nonzero;
  }

  // Pounds that turned out to be money.
  function sterling(x) {
    return val(x.v, currencyUnit(x.u.money), x.s.replace(/ lb$/, " GBP"));
  }

  // The first currency of a or b without a rate, for the error.
  function missingRate(a, b) {
    var list = [];
    currencies(a, list);
    currencies(b, list);
    for (var i = 0; i < list.length; i++) if (!money.rate(list[i])) return list[i];
    return "that currency";
  }

  // v to 15 significant digits, without the binary error past them, so
  // that floor((0.1 + 0.7) × 10) is 8. From 2^52 on a double holds no
  // fraction to clean.
  function clean(v) {
    return Math.abs(v) < 4503599627370496 ? Number(v.toPrecision(15)) : v;
  }

  values.small = small;
  values.big = big;
  values.remainder = remainder;
  values.written = written;
  values.sterling = sterling;
  values.missingRate = missingRate;
  values.clean = clean;
})(Calc);

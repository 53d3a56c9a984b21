// SPDX-License-Identifier: MIT
// The values a question is read into, and how an answer shows them.
//
// A value is {v, u, pct, s, z}: the number, its unit (a list of terms, null
// for a plain number), whether it is a percentage (v is then the fraction:
// 15% is 0.15), how it was read (s, for the explanation) and, for a plain
// whole number known exactly, that number (z).
//
// Whole numbers are exact at any size: z is a Number while it is a safe
// integer and a BigInt past that, and sums, differences, products, whole
// quotients, whole powers, factorials and remainders of exact numbers are
// exact. Most numbers are small, so BigInt is used only where a result
// leaves the safe integers. Anything else leaves z undefined, and v shows
// only the digits a double knows.
(function (Calc) {
  "use strict";

  var units = Calc.units;
  var money = Calc.money;
  var format = Calc.format;

  function val(v, u, s) { return { v: v, u: u || null, pct: false, s: s, z: undefined }; }

  // ---- exact whole numbers

  var SAFE = Number.MAX_SAFE_INTEGER;
  var ZERO = BigInt(0);

  // The plain whole number z (a Number or a BigInt).
  function exact(z, s) {
    var x = val(Number(z), null, s);
    x.z = z;
    return x;
  }

  // The exact whole value of x, or undefined.
  function zOf(x) {
    return x.u || x.pct || x.head ? undefined : x.z;
  }

  function small(b) {
    return b >= -SAFE && b <= SAFE ? Number(b) : b;
  }

  // a op b for exact a and b ("+", "-", "*", "/", "mod", "^"); undefined
  // when the result is no whole number or b is no fit exponent.
  function exactly(op, a, b) {
    if (typeof a === "number" && typeof b === "number") {
      var r = op === "+" ? a + b : op === "-" ? a - b : op === "*" ? a * b : NaN;
      if (Number.isSafeInteger(r)) return r === 0 ? 0 : r;
      if (b === 0 && (op === "/" || op === "mod")) return undefined;
      if (op === "/") return a % b === 0 ? a / b : undefined;
      if (op === "mod") return remainder(a, b, 0);
    }
    return big(op, a, b);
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

  // Both exact: the exact result as z of the value r; else r as it is.
  function withExact(r, op, a, b) {
    var za = zOf(a), zb = zOf(b);
    if (za !== undefined && zb !== undefined && !r.u && !r.pct && isFinite(r.v)) {
      var z = exactly(op, za, zb);
      if (z !== undefined) {
        r.z = z;
        r.v = Number(z);
      }
    }
    return r;
  }

  // The exact whole value of a number as typed ("9007199254740993",
  // "1,000", "6.02e23", "0xff"), or undefined; v is the number as the
  // tokens read it.
  var LITERAL = /^(\d+)(?:\.(\d+))?(?:[eE]([+-]?\d+))?$/;
  function literal(raw, v) {
    // Most numbers are digits alone, grouped or not, and safe integers.
    var n = raw.length, k = 0;
    for (; k < n; k++) {
      var d = raw.charCodeAt(k);
      if (!((d >= 48 && d <= 57) || d === 44 || d === 39 || d === 8217)) break;
    }
    if (k === n) return Number.isSafeInteger(v) ? v : small(BigInt(raw.replace(/[,'’]/g, "")));
    return written(raw, k);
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

  function isMoney(u) { return !!(u && u.length === 1 && u[0].p === 1 && u[0].u.cur); }

  var currencyBases = Object.create(null);
  var MONEY_DIMS = units.dims([]);
  MONEY_DIMS[7] = 1;
  function currencyUnit(code) {
    var b = currencyBases[code];
    if (!b) {
      b = { id: "¤" + code, sym: code, f: NaN, d: MONEY_DIMS, off: 0, cur: code };
      b.unit = [{ u: b, p: 1 }];
      currencyBases[code] = b;
    }
    return b.unit;
  }

  // Pounds that turned out to be money.
  function sterling(x) {
    return val(x.v, currencyUnit(x.u.money), x.s.replace(/ lb$/, " GBP"));
  }

  // The unit agrees with the number as shown: 0.99999 acres shows "1 acre".
  function symbolOf(u, v) {
    if (!u) return "";
    var a = Math.abs(v);
    return units.symbol(u, a !== 1 && format(a) === "1" ? 1 : a);
  }

  // The answer text of a value: "44.0925 lb", "1,250.00 EUR", "12.5%".
  function headOf(x) {
    if (x.head) return x.head;
    if (x.pct) {
      var p = format(x.v * 100);
      return p === null ? null : p + "%";
    }
    if (!x.u) return x.z !== undefined ? Calc.formatWhole(x.z) : format(x.v);
    if (isMoney(x.u)) return money.format(x.v, x.u[0].u.cur);
    var n = format(x.v);
    return n === null ? null : n + " " + symbolOf(x.u, x.v);
  }

  function currencies(u, into) {
    if (!u) return;
    for (var i = 0; i < u.length; i++) if (u[i].u.cur) into.push(u[i].u.cur);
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

  Calc.values = {
    val: val,
    exact: exact,
    zOf: zOf,
    exactly: exactly,
    withExact: withExact,
    literal: literal,
    isMoney: isMoney,
    currencyUnit: currencyUnit,
    sterling: sterling,
    symbolOf: symbolOf,
    headOf: headOf,
    currencies: currencies,
    missingRate: missingRate,
    clean: clean
  };
  Calc.headOf = headOf;
  Calc.isMoneyUnit = isMoney;
  Calc.currencyUnit = currencyUnit;
})(Calc);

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

  // a op b for exact a and b ("+", "-", "*", "/", "mod", "^"); undefined
  // when the result is no whole number or b is no fit exponent.
  function exactly(op, a, b) {
    if (typeof a === "number" && typeof b === "number") {
      var r = op === "+" ? a + b : op === "-" ? a - b : op === "*" ? a * b : NaN;
      if (Number.isSafeInteger(r)) return r === 0 ? 0 : r;
      if (b === 0 && (op === "/" || op === "mod")) return undefined;
      if (op === "/") return a % b === 0 ? a / b : undefined;
      if (op === "mod") return values.remainder(a, b, 0);
    }
    return values.big(op, a, b);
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
  function literal(raw, v) {
    // Most numbers are digits alone, grouped or not, and safe integers.
    var n = raw.length, k = 0;
    for (; k < n; k++) {
      var d = raw.charCodeAt(k);
      if (!((d >= 48 && d <= 57) || d === 44 || d === 39 || d === 8217)) break;
    }
    if (k === n) return Number.isSafeInteger(v) ? v : values.small(BigInt(raw.replace(/[,'’]/g, "")));
    return values.written(raw, k);
  }

  function isMoney(u) { return !!(u && u.length === 1 && u[0].p === 1 && u[0].u.cur); }

  var currencyBases = Object.create(null);
  // Money is the last of the units' dimensions ("$"). Written out, not
  // asked of the units: that would compile their sums of dimensions at load,
  // for every question, when most never add up a unit.
  var MONEY_DIMS = [0, 0, 0, 0, 0, 0, 0, 1];
  function currencyUnit(code) {
    var b = currencyBases[code];
    if (!b) {
      b = { id: "¤" + code, sym: code, f: NaN, d: MONEY_DIMS, off: 0, cur: code };
      b.unit = [{ u: b, p: 1 }];
      currencyBases[code] = b;
    }
    return b.unit;
  }

  // The unit agrees with the number as shown: 0.99999 acres shows "1 acre".
  function symbolOf(u, v) {
    if (!u) return "";
    var a = Math.abs(v);
    var at = hundredKm(u);
    if (at >= 0) return units.symbol(units.inKm({ v: 1, u: u }, at).u || [], a);
    return units.symbol(u, a !== 1 && format(a) === "1" ? 1 : a);
  }

  // Where the length behind L/100 km, shown in km (units.inKm), stands in
  // u, or -1.
  function hundredKm(u) {
    for (var i = 0; i < u.length; i++) if (u[i].u.id === "hkm") return i;
    return -1;
  }

  // x as answers show it.
  function lengthInKm(x) {
    var at = x.u ? hundredKm(x.u) : -1;
    return at >= 0 ? units.inKm(x, at) : x;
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
    if (hundredKm(x.u) >= 0) return headOf(lengthInKm(x));
    var n = format(x.v);
    return n === null ? null : n + " " + symbolOf(x.u, x.v);
  }

  // What later lines read of an answer whose head is a rounded number
  // ("0.6667", "1.11 USD", "6.0833 ft"): every digit the number has, with
  // the head's unit, so that "x := 2/3" then "x * 3" is 2. null where the
  // head reads back as the same number, or is no number.
  var HEAD_NUMBER = /^-?\d[\d,]*(?:\.\d+)?/;
  function fullValue(x, head) {
    if (x.u && !x.head) {
      x = lengthInKm(x);
      // A difference of temperatures reads back as one: "60 Δ°C".
      if (x.u && units.isInterval(x.u)) return plainNumber(x.v) + " Δ" + x.u[0].u.sym;
    }
    // Most answers are whole numbers, which every head shows exactly below
    // 15 digits.
    if (x.head || (!x.pct && Number.isSafeInteger(x.v) && Math.abs(x.v) < 1e15)) return null;
    var m = HEAD_NUMBER.exec(head);
    if (!m) return null;
    var shown = Number(m[0].indexOf(",") < 0 ? m[0] : m[0].replace(/,/g, ""));
    if (x.pct ? shown / 100 === x.v : shown === x.v) return null;
    return plainNumber(x.pct ? x.v * 100 : x.v) + head.slice(m[0].length);
  }

  // A number in digits, never with an exponent: String(1e-7) is "1e-7".
  function plainNumber(v) {
    var s = String(v);
    var e = s.indexOf("e");
    if (e < 0) return s;
    var neg = s.charCodeAt(0) === 45;
    var mantissa = s.slice(neg ? 1 : 0, e);
    var dot = mantissa.indexOf(".");
    var digits = dot < 0 ? mantissa : mantissa.slice(0, dot) + mantissa.slice(dot + 1);
    var point = (dot < 0 ? mantissa.length : dot) + parseInt(s.slice(e + 1), 10);
    var out = point <= 0 ? "0." + "0".repeat(-point) + digits
      : point >= digits.length ? digits + "0".repeat(point - digits.length)
      : digits.slice(0, point) + "." + digits.slice(point);
    return neg ? "-" + out : out;
  }

  function currencies(u, into) {
    if (!u) return;
    for (var i = 0; i < u.length; i++) if (u[i].u.cur) into.push(u[i].u.cur);
  }

  var values = Calc.values = {
    val: val,
    exact: exact,
    zOf: zOf,
    exactly: exactly,
    withExact: withExact,
    literal: literal,
    isMoney: isMoney,
    currencyUnit: currencyUnit,
    symbolOf: symbolOf,
    headOf: headOf,
    shown: lengthInKm,
    currencies: currencies
  };
  // Whole numbers past the safe integers, numbers with decimals or an
  // exponent as typed, pounds that are money, a missing rate's error and
  // cleaning binary noise: 46-values-more.js, a part run on first need.
  Calc.later("the rarer values", function () { Calc.valueMoreParts(); },
    [values, ["small", "big", "remainder", "written", "sterling", "missingRate", "clean"]]);
  Calc.headOf = headOf;
  Calc.fullValue = fullValue;
  Calc.isMoneyUnit = isMoney;
  Calc.currencyUnit = currencyUnit;
})(Calc);

// SPDX-License-Identifier: MIT
// The values a question is read into, and how an answer shows them.
//
// A value is {v, u, pct, s}: the number, its unit (a list of terms, null
// for a plain number), whether it is a percentage (v is then the fraction:
// 15% is 0.15) and how it was read (s, for the explanation).
(function (Calc) {
  "use strict";

  var units = Calc.units;
  var money = Calc.money;
  var format = Calc.format;

  function val(v, u, s) { return { v: v, u: u || null, pct: false, s: s }; }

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
    if (!x.u) return format(x.v);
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

// SPDX-License-Identifier: MIT
// Amounts: numbers as typed, number words, multipliers, money and the
// units written after a number. The rarer of them are 56-amounts-more.js,
// a part run on first need.
//
// Two letters read by context: "m" after a number is a metre and "M" a
// million, but a glued "m" beside money or beside another glued
// multiplier is a million ("$2.5m", "2.5m eur", "1.2m + 300k"); "B" glued
// to a number ("1B") is a billion unless the question
// also names a data unit ("1B in bits"), and "B" after a space is a byte;
// "K" glued ("5K") is a thousand and "K" after a space a kelvin. "in" after
// a number is an inch when nothing or an operator follows ("5 ft 11 in",
// "5 in + 2 ft") or a conversion ("11 in in cm"); otherwise it converts.
(function (Calc) {
  "use strict";

  var units = Calc.units;
  var fail = Calc.fail;
  var oops = Calc.oops;
  var format = Calc.format;
  var V = Calc.values;
  var val = V.val, isMoney = V.isMoney, currencyUnit = V.currencyUnit, symbolOf = V.symbolOf;
  var exactly = V.exactly, literal = V.literal;
  var KEYWORDS = Calc.keywords;
  var CONSTANTS = Calc.constants;
  var P = Calc.Parser.prototype;

  // Multiplier words after a number ("3 million", "5 thousand", "3 dozen").
  var MULTIPLIERS = Calc.table({
    hundred: 100, thousand: 1e3, million: 1e6, billion: 1e9, trillion: 1e12, dozen: 12,
    lakh: 1e5, lakhs: 1e5, crore: 1e7, crores: 1e7, k: 1e3, mn: 1e6, bn: 1e9, thousands: 1e3,
    millions: 1e6, billions: 1e9, dozens: 12, hundreds: 100
  });
  var NUMBER_WORDS = Calc.table({
    zero: 0, one: 1, two: 2, three: 3, four: 4, five: 5, six: 6, seven: 7, eight: 8, nine: 9, ten: 10,
    eleven: 11, twelve: 12, thirteen: 13, fourteen: 14, fifteen: 15, sixteen: 16, seventeen: 17,
    eighteen: 18, nineteen: 19, twenty: 20, thirty: 30, forty: 40, fifty: 50, sixty: 60, seventy: 70,
    eighty: 80, ninety: 90, hundred: 100, dozen: 12
  });

  P.number = function () {
    var t = this.toks[this.i++];
    var g = this.peek();
    // "1st", "21st", "3rd" are ordinals, not 1 stone; "14st" is a weight.
    if (g && g.t === "w" && !g.sp && g.lo === ordinalSuffix(t.v)) fail("syntax");
    // "1/3e400" is no 0: the number itself is past what can be counted.
    if (!isFinite(t.v)) oops("That number is too large");
    // "3/4 cup", and "1 3/4 cups", "2 ½ h"
    if (g && (g.t === "o" ? g.v === "/" && !g.sp : g.t === "n" && g.sp)) {
      var f = this.tightFraction(t);
      if (f) return f;
    }
    var z = literal(t.s, t.v);
    var x = val(t.v, null, inBaseNotation(t.s) ? t.s : z !== undefined ? Calc.formatWhole(z) : format(t.v));
    x.z = z;
    x.lit = true;
    // Multipliers, units and currencies are words or signs: a number
    // before an operator or at the end, as most are, has none to read.
    if (g && (g.t === "w" || g.t === "c")) x = this.amount(x, true);
    x.leaf = true;
    return x;
  };

  function ordinalSuffix(v) {
    if (!Number.isInteger(v) || v < 0) return null;
    var tens = v % 100, ones = v % 10;
    if (tens >= 11 && tens <= 13) return "th";
    return ones === 1 ? "st" : ones === 2 ? "nd" : ones === 3 ? "rd" : "th";
  }

  // "0xff", "0b101", "0o17" are shown as written.
  function inBaseNotation(written) {
    // In lower case.
    var letter = written.charCodeAt(1) | 32;
    return written.charCodeAt(0) === 48 && (letter === 120 || letter === 98 || letter === 111);
  }

  // x times a whole multiplier, exact when x is.
  function times(x, m) {
    x.v *= m;
    if (x.z !== undefined) x.z = exactly("*", x.z, m);
  }

  // Multipliers, then units: "5k", "3 million", "1.2 billion", "20 kg".
  P.amount = function (x, glued) {
    var t = this.peek();
    var counted = false;
    if (glued && t && t.t === "w" && !t.sp) this.gluedMultiplier(x, t);
    // "1 and a half", "three and three quarters"
    if (this.word() === "and" && !this.listing) amounts.rarest().andFraction(this, x);
    for (;;) {
      t = this.peek();
      if (!t || t.t !== "w") break;
      var m = MULTIPLIERS[t.lo];
      if (t.s === "M") m = 1e6;
      // A spaced capital K is a kelvin.
      if (m === undefined || t.s === "K") break;
      times(x, m);
      x.s += " " + t.s;
      // "300 k in c" is not 300,000 degrees: letters take no unit.
      if (t.s.length <= 2) x.glued = true;
      this.i++;
      counted = m === 12;
    }
    x = this.unitsAfter(x);
    // "5 dozen eggs": the words after a dozen say what is counted.
    return counted && !x.u ? this.labels(x) : x;
  };

  // The unit after a number, several parts of one kind ("5 ft 11 in",
  // "2 hours 30 minutes"), or the currency written after it ("1200$").
  P.unitsAfter = function (x) {
    var t = this.peek();
    if (!t) return x;
    if (t.t === "c") {
      this.i++;
      x.u = currencyUnit(t.v);
      x.s += " " + t.v;
      return this.labels(x);
    }
    return t.t === "w" ? this.unitWordsAfter(x, t) : x;
  };

  // unitsAfter() where the word t follows the number.
  P.unitWordsAfter = function (x, t) {
    var written = t.s;
    var u = null;
    if (t.lo === "in") {
      if (!this.inchFollows()) return x;
      this.i++;
      u = units.inch;
    } else {
      // A capital "A" after a number is the ampere, not an article.
      if (KEYWORDS[t.lo] && t.lo !== "sq" && t.lo !== "square" && t.lo !== "cubic" && t.lo !== "cu" && t.s !== "A") return x;
      // "2PI" is two pi, whatever else the letters spell.
      if (t.lo in CONSTANTS) return x;
      // Most questions have no names: one asked alone in the terminal never has.
      if (this.env.names && this.isName(t.lo) && !units.lookup(t.s)) return x;
      u = this.unit(false);
      if (!u) return x;
    }
    x = val(x.v, u, x.s + " " + symbolOf(u, x.v));
    x.lit = false;
    // Words after a code in capitals are a label ("1,200 USD rent"); after
    // a lowercase name they are more likely prose.
    if (isMoney(u)) return written === written.toUpperCase() ? this.labels(x) : x;
    var next = this.peek(this.word() === "and" && !this.listing ? 1 : 0);
    return next && (next.t === "n" || next.t === "w" && next.lo in NUMBER_WORDS) ? this.moreParts(x) : x;
  };

  // Run by the first call of any of them: 56-amounts-more.js.
  Calc.later("the rarer amounts", function () { Calc.amountMoreParts(); },
    [P, ["wordAmount", "numberWords", "wordsBelowThousand", "tens", "tightFraction", "gluedMultiplier", "moneyFollows",
      "countsInThousands", "dataQuestion", "signedAmount", "moneyAmount", "labels", "moreParts", "inchFollows"]]);
  // For 56-amounts-more.js; and the rarest ways of writing amounts and
  // units, which rarest() gives: 56-amounts-written.js, run on its first
  // call. One stand-in for all of them, as each costs every question that
  // loads this part.
  var amounts = Calc.amounts = { times: times };
  Calc.later("the rarest amounts", function () { Calc.writtenAmountParts(); }, [amounts, ["rarest"]]);
  Calc.numberWords = NUMBER_WORDS;
  Calc.multipliers = MULTIPLIERS;
})(Calc);

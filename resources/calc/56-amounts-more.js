// SPDX-License-Identifier: MIT
// The rarer amounts (51-amounts.js): number words ("forty two", "a
// dozen"), money written with its sign or code first ("$5", "EUR 500"),
// multipliers glued to a number ("5k", "$2.5m"), tight fractions ("3/4
// cup"), amounts in several parts ("5 ft 11 in") and labels ("$1,200
// rent"); and the rarer conversions (52-unit-words.js): forms to show a
// number in ("255 in hex"), plain numbers, percentages, angles in radians
// and units with a second reading ("8 oz in ml"), powers of units ("sq
// ft") and targets that name no unit. The joined script holds this part as
// Calc.amountMoreParts, run by the first call of one of the stand-ins in
// 51-amounts.js and 52-unit-words.js, which it replaces.
(function (Calc) {
  "use strict";

  var units = Calc.units;
  var money = Calc.money;
  var fail = Calc.fail;
  var oops = Calc.oops;
  var format = Calc.format;
  var V = Calc.values;
  var val = V.val, isMoney = V.isMoney, currencyUnit = V.currencyUnit, symbolOf = V.symbolOf;
  var exact = V.exact, sterling = V.sterling, zOf = V.zOf, clean = V.clean;
  var KEYWORDS = Calc.keywords;
  var CONSTANTS = Calc.constants;
  var CONVERT = Calc.convertWords;
  var MULTIPLIERS = Calc.multipliers;
  var NUMBER_WORDS = Calc.numberWords;
  var amounts = Calc.amounts;
  var times = amounts.times;
  var P = Calc.Parser.prototype;

  // Signs that several currencies write, so a code after the amount says
  // which one: "$100 CAD", "¥500 CNY", "£20 EGP".
  var SHARED_SIGNS = Calc.table({
    "$": "USD CAD AUD NZD HKD SGD MXN TWD ARS CLP COP CUP DOP FJD JMD LRD NAD SBD SRD TTD XCD BSD BBD BZD BMD KYD GYD BND UYU",
    "¥": "JPY CNY",
    "£": "GBP EGP GIP FKP SHP SSP LBP SYP"
  });

  // Whether an amount written with `sign` (read as `signCode`) may be
  // followed by the code `named`: its own code, or one that shares the sign.
  function writtenWith(sign, signCode, named) {
    if (named === signCode) return true;
    var shared = SHARED_SIGNS[sign];
    return !!shared && (" " + shared + " ").indexOf(" " + named + " ") >= 0;
  }

  // Multipliers glued to a number ("5k", "1.5M", "2bn").
  var GLUED = Calc.table({ k: 1e3, K: 1e3, M: 1e6, mn: 1e6, MM: 1e6, b: 1e9, B: 1e9, bn: 1e9, Bn: 1e9, BN: 1e9 });
  var ONES = Calc.table({ one: 1, two: 2, three: 3, four: 4, five: 5, six: 6, seven: 7, eight: 8, nine: 9 });
  // Words that join number words into one number: "two thousand five hundred".
  var SCALES = Calc.table({ thousand: 1e3, million: 1e6, billion: 1e9, trillion: 1e12 });

  // A value that starts with a word: "a dozen", "an inch", "forty two",
  // "EUR 500"; null when the word starts none.
  P.wordAmount = function (t) {
    var w = t.lo;
    if ((w === "a" || w === "an") && this.word(1)) {
      // "a hundred and twenty", "a thousand"
      if (this.word(1) === "hundred" || this.word(1) in SCALES) return this.amount(this.numberWords(), false);
      // "a dozen", "an inch", "a mile"
      var save = this.i;
      this.i++;
      if (this.word() in MULTIPLIERS) {
        var dozen = exact(1, t.s);
        dozen.lit = true;
        return this.amount(dozen, false);
      }
      var one = this.unit(false);
      if (one) return val(1, one, "1 " + symbolOf(one, 1));
      this.i = save;
    }
    if (w in NUMBER_WORDS) return this.amount(this.numberWords(), false);
    // A currency named before its number: "EUR 500", "Rs 200".
    var code = money.codeBefore(t.s);
    if (code && this.peek(1) && (this.peek(1).t === "n" || this.isOp("-", 1) && this.peek(2) && this.peek(2).t === "n")) {
      this.i++;
      return this.moneyAmount(code, t.s + " ");
    }
    return null;
  };

  // Number words that make one number, not a sum or a product: "forty
  // two", "twenty-five", "one hundred and twenty", "two thousand five
  // hundred", "a million". Groups below a thousand, each followed by a
  // smaller scale word than the one before.
  P.numberWords = function () {
    var first = this.peek();
    var total = 0;
    var last = Infinity;
    if (first.lo === "a" || first.lo === "an") this.i++;
    var group = this.wordsBelowThousand(first.lo === "a" || first.lo === "an");
    for (;;) {
      var m = SCALES[this.word()];
      if (m === undefined || m >= last) break;
      total += group * m;
      group = 0;
      last = m;
      this.i++;
      // "two thousand and five"
      var and = this.word() === "and" && this.word(1) in NUMBER_WORDS && this.word(1) !== "hundred";
      if (and) this.i++;
      if (!(this.word() in NUMBER_WORDS) || this.word() === "hundred" || this.word() === "dozen") break;
      group = this.wordsBelowThousand(false);
      if (and) break;
    }
    total += group;
    // "two point five"
    var v = this.word() === "point" ? amounts.rarest().pointDecimals(this, total) : total;
    var end = this.toks[this.i - 1];
    var shown = this.text.slice(first.i, end.i + end.s.length);
    var x = v !== total ? val(v, null, shown) : exact(total, shown);
    x.lit = true;
    return x;
  };


  // "five", "twenty-five", "one hundred and twenty", "hundred"; one is the
  // count before a "hundred" that no number word gives ("a hundred").
  P.wordsBelowThousand = function (one) {
    var n = one ? 1 : this.tens();
    if (n < 100 && this.word() === "hundred") {
      this.i++;
      n = (n || 1) * 100;
      var and = this.word() === "and" && this.word(1) in NUMBER_WORDS;
      if (and) this.i++;
      if (this.word() in NUMBER_WORDS && this.word() !== "hundred" && this.word() !== "dozen") n += this.tens();
      else if (and) this.i--;
    }
    return n;
  };

  // "seven", "seventeen", "seventy", "seventy-seven", "seventy seven" at the
  // current word, or 0 when no such word is there; "hundred" and "dozen"
  // alone are 100 and 12.
  P.tens = function () {
    var w = this.word();
    if (!(w in NUMBER_WORDS)) return 0;
    var n = NUMBER_WORDS[w];
    this.i++;
    // "twenty-five" and "twenty five" are one number, not 20 - 5.
    if (n >= 20 && n <= 90 && n % 10 === 0) {
      var ones = this.peek(), glued = this.peek(1);
      if (ones && ones.t === "w" && ones.lo in ONES) {
        n += ONES[ones.lo];
        this.i++;
      } else if (ones && ones.t === "o" && ones.v === "-" && !ones.sp && glued && glued.t === "w" && !glued.sp && glued.lo in ONES) {
        n += ONES[glued.lo];
        this.i += 2;
      }
    }
    return n;
  };

  // "3/4 cup", "1/2 h": a fraction written tight before a unit is one
  // number of that unit, not a number divided by the unit; null for any
  // other number before "/". A number after the whole number t makes a
  // mixed number ("1 3/4 cups").
  P.tightFraction = function (t) {
    if (this.peek().t === "n") return amounts.rarest().mixed(this, t);
    var d = this.peek(1);
    var w = this.peek(2);
    if (!(d && d.t === "n" && !d.sp && d.v !== 0 && w && w.t === "w")) return null;
    var inch = w.lo === "in";
    if (!inch && (KEYWORDS[w.lo] || !units.lookup(w.s))) return null;
    this.i += 2;
    var f = val(t.v / d.v, null, t.s + "/" + d.s);
    f.lit = true;
    // "3/8 in in mm", "5/8\"": "in" is an inch where it is one after a
    // number; else the fraction converts as a number does ("3/8 in mm"
    // as "10 in cm").
    if (!inch || this.inchFollows()) f = this.unitsAfter(f);
    f.leaf = true;
    return f;
  };

  // "5k", "2.5m usd", "1B": the multiplier glued to x, if the word t is one.
  P.gluedMultiplier = function (x, t) {
    var m = t.s === "m" && (this.moneyFollows(1) || this.countsInThousands()) ? 1e6 : GLUED[t.s];
    if (m === undefined || (t.s === "B" && this.dataQuestion())) return;
    times(x, m);
    x.s += t.s;
    x.glued = true;
    this.i++;
  };

  // Whether a currency sign or code stands k tokens ahead: "2.5m usd".
  P.moneyFollows = function (k) {
    var t = this.peek(k);
    return !!t && (t.t === "c" || (t.t === "w" && !!money.codeOf(t.s)));
  };

  // Whether another number has a multiplier glued on ("1.2m + 300k"), so
  // that a glued "m" counts millions too.
  P.countsInThousands = function () {
    if (this.thousands === undefined) {
      var toks = this.toks;
      this.thousands = false;
      for (var k = 1; k < toks.length; k++) {
        var t = toks[k];
        if (t.t === "w" && !t.sp && t.s !== "m" && t.s in GLUED && toks[k - 1].t === "n") { this.thousands = true; break; }
      }
    }
    return this.thousands;
  };

  // Whether the question speaks of data, so that "B" is a byte.
  P.dataQuestion = function () {
    if (this.env.data === undefined) this.env.data = /\b(?:[kKMGTP]i?B|bytes?|bits?|[kKMGT]b|[kMGT]bit|[kMG]bps)\b/.test(this.text);
    return this.env.data;
  };

  // "$5", "€1,200", "US$3", "£1.2M", "-$5" is handled as a minus outside.
  P.signedAmount = function () {
    var t = this.toks[this.i++];
    this.need();
    return this.moneyAmount(t.v, t.s);
  };

  P.moneyAmount = function (code, shown) {
    var neg = false;
    if (this.isOp("-")) { neg = true; this.i++; this.need(); }
    var t = this.peek();
    if (t.t !== "n") fail("syntax", "", this.i);
    this.i++;
    var x = val(t.v, null, shown + format(t.v));
    var g = this.peek();
    // After a currency sign a glued "m" is a million, never a metre: "$1.2m";
    // "€5m²" is no amount at all.
    var power = this.peek(1);
    var squared = power && !power.sp && power.t === "o" && (power.v === "²" || power.v === "³" || power.v === "^");
    var glued = g && g.t === "w" && !g.sp ? (g.s === "m" && !squared ? 1e6 : GLUED[g.s]) : undefined;
    if (glued !== undefined) { x.v *= glued; x.s += g.s; this.i++; }
    for (;;) {
      g = this.peek();
      if (!g || g.t !== "w") break;
      var m = MULTIPLIERS[g.lo];
      if (m === undefined && g.s === "M") m = 1e6;
      if (m === undefined) break;
      x.v *= m;
      x.s += " " + g.s;
      this.i++;
    }
    // "$100 CAD", "€5 EUR": a code after the amount names the currency.
    g = this.peek();
    var named = g && g.t === "w" ? money.codeOf(g.s) : null;
    if (named && writtenWith(shown, code, named)) {
      if (named !== code) x.s += " " + named;
      code = named;
      this.i++;
    }
    if (neg) { x.v = -x.v; x.s = "-" + x.s; }
    x.u = currencyUnit(code);
    x.leaf = true;
    return this.labels(x);
  };

  // Words after an amount of money are its label: "$1,200 rent", even
  // where a name of the sheet is that word.
  P.labels = function (x) {
    while (this.i < this.n) {
      var t = this.toks[this.i];
      if (t.t !== "w" || this.known(t) || KEYWORDS[t.lo] || t.lo in Calc.functions || t.lo in CONSTANTS) break;
      this.i++;
    }
    return x;
  };

  // "5 ft 11 in", "1 h 30 min", "2 hours and 30 minutes", "3 lb 4 oz".
  P.moreParts = function (x) {
    for (;;) {
      var k = 0;
      if (this.word() === "and" && !this.listing) k = 1;
      var t = this.peek(k);
      var words = !!t && t.t === "w" && t.lo in NUMBER_WORDS;
      if (!t || !(t.t === "n" || words)) return x;
      var save = this.i;
      this.i += k;
      // "five feet ten inches", "5 feet ten inches"
      var y = words ? this.wordAmount(t) : this.number();
      // "6 ft 2 in cm", "5 ft 11": the part after feet is in inches.
      if (!y.u && x.u === units.base("ft").unit) {
        y = val(y.v, units.inch, y.s + " in");
      }
      if (!y.u || units.isTemperature(y.u) || !units.sameDims(units.dims(y.u), units.dims(x.u)) || isMoney(y.u)) {
        this.i = save;
        return x;
      }
      var yv = units.convert(y.v, y.u, x.u);
      x = val(x.v + yv, x.u, x.s + " " + y.s);
    }
  };

  // After a number, "in" is an inch when it ends the question, an operator
  // or another part follows, or another conversion word does.
  P.inchFollows = function () {
    var t = this.peek(1);
    if (!t) return true;
    // "0.25 in %": inches are never a percentage.
    if (t.t === "o") return t.v !== "(" && t.v !== "%";
    if (t.t === "n") return true;
    if (t.t === "w") return !!CONVERT[t.lo] || t.lo === "and" || t.lo === "plus" || t.lo === "minus" || t.lo === "times";
    return false;
  };

  // ---- the rarer conversions

  // Fails for the token t after a conversion word, which names no unit.
  P.noTarget = function (t, keyword) {
    if (t.t === "w" && !this.known(t)) {
      // A single unknown word is a unit that doesn't exist; more words
      // are prose ("5 km to the beach"), and so is a word after "to" or
      // with a capital, more likely a verb or a place ("3 days to go",
      // "5 km in Paris").
      var rest = this.n - this.i;
      if (rest === 1 && (keyword === "in" || keyword === "as") && t.s[0] === t.lo[0]) fail("unit", "Unknown unit “" + t.s + "”");
    }
    fail("syntax");
  };

  // The value and unit a conversion of x to `to` starts from, as {x, to},
  // or its answer as {done}.
  P.settle = function (x, to, target, keyword) {
    if (x.pct) oops("Can't convert a percentage to " + symbolOf(to, 2));
    var alt = x.u ? otherReading(to, x.u) : null;
    if (alt) to = alt;
    alt = x.u ? otherReading(x.u, to) : null;
    if (alt) x = val(x.v, alt, x.s.replace(/ (?:oz|pt)$/, " " + symbolOf(alt, x.v)));
    if (x.u && isMoney(x.u) && to.money) to = currencyUnit(to.money);
    if (x.u && x.u.money && isMoney(to)) x = sterling(x);
    if (!x.u) {
      // An inverse sine, cosine or tangent is an angle in radians.
      if (x.rad && units.sameDims(units.dims(to), ANGLE)) return { x: val(x.v, units.base("rad").unit, x.s), to: to };
      // "5K in K" could be 5,000 or 5 kelvin: a number with a multiplier
      // letter takes no unit, and "2PI in PI" is no amount of PI.
      if (x.glued || target.constant) fail("syntax");
      // "10 in cm": a bare number before "in" and a length is in inches.
      if (!(x.lit && keyword === "in" && units.sameDims(units.dims(to), units.dims(units.inch)))) return { done: val(x.v, to, x.s) };
      x = val(x.v, units.inch, x.s + " in");
    }
    return { x: x, to: to };
  };



  // "0.25 as %", "255 in hex", "180 cm in feet and inches"
  P.asForm = function (x, target, keyword) {
    if (target.parts) return amounts.rarest().inParts(this, x, target, keyword);
    if (target.pct) {
      if (x.pct) return x;
      if (x.u) oops("Can't show " + symbolOf(x.u, 2) + " as a percentage");
      return { v: x.v, u: null, pct: true, s: x.s };
    }
    if (target.base === 10 && x.pct) return val(x.v, null, x.s);
    if (x.pct || x.u) oops("Only plain numbers have a " + baseName(target.base) + " form");
    return { v: x.v, u: null, pct: false, s: x.s, head: inBase(x, target.base) };
  };

  function baseName(base) {
    return base === 16 ? "hex" : base === 2 ? "binary" : base === 8 ? "octal" : "decimal";
  }

  // A whole number known exactly is written in full at any size.
  function inBase(x, base) {
    var z = zOf(x);
    if (base === 10) return z !== undefined ? Calc.formatWhole(z) : format(x.v);
    if (z === undefined) {
      z = clean(x.v);
      if (!Number.isInteger(z)) oops("Only whole numbers have a " + baseName(base) + " form");
      if (Math.abs(z) > Number.MAX_SAFE_INTEGER) oops("That number is too large for " + baseName(base));
    }
    var prefix = base === 16 ? "0x" : base === 2 ? "0b" : "0o";
    return (z < 0 ? "-" : "") + prefix + (z < 0 ? -z : z).toString(base);
  }

  // The dimensions of an angle (20-units.js).
  var ANGLE = [0, 0, 0, 0, 0, 0, 1, 0];

  // Units with a second reading that the other side of a conversion picks:
  // ounces beside a volume are fluid ounces ("250 ml in oz", "8 oz in ml"),
  // and "pt" beside a volume is a pint, not a point ("1 qt in pt").
  var OTHER_READING = [["oz", "floz"], ["pt", "pint"]];

  function otherReading(u, beside) {
    if (u.length !== 1 || u[0].p !== 1 || u.oneReading) return null;
    for (var i = 0; i < OTHER_READING.length; i++) {
      if (u[0].u.id !== OTHER_READING[i][0]) continue;
      var alt = units.base(OTHER_READING[i][1]).unit;
      var dims = units.dims(beside);
      return units.sameDims(units.dims(alt), dims) && !units.sameDims(units.dims(u), dims) ? alt : null;
    }
    return null;
  }



  // "Δ°C", "ΔK": a difference of temperatures, as later lines read one
  // (21-unit-products.js); null for anything else.
  P.temperatureChange = function (t) {
    var glued = t.s.length > 1;
    var next = glued ? null : this.toks[this.i + 1];
    var word = glued ? t.s.slice(1) : next && next.t === "w" && !next.sp ? next.s : null;
    var u = word ? units.lookup(word) : null;
    if (!u || !units.isTemperature(u)) return null;
    this.i += glued ? 1 : 2;
    return units.interval(u);
  };

  // The unit u to the power p its words before gave, and any power after.
  P.poweredUnit = function (u, p) {
    var q = 1;
    var n = this.peek();
    if (n && n.t === "o" && (n.v === "²" || n.v === "³")) { q = n.v === "²" ? 2 : 3; this.i++; }
    else if (n && n.t === "o" && n.v === "^" && !n.sp && this.peek(1) && this.peek(1).t === "n" && Number.isInteger(this.peek(1).v) && !this.peek(1).sp) {
      // "3 m^2" is three square metres; "(20 kg) ^2" squares the whole.
      q = this.peek(1).v;
      this.i += 2;
    } else if (n && n.t === "w" && (n.lo === "squared" || n.lo === "cubed") && p === 1) {
      q = n.lo === "squared" ? 2 : 3;
      this.i++;
    }
    p *= q;
    if (p === 1) return u;
    if (units.isTemperature(u) || isMoney(u)) return null;
    return units.raised(u, p);
  };
})(Calc);

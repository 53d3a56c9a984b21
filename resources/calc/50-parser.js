// SPDX-License-Identifier: MIT
// Reads a question into a value: numbers with units, money, percentages,
// operators in symbols and in words, functions, names and the last answer.
//
// One pass over the tokens, computing as it goes. Each level of precedence
// loops over its operators, so a sum of thousands of terms is read without
// recursing once per term. A value is {v, u, pct, s}: the number, its unit
// (a list of terms, null for a plain number), whether it is a percentage
// (v is then the fraction: 15% is 0.15) and how it was read (s, for the
// explanation).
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
  var money = Calc.money;
  var fail = Calc.fail;
  var oops = Calc.oops;
  var format = Calc.format;

  var CONVERT = { "in": true, "to": true, "into": true, "as": true };

  // Multipliers glued to a number ("5k", "1.5M", "2bn").
  var GLUED = Calc.table({ k: 1e3, K: 1e3, M: 1e6, mn: 1e6, MM: 1e6, b: 1e9, B: 1e9, bn: 1e9, Bn: 1e9, BN: 1e9 });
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
  var ONES = Calc.table({ one: 1, two: 2, three: 3, four: 4, five: 5, six: 6, seven: 7, eight: 8, nine: 9 });
  var COUNTS = { a: 1, an: 1, one: 1, two: 2, three: 3, four: 4, five: 5, six: 6, seven: 7, eight: 8, nine: 9, ten: 10 };
  var FRACTIONS = Calc.table({
    half: 2, halves: 2, third: 3, thirds: 3, quarter: 4, quarters: 4, fourth: 4, fourths: 4, fifth: 5, fifths: 5,
    sixth: 6, sixths: 6, seventh: 7, sevenths: 7, eighth: 8, eighths: 8, ninth: 9, ninths: 9, tenth: 10, tenths: 10
  });
  var TIMES_WORDS = Calc.table({ twice: 2, double: 2, triple: 3, treble: 3, thrice: 3, quadruple: 4 });
  var CONSTANTS = Calc.table({ pi: Math.PI, "π": Math.PI, e: Math.E, tau: 2 * Math.PI, "τ": 2 * Math.PI });
  var ANS = Calc.table({ ans: true, answer: true, prev: true });
  var FUNCTIONS = Calc.table({
    sqrt: 1, cbrt: 1, abs: 1, round: 1, floor: 1, ceil: 1, trunc: 1, log: 1, ln: 1, exp: 1, sin: 1, cos: 1, tan: 1,
    asin: 1, acos: 1, atan: 1, min: 1, max: 1, log2: 1, log10: 1, factorial: 1
  });
  // "50 increased by 10%", "80 reduced by 25%"
  var CHANGE_WORDS = { increased: "+", raised: "+", decreased: "-", reduced: "-", lowered: "-", discounted: "-" };
  var DECIMAL_WORDS = { decimal: true, decimals: true, places: true, dp: true, digits: true, digit: true };
  // Words that end a unit or a label: they belong to the reading itself.
  var KEYWORDS = Calc.table({
    "in": 1, to: 1, into: 1, as: 1, of: 1, off: 1, on: 1, per: 1, plus: 1, minus: 1, times: 1, x: 1, mod: 1,
    modulo: 1, over: 1, and: 1, divided: 1, multiplied: 1, by: 1, squared: 1, cubed: 1, percent: 1, pct: 1,
    less: 1, what: 1, is: 1, the: 1, a: 1, an: 1, power: 1, raised: 1, root: 1, square: 1, cube: 1, sq: 1,
    cubic: 1, cu: 1, half: 1, twice: 1, double: 1, triple: 1, treble: 1, thrice: 1, quadruple: 1, nearest: 1,
    cent: 1, negative: 1, how: 1, much: 1, many: 1, are: 1, does: 1, calculate: 1, convert: 1, compute: 1
  });

  // ---- values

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

  // ---- the parser

  function Parser(text, env) {
    this.text = text;
    this.toks = Calc.tokenize(text);
    this.i = 0;
    this.n = this.toks.length;
    this.env = env;
  }

  var P = Parser.prototype;

  P.peek = function (k) { return this.toks[this.i + (k || 0)]; };
  P.word = function (k) {
    var t = this.toks[this.i + (k || 0)];
    return t && t.t === "w" ? t.lo : null;
  };
  P.isOp = function (v, k) {
    var t = this.toks[this.i + (k || 0)];
    return !!t && t.t === "o" && t.v === v;
  };
  P.need = function () { if (this.i >= this.n) fail("end"); };

  // The whole question; everything must be read.
  P.question = function () {
    if (this.n === 0) fail("syntax");
    var x = this.conversion();
    if (this.i < this.n) this.leftover();
    return x;
  };

  P.leftover = function () {
    var t = this.toks[this.i];
    if (t.t === "w" && !this.known(t)) this.failAt("word", t.s);
    fail("syntax", "", this.i);
  };

  // A failure that remembers where it happened, so that the reply can tell
  // prose from a calculation.
  P.failAt = function (kind, message) {
    var f = new Calc.Fail(kind, message, this.i);
    f.toks = this.toks;
    throw f;
  };

  // ---- conversions: "20 kg in lb", "$30 to eur", "0.25 as %", "255 in hex"
  P.conversion = function () {
    var x = this.sum();
    while (this.i < this.n) {
      var w = this.word();
      if (!w || !CONVERT[w]) break;
      if (x.head) fail("syntax");
      this.i++;
      this.need();
      var target = this.target(w);
      x = this.convert(x, target, w);
    }
    return x;
  };

  P.target = function (keyword) {
    var t = this.peek();
    if (t.t === "w" && (t.lo === "a" || t.lo === "an")) { this.i++; this.need(); t = this.peek(); }
    if (t.t === "o" && t.v === "%") { this.i++; return { pct: true }; }
    if (t.t === "w") {
      switch (t.lo) {
        case "percent": case "percentage": case "pct": this.i++; return { pct: true };
        case "per":
          if (this.word(1) === "cent") { this.i += 2; return { pct: true }; }
          break;
        case "hex": case "hexadecimal": this.i++; return { base: 16 };
        case "binary": case "bin": this.i++; return { base: 2 };
        case "octal": case "oct": this.i++; return { base: 8 };
        case "decimal": case "dec": this.i++; return { base: 10 };
      }
    }
    var u = this.unit(true);
    if (!u) {
      if (t.t === "w" && !this.known(t)) {
        // A single unknown word is a unit that doesn't exist; more words
        // are prose ("5 km to the beach"), and so is a word after "to" or
        // with a capital, more likely a verb or a place ("3 days to go",
        // "5 km in Paris").
        var rest = this.n - this.i;
        if (rest === 1 && (keyword === "in" || keyword === "as") && t.s[0] === t.lo[0]) fail("unit", "Unknown unit “" + t.s + "”");
      }
      fail("syntax");
    }
    return { u: u };
  };

  P.convert = function (x, target, keyword) {
    if (target.pct) {
      if (x.pct) return x;
      if (x.u) oops("Can't show " + symbolOf(x.u, 2) + " as a percentage");
      return { v: x.v, u: null, pct: true, s: x.s };
    }
    if (target.base === 10 && x.pct) return val(x.v, null, x.s);
    if (target.base) {
      if (x.pct || x.u) oops("Only plain numbers have a " + baseName(target.base) + " form");
      return { v: x.v, u: null, pct: false, s: x.s, head: inBase(x.v, target.base) };
    }
    var to = target.u;
    if (x.pct) oops("Can't convert a percentage to " + symbolOf(to, 2));
    var alt = x.u ? otherReading(to, x.u) : null;
    if (alt) to = alt;
    alt = x.u ? otherReading(x.u, to) : null;
    if (alt) x = val(x.v, alt, x.s.replace(/ (?:oz|pt)$/, " " + symbolOf(alt, x.v)));
    if (x.u && isMoney(x.u) && to.money) to = currencyUnit(to.money);
    if (x.u && x.u.money && isMoney(to)) x = sterling(x);
    if (!x.u) {
      // "5K in K" could be 5,000 or 5 kelvin: a number with a multiplier
      // letter takes no unit.
      if (x.glued) fail("syntax");
      // "10 in cm": a bare number before "in" and a length is in inches.
      if (x.lit && keyword === "in" && units.sameDims(units.dims(to), units.dims(units.inch))) {
        x = val(x.v, units.inch, x.s + " in");
      } else {
        return val(x.v, to, x.s);
      }
    }
    var v = units.convert(x.v, x.u, to);
    if (v === null) oops("Can't convert " + symbolOf(x.u, 2) + " to " + symbolOf(to, 2));
    this.rated(x.u, to);
    if (isNaN(v)) oops("No rate for " + missingRate(x.u, to));
    var out = val(v, to, x.s);
    if (isMoney(x.u) && isMoney(to) && x.u[0].u.cur !== to[0].u.cur) {
      // "€100 in usd in gbp" shows what one euro is in pounds.
      var prev = this.env.exchange;
      var from = prev && prev[1] === x.u[0].u.cur ? prev[0] : x.u[0].u.cur;
      this.env.exchange = from !== to[0].u.cur ? [from, to[0].u.cur] : null;
    }
    return out;
  };

  // Units with a second reading that the other side of a conversion picks:
  // ounces beside a volume are fluid ounces ("250 ml in oz", "8 oz in ml"),
  // and "pt" beside a volume is a pint, not a point ("1 qt in pt").
  var OTHER_READING = [["oz", "floz"], ["pt", "pint"]];

  function otherReading(u, beside) {
    if (u.length !== 1 || u[0].p !== 1) return null;
    for (var i = 0; i < OTHER_READING.length; i++) {
      if (u[0].u !== units.bases[OTHER_READING[i][0]].unit[0].u) continue;
      var alt = units.bases[OTHER_READING[i][1]].unit;
      var dims = units.dims(beside);
      return units.sameDims(units.dims(alt), dims) && !units.sameDims(units.dims(u), dims) ? alt : null;
    }
    return null;
  }

  // Notes the currencies a calculation converted between.
  P.rated = function (a, b) {
    var list = [];
    currencies(a, list);
    currencies(b, list);
    if (list.length < 2) return;
    for (var i = 0; i < list.length; i++) if (list[i] !== list[0]) { Array.prototype.push.apply(this.env.codes, list); return; }
  };

  function missingRate(a, b) {
    var list = [];
    currencies(a, list);
    currencies(b, list);
    for (var i = 0; i < list.length; i++) if (!money.rate(list[i])) return list[i];
    return "that currency";
  }

  function baseName(base) {
    return base === 16 ? "hex" : base === 2 ? "binary" : base === 8 ? "octal" : "decimal";
  }

  function inBase(v, base) {
    if (base === 10) return format(v);
    v = clean(v);
    if (!Number.isInteger(v)) oops("Only whole numbers have a " + baseName(base) + " form");
    if (Math.abs(v) > Number.MAX_SAFE_INTEGER) oops("That number is too large for " + baseName(base));
    var prefix = base === 16 ? "0x" : base === 2 ? "0b" : "0o";
    return (v < 0 ? "-" : "") + prefix + Math.abs(v).toString(base);
  }

  // ---- sums: + - plus minus less
  P.sum = function () {
    var x = this.product();
    while (this.i < this.n) {
      var t = this.toks[this.i];
      var op = null;
      if (t.t === "o" && (t.v === "+" || t.v === "-")) op = t.v;
      else if (t.t === "w" && t.lo === "plus") op = "+";
      else if (t.t === "w" && (t.lo === "minus" || t.lo === "less")) op = "-";
      else if (t.t === "w" && this.word(1) === "by" && CHANGE_WORDS[t.lo]) { op = CHANGE_WORDS[t.lo]; this.i++; }
      if (!op) break;
      this.i++;
      this.need();
      var y = this.product();
      x = this.add(x, y, op);
    }
    return x;
  };

  P.add = function (a, b, op) {
    if (a.head || b.head) fail("syntax");
    var word = op === "+" ? " + " : " - ";
    if (a.u && b.u && isMoney(a.u) && b.u.money) b = sterling(b);
    if (a.u && b.u && isMoney(b.u) && a.u.money) a = sterling(a);
    var s = a.s + word + b.s;
    if (b.pct && !a.pct) {
      var f = op === "+" ? 1 + b.v : 1 - b.v;
      return val(a.v * f, a.u, s);
    }
    if (a.pct && b.pct) return { v: cancelled(op, a.v, b.v), u: null, pct: true, s: s };
    if (a.pct) oops("Put the percentage last: " + b.s + word + headOf(a));
    if (!a.u || !b.u) return val(cancelled(op, a.v, b.v), a.u || b.u, s);
    var bv = units.convert(b.v, b.u, a.u);
    // A temperature added or taken away is a difference: "20 °C + 10 °F"
    // is 10 Fahrenheit degrees more, not a reading of 10 °F.
    if (units.isTemperature(a.u) && units.isTemperature(b.u)) bv = b.v * b.u[0].u.f / a.u[0].u.f;
    if (bv === null || !units.sameDims(units.dims(a.u), units.dims(b.u))) {
      if (op === "+") oops("Can't add " + symbolOf(a.u, 2) + " and " + symbolOf(b.u, 2));
      oops("Can't subtract " + symbolOf(b.u, 2) + " from " + symbolOf(a.u, 2));
    }
    this.rated(a.u, b.u);
    if (isNaN(bv)) oops("No rate for " + missingRate(a.u, b.u));
    return val(cancelled(op, a.v, bv), a.u, s);
  };

  // a + b or a - b, where a result within rounding error of zero is zero:
  // 0.1 + 0.2 - 0.3 is 0, not 0.00000000000000005551.
  function cancelled(op, a, b) {
    var v = op === "+" ? a + b : a - b;
    return Math.abs(v) <= 8 * Number.EPSILON * Math.max(Math.abs(a), Math.abs(b)) ? 0 : v;
  }

  // ---- products: * / x times over per mod, and "15% of", "10% off", "5% on"
  P.product = function () {
    var x = this.unary();
    while (this.i < this.n) {
      var t = this.toks[this.i];
      var op = null;
      var step = 1;
      if (t.t === "o") {
        if (t.v === "*" || t.v === "/") op = t.v;
        else if (t.v === "(") { op = "*"; step = 0; }
      } else if (t.t === "w") {
        var w = t.lo;
        if (w === "times" || w === "x") op = "*";
        else if (w === "multiplied" && this.word(1) === "by") { op = "*"; step = 2; }
        else if (w === "divided" && this.word(1) === "by") { op = "/"; step = 2; }
        // "25 out of 200 as %"
        else if (w === "out" && this.word(1) === "of") { op = "/"; step = 2; }
        else if (w === "over" || w === "per") op = "/";
        else if (w === "mod" || w === "modulo") op = "mod";
        else if (x.pct && (w === "of" || w === "off" || w === "on")) {
          op = w;
          // "10% off of 80"
          if (w === "off" && this.word(1) === "of") step = 2;
        }
        // "1/2 of 30", "0.5 of 30": a fraction of something.
        else if (w === "of" && !x.u && !x.head && (!x.lit || Math.abs(x.v) < 1)) op = "*";
        else if (x.pct && this.nounOn()) op = "share";
        else if (this.startsOperand(t, x)) { op = "*"; step = 0; }
      }
      if (!op) break;
      if (op === "share") {
        this.i += this.shareLength;
        this.need();
        x = this.share(x, this.unary());
        continue;
      }
      this.i += step;
      this.need();
      var perUnit = op === "/" && (t.lo === "per" || t.v === "/");
      var y = perUnit ? this.unitOperand() || this.unary() : this.unary();
      x = this.multiply(x, y, op);
    }
    return x;
  };

  // A word right after an operand that multiplies: "2 pi", "3 sqrt(4)",
  // and a name after a plain number ("2 rent").
  P.startsOperand = function (t, x) {
    var w = t.lo;
    if (w in CONSTANTS || (w in FUNCTIONS && w !== "min") || ANS[w]) return true;
    return !x.u && !x.pct && this.isName(w);
  };

  // "31% tip on": one or two words between the percentage and "on".
  P.nounOn = function () {
    for (var k = 0; k < 2; k++) {
      var w = this.word(k);
      if (!w || KEYWORDS[w] || units.lookup(w) || money.codeOf(w)) return false;
      if (this.word(k + 1) === "on") { this.shareLength = k + 2; this.shareNoun = this.toks[this.i + k].s; return true; }
    }
    return false;
  };

  P.share = function (p, base) {
    if (base.pct) fail("syntax");
    var part = base.v * p.v;
    var noun = this.shareNoun.toLowerCase();
    var out = val(part, base.u, headOf(p) + " of " + base.s);
    var total = /^(discount|discounts|off|reduction|markdown|rebate|saving|savings)$/.test(noun)
      ? { word: "leaving", v: base.v - part } : { word: "total", v: base.v + part };
    this.env.extra = noun + " " + headOf(val(part, base.u)) + ", " + total.word + " " + headOf(val(total.v, base.u));
    return out;
  };

  // After "/" or "per" a unit may stand alone: "$5 / kg", "80 km per h".
  P.unitOperand = function () {
    var t = this.peek();
    if (!t || t.t !== "w" || this.isName(t.lo) || t.lo in CONSTANTS || t.lo in FUNCTIONS && this.isOp("(", 1)) return null;
    var u = this.unit(false);
    return u ? val(1, u, symbolOf(u, 1)) : null;
  };

  P.multiply = function (a, b, op) {
    if (a.head || b.head) fail("syntax");
    var sym = op === "*" ? " × " : op === "/" ? " / " : op === "mod" ? " mod " : " " + op + " ";
    var s = a.s + sym + b.s;
    if (op === "of" && b.pct) return { v: a.v * b.v, u: null, pct: true, s: s };
    if (op === "of" || op === "off" || op === "on") {
      if (b.pct) fail("syntax");
      var f = op === "of" ? a.v : op === "off" ? 1 - a.v : 1 + a.v;
      return val(b.v * f, b.u, s);
    }
    if (op === "mod") {
      if (a.pct || b.pct) fail("syntax");
      var bv = b.v;
      if (a.u && b.u) {
        bv = units.convert(b.v, b.u, a.u);
        if (bv === null) oops("Can't divide " + symbolOf(a.u, 2) + " by " + symbolOf(b.u, 2));
      } else if (b.u) {
        oops("Can't divide a number by " + symbolOf(b.u, 2) + " for a remainder");
      }
      if (bv === 0) oops("Can't divide by zero");
      var r = a.v % bv;
      if (r !== 0 && (r < 0) !== (bv < 0)) r += bv;
      // A whole number of times within rounding error leaves nothing:
      // 0.3 mod 0.1 is 0, not 0.1 less a hair.
      var times = a.v / bv;
      if (!(Number.isInteger(a.v) && Number.isInteger(bv)) && Math.abs(times - Math.round(times)) <= 8 * Number.EPSILON * Math.max(1, Math.abs(times))) r = 0;
      return val(r, a.u, s);
    }
    if (op === "/" && b.v === 0) oops("Can't divide by zero");
    if (a.pct || b.pct) {
      if (a.pct && b.pct) return op === "*" ? { v: a.v * b.v, u: null, pct: true, s: s } : val(a.v / b.v, null, s);
      if (b.pct) return val(op === "*" ? a.v * b.v : a.v / b.v, a.u, s);
      if (!b.u) return { v: op === "*" ? a.v * b.v : a.v / b.v, u: null, pct: true, s: s };
      return val(op === "*" ? a.v * b.v : a.v / b.v, op === "*" ? b.u : units.raised(b.u, -1), s);
    }
    var v = op === "*" ? a.v * b.v : a.v / b.v;
    if (!a.u && !b.u) return val(v, null, s);
    var c = units.combine(v, a.u, b.u, op === "*" ? 1 : -1);
    this.rated(a.u, b.u);
    if (isNaN(c.v)) oops("No rate for " + missingRate(a.u, b.u));
    return val(c.v, c.u, s);
  };

  // ---- signs and number words in front: -x, half of x, a third of x
  P.unary = function () {
    this.need();
    var t = this.toks[this.i];
    if (t.t === "o" && (t.v === "-" || t.v === "+")) {
      // Runs of signs are counted, not recursed into: "- - -5".
      var minus = false;
      while (this.i < this.n && (this.isOp("-") || this.isOp("+"))) {
        if (this.isOp("-")) minus = !minus;
        this.i++;
      }
      var y = this.unary();
      return minus ? negate(y) : y;
    }
    if (t.t === "w") {
      var w = t.lo;
      if (w === "minus" || w === "negative") { this.i++; return negate(this.unary()); }
      if (w === "the" && (this.word(1) === "square" || this.word(1) === "cube") && this.word(2) === "root") { this.i++; w = this.word(); }
      if ((w === "square" || w === "cube") && this.word(1) === "root") {
        this.i += this.word(2) === "of" ? 3 : 2;
        return this.applyFunction(w === "square" ? "sqrt" : "cbrt", [this.unary()]);
      }
      if ((w === "square" || w === "cube") && this.word(1) === "of") {
        this.i += 2;
        var base = this.unary();
        return this.raise(base, val(w === "square" ? 2 : 3, null, ""), w === "square" ? "²" : "³");
      }
      if (w === "half" && this.word(1) !== "of" && this.word(1) !== "a" && this.word(1) !== "an") {
        // "half 30" reads like "half of 30".
        this.i++;
        return scaled(this.unary(), 0.5, "half of ");
      }
      if (w in TIMES_WORDS) {
        this.i += this.word(1) === "of" ? 2 : 1;
        return scaled(this.unary(), TIMES_WORDS[w], w + " ");
      }
      var count = COUNTS[w];
      var den = count !== undefined ? FRACTIONS[this.word(1)] : undefined;
      var start = 1;
      if (w === "half") { count = 1; den = 2; start = 0; }
      // "third of 90", "quarter of 100"
      else if (w in FRACTIONS && this.word(1) === "of") { count = 1; den = FRACTIONS[w]; start = 0; }
      if (den !== undefined) {
        var fw = this.word(start);
        this.i += start + 1;
        if (this.word() === "of") this.i++;
        this.need();
        var label = (start ? w + " " : "") + fw + " of ";
        return scaled(this.unary(), count / den, label);
      }
    }
    // "3 quarters of an hour", "2 thirds of 90"
    var c = this.peek();
    if (c && c.t === "n" && Number.isInteger(c.v) && this.word(1) in FRACTIONS && this.word(2) === "of") {
      var part = this.word(1);
      this.i += 3;
      this.need();
      return scaled(this.unary(), c.v / FRACTIONS[part], c.s + " " + part + " of ");
    }
    return this.power();
  };

  function negate(x) {
    if (x.head) fail("syntax");
    return { v: -x.v, u: x.u, pct: x.pct, s: "-" + x.s };
  }

  function scaled(x, f, label) {
    if (x.head) fail("syntax");
    return { v: x.v * f, u: x.u, pct: x.pct, s: label + x.s };
  }

  // ---- powers: ^ ** "to the power of"
  P.power = function () {
    var x = this.postfix();
    var t = this.peek();
    if (!t) return x;
    var step = 0;
    if (t.t === "o" && t.v === "^") step = 1;
    else if (t.t === "w" && t.lo === "to" && this.word(1) === "the" && this.word(2) === "power") step = this.word(3) === "of" ? 4 : 3;
    else if (t.t === "w" && t.lo === "raised" && this.word(1) === "to") {
      step = 2;
      if (this.word(2) === "the" && this.word(3) === "power") step = this.word(4) === "of" ? 5 : 4;
    }
    if (!step) return x;
    this.i += step;
    this.need();
    // "2^2^2…" nests to the right; a long tower is refused, not recursed.
    this.env.depth = (this.env.depth || 0) + 1;
    if (this.env.depth > 200) oops("Too many powers inside each other");
    var e = this.unary();
    this.env.depth--;
    return this.raise(x, e, " ^ ");
  };

  P.raise = function (x, e, sym) {
    if (x.head || e.head) fail("syntax");
    if (e.u || e.pct) oops("A power must be a plain number");
    // 0^-1 is 1 / 0.
    if (x.v === 0 && e.v < 0) oops("Can't divide by zero");
    var v = Math.pow(x.v, e.v);
    if (isNaN(v)) oops("No real answer for that power");
    var u = null;
    if (x.u) {
      if (!Number.isInteger(e.v)) {
        u = units.rooted(x.u, Math.round(1 / e.v));
        if (!u || Math.abs(1 / Math.round(1 / e.v) - e.v) > 1e-12) oops("Can't raise " + symbolOf(x.u, 2) + " to that power");
      } else {
        u = units.raised(x.u, e.v);
      }
      if (units.isTemperature(x.u) && e.v !== 1) oops("Can't raise a temperature to a power");
    }
    return val(v, u && u.length ? u : null, x.s + sym + e.s);
  };

  // ---- after a value: 5! 3² 15% "squared" "percent"
  P.postfix = function () {
    var x = this.primary();
    while (this.i < this.n) {
      var t = this.toks[this.i];
      if (t.t === "o") {
        if (t.v === "!") { this.i++; x = factorial(x); continue; }
        if (t.v === "²" || t.v === "³") { this.i++; x = this.raise(x, val(t.v === "²" ? 2 : 3, null, ""), t.v); continue; }
        if (t.v === "%") { this.i++; x = percent(x); this.percentLabel(); continue; }
        break;
      }
      if (t.t === "w") {
        if (t.lo === "percent" || t.lo === "pct" || (t.lo === "per" && this.word(1) === "cent")) {
          this.i += t.lo === "per" ? 2 : 1;
          x = percent(x);
          this.percentLabel();
          continue;
        }
        if (t.lo === "factorial" && !this.isOp("(", 1) && this.word(1) !== "of") {
          this.i++;
          x = factorial(x);
          continue;
        }
        if (t.lo === "squared" || t.lo === "cubed") {
          this.i++;
          var e = t.lo === "squared" ? 2 : 3;
          x = this.raise(x, val(e, null, String(e)), " ^ ");
          continue;
        }
      }
      break;
    }
    return x;
  };

  // A word naming what a percentage is for, where nothing else follows
  // it: "$50 + 10% tax", "$80 - 20% discount".
  P.percentLabel = function () {
    var t = this.peek();
    if (!t || t.t !== "w" || this.known(t) || KEYWORDS[t.lo] || this.isName(t.lo)) return;
    var next = this.peek(1);
    if (!next || (next.t === "o" && next.v !== "(")) this.i++;
  };

  function percent(x) {
    if (x.pct || x.u || x.head) fail("syntax");
    var text = format(x.v);
    return { v: x.v / 100, u: null, pct: true, s: (x.lit ? text : x.s) + "%" };
  }

  function factorial(x) {
    if (x.u || x.pct || x.head) oops("Only plain numbers have a factorial");
    var n = clean(x.v);
    if (!Number.isInteger(n) || n < 0 || n > 170) oops("Factorial needs a whole number from 0 to 170");
    var r = 1;
    for (var k = 2; k <= n; k++) r *= k;
    return val(r, null, x.s + "!");
  }

  // ---- single values
  P.primary = function () {
    this.need();
    var t = this.toks[this.i];
    switch (t.t) {
      case "n":
        return this.number();
      case "c":
        return this.signedAmount();
      case "o":
        if (t.v === "(") {
          this.i++;
          var depth = this.env.depth = (this.env.depth || 0) + 1;
          if (depth > 200) oops("Too many brackets inside each other");
          var x = this.conversion();
          this.env.depth--;
          this.need();
          if (!this.isOp(")")) fail("syntax", "", this.i);
          this.i++;
          var inner = { v: x.v, u: x.u, pct: x.pct, s: "(" + x.s + ")", head: x.head };
          if (!inner.u && !inner.pct && !inner.head) return this.unitsAfter(inner);
          return inner;
        }
        fail("syntax", "", this.i);
        break;
      case "w":
        return this.wordValue(t);
    }
    fail("syntax", "", this.i);
  };

  P.wordValue = function (t) {
    var w = t.lo;
    if (this.isName(w)) {
      this.i++;
      return this.env.nameValue(w);
    }
    if (ANS[w]) {
      if (Calc.state.ans === null) this.failAt("noans", "");
      this.i++;
      return this.env.ansValue();
    }
    if (w in FUNCTIONS && !(w === "min" && !this.isOp("(", 1))) return this.call(w);
    if (w in CONSTANTS) {
      this.i++;
      var c = val(CONSTANTS[w], null, t.s);
      // "pi rad"; but "pi in" waits for a unit rather than meaning inches.
      return this.word() === "in" ? c : this.unitsAfter(c);
    }
    if ((w === "a" || w === "an") && this.word(1)) {
      // "a dozen", "an inch", "a mile"
      var save = this.i;
      this.i++;
      if (this.word() in MULTIPLIERS) {
        var dozen = val(1, null, t.s);
        dozen.lit = true;
        return this.amount(dozen, false);
      }
      var one = this.unit(false);
      if (one) return val(1, one, "1 " + symbolOf(one, 1));
      this.i = save;
    }
    if (w in NUMBER_WORDS) {
      var n = NUMBER_WORDS[w];
      var said = t.s;
      this.i++;
      // "twenty-five" and "twenty five" are one number, not 20 - 5.
      if (n >= 20 && n <= 90 && n % 10 === 0) {
        var ones = this.peek(), glued = this.peek(1);
        if (ones && ones.t === "w" && ones.lo in ONES) {
          n += ONES[ones.lo];
          said += " " + ones.s;
          this.i++;
        } else if (ones && ones.t === "o" && ones.v === "-" && !ones.sp && glued && glued.t === "w" && !glued.sp && glued.lo in ONES) {
          n += ONES[glued.lo];
          said += "-" + glued.s;
          this.i += 2;
        }
      }
      var x = val(n, null, said);
      x.lit = true;
      return this.amount(x, false);
    }
    // A currency named before its number: "EUR 500", "Rs 200".
    var code = money.codeBefore(t.s);
    if (code && this.peek(1) && (this.peek(1).t === "n" || this.isOp("-", 1) && this.peek(2) && this.peek(2).t === "n")) {
      this.i++;
      return this.moneyAmount(code, t.s + " ");
    }
    if (this.known(t)) fail("syntax", "", this.i);
    this.failAt("word", t.s);
  };

  P.isName = function (w) {
    var names = this.env.names;
    return !!names && Calc.hasOwn(names, w) && typeof names[w] === "string" && !Calc.isWordRead(w);
  };

  // A word the script reads (so not an unknown name).
  P.known = function (t) {
    return Calc.isWordRead(t.lo) || !!units.lookup(t.s) || !!money.codeOf(t.s);
  };

  // ---- numbers and amounts

  P.number = function () {
    var t = this.toks[this.i++];
    var g = this.peek();
    // "1st", "21st", "3rd" are ordinals, not 1 stone; "14st" is a weight.
    if (g && g.t === "w" && !g.sp && g.lo === ordinalSuffix(t.v)) fail("syntax");
    // "1/3e400" is no 0: the number itself is past what can be counted.
    if (!isFinite(t.v)) oops("That number is too large");
    var d = this.peek(1);
    var w = this.peek(2);
    // "3/4 cup", "1/2 h": a fraction written tight before a unit is one
    // number of that unit, not a number divided by the unit.
    if (g && g.t === "o" && g.v === "/" && !g.sp && d && d.t === "n" && !d.sp && d.v !== 0 &&
        w && w.t === "w" && !KEYWORDS[w.lo] && units.lookup(w.s)) {
      this.i += 2;
      var f = val(t.v / d.v, null, t.s + "/" + d.s);
      f.lit = true;
      f = this.unitsAfter(f);
      f.leaf = true;
      return f;
    }
    var x = val(t.v, null, inBaseNotation(t.s) ? t.s : format(t.v));
    x.lit = true;
    x = this.amount(x, true);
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
    var letter = written.charCodeAt(1) | 32;   // lower case
    return written.charCodeAt(0) === 48 && (letter === 120 || letter === 98 || letter === 111);
  }

  // Multipliers, then units: "5k", "3 million", "1.2 billion", "20 kg".
  P.amount = function (x, glued) {
    var t = this.peek();
    if (glued && t && t.t === "w" && !t.sp && t.s === "m" && (this.moneyFollows(1) || this.countsInThousands())) {
      x.v *= 1e6;
      x.s += t.s;
      x.glued = true;
      this.i++;
    } else if (glued && t && t.t === "w" && !t.sp && t.s in GLUED) {
      if (!(t.s === "B" && this.dataQuestion())) {
        x.v *= GLUED[t.s];
        x.s += t.s;
        x.glued = true;
        this.i++;
      }
    }
    for (;;) {
      t = this.peek();
      if (!t || t.t !== "w") break;
      var m = MULTIPLIERS[t.lo];
      if (t.s === "M") m = 1e6;
      // A spaced capital K is a kelvin.
      if (m === undefined || t.s === "K") break;
      x.v *= m;
      x.s += " " + t.s;
      // "300 k in c" is not 300,000 degrees: letters take no unit.
      if (t.s.length <= 2) x.glued = true;
      this.i++;
    }
    return this.unitsAfter(x);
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
    if (named && money.writtenWith(shown, code, named)) {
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
      if (t.t !== "w" || this.known(t) || KEYWORDS[t.lo] || t.lo in FUNCTIONS || t.lo in CONSTANTS) break;
      this.i++;
    }
    return x;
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
    var written = t.s;
    if (t.t !== "w") return x;
    var u = null;
    if (t.lo === "in") {
      if (!this.inchFollows()) return x;
      this.i++;
      u = units.inch;
    } else {
      if (KEYWORDS[t.lo] && t.lo !== "sq" && t.lo !== "square" && t.lo !== "cubic" && t.lo !== "cu") return x;
      if (this.isName(t.lo) && !units.lookup(t.s)) return x;
      u = this.unit(false);
      if (!u) return x;
    }
    x = val(x.v, u, x.s + " " + symbolOf(u, x.v));
    x.lit = false;
    // Words after a code in capitals are a label ("1,200 USD rent"); after
    // a lowercase name they are more likely prose.
    if (isMoney(u)) return written === written.toUpperCase() ? this.labels(x) : x;
    return this.moreParts(x);
  };

  // "5 ft 11 in", "1 h 30 min", "2 hours and 30 minutes", "3 lb 4 oz".
  P.moreParts = function (x) {
    for (;;) {
      var k = 0;
      if (this.word() === "and") k = 1;
      var t = this.peek(k);
      if (!t || t.t !== "n") return x;
      var save = this.i;
      this.i += k;
      var y = this.number();
      // "6 ft 2 in cm", "5 ft 11": the part after feet is in inches.
      if (!y.u && x.u === units.bases.ft.unit) {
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

  // A unit at the current token: "kg", "km/h", "sq ft", "m²", "cubic feet",
  // "miles per hour", "swiss francs", "$" (as a target). With `target` set
  // the reading is a conversion target and takes signs too.
  P.unit = function (target) {
    var start = this.i;
    var u = this.unitPower(target);
    if (!u) { this.i = start; return null; }
    for (;;) {
      var save = this.i;
      var per = this.isOp("/") || this.word() === "per";
      if (!per) break;
      this.i++;
      var d = this.unitPower(target);
      if (!d) { this.i = save; break; }
      // "eur/usd", "km/m": a ratio of one kind is a number, not a unit, so
      // the division is left to the arithmetic.
      var ratio = units.combine(1, u, d, -1).u;
      if (!ratio) { this.i = save; break; }
      u = ratio;
    }
    return u;
  };

  // One unit with its power: "m²", "sq m", "square feet", "cubic metres",
  // "m^2", "meters squared".
  P.unitPower = function (target) {
    var t = this.peek();
    if (!t) return null;
    var p = 1;
    var w = t.t === "w" ? t.lo : null;
    if (w === "sq" || w === "square") p = 2;
    else if (w === "cubic" || w === "cu") p = 3;
    if (p > 1) this.i++;
    var u = this.unitWord(target);
    if (!u) return null;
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

  // The longest unit or currency name at the current token.
  P.unitWord = function (target) {
    var t = this.peek();
    if (!t) return null;
    if (t.t === "c") {
      if (!target) return null;
      this.i++;
      return currencyUnit(t.v);
    }
    if (t.t !== "w") return null;
    var longest = Math.min(Math.max(units.phraseLength(t.lo), money.phraseLength(t.lo)), this.n - this.i);
    if (longest > 1) {
      // The phrases that start here, longest first: "swiss francs", "fl oz".
      var phrases = [];
      var phrase = t.lo;
      for (var k = 1; k < longest && this.toks[this.i + k].t === "w"; k++) {
        phrase += " " + this.toks[this.i + k].lo;
        phrases.push(phrase);
      }
      for (var len = phrases.length; len > 0; len--) {
        var u = units.lookup(phrases[len - 1]);
        if (u) { this.i += len + 1; return u; }
        var c = money.codeOf(phrases[len - 1]);
        if (c) { this.i += len + 1; return currencyUnit(c); }
      }
    }
    var one = units.lookup(t.s);
    // As a target a single letter is read in either case: "in f", "to c".
    if (!one && target && t.s.length === 1) one = units.lookup(t.s.toUpperCase());
    if (one) { this.i++; return one; }
    var code = money.codeOf(t.s);
    if (code) { this.i++; return currencyUnit(code); }
    return null;
  };

  // ---- functions

  P.call = function (name) {
    this.i++;
    var args = [];
    if (this.isOp("(")) {
      this.i++;
      this.need();
      if (!this.isOp(")")) {
        for (;;) {
          args.push(this.conversion());
          this.need();
          if (this.isOp(",")) { this.i++; this.need(); continue; }
          break;
        }
      }
      this.need();
      if (!this.isOp(")")) fail("syntax", "", this.i);
      this.i++;
    } else {
      this.need();
      if (this.word() === "of") { this.i++; this.need(); }
      args.push(this.unary());
    }
    if (name === "round" && args.length === 1 && this.word() === "to") {
      var save = this.i;
      this.i++;
      if (this.word() === "the") this.i++;
      if (this.word() === "nearest") {
        this.i++;
        this.need();
        var step = this.unary();
        return this.roundTo(args[0], step);
      }
      var d = this.peek();
      if (d && d.t === "n" && DECIMAL_WORDS[this.word(1)]) {
        this.i += 2;
        if (this.word() === "places") this.i++;
        return this.applyFunction("round", [args[0], val(d.v, null, String(d.v))]);
      }
      this.i = save;
    }
    return this.applyFunction(name, args);
  };

  P.roundTo = function (x, step) {
    if (step.pct || step.v <= 0) oops("Round to the nearest of a positive number");
    var sv = step.v;
    if (step.u && x.u) sv = units.convert(step.v, step.u, x.u);
    if (sv === null) oops("Can't round " + symbolOf(x.u, 2) + " to " + symbolOf(step.u, 2));
    return { v: roundHalf(x.v / sv, 1) * sv, u: x.u, pct: x.pct, s: "round(" + x.s + " to the nearest " + step.s + ")" };
  };

  // Halves round away from zero, as people round (-2.5 is -3), and a
  // number that reads as a half is one: 1.005 × 100 is 100.49999999999999
  // in binary, yet round(1.005, 2) is 1.01.
  function roundHalf(v, m) {
    var a = clean(Math.abs(v) * m);
    if (!(a < 4503599627370496)) return v;
    a = Math.floor(a + 0.5) / m;
    return v < 0 ? -a : a;
  }

  // v to 15 significant digits, without the binary error past them, so
  // that floor((0.1 + 0.7) × 10) is 8. From 2^52 on a double holds no
  // fraction to clean.
  function clean(v) {
    return Math.abs(v) < 4503599627370496 ? Number(v.toPrecision(15)) : v;
  }

  P.applyFunction = function (name, args) {
    var s = name + "(" + args.map(function (a) { return a.s; }).join(", ") + ")";
    for (var k = 0; k < args.length; k++) if (args[k].head) fail("syntax");
    if (!args.length) oops(name + " needs a number");
    var x = args[0];
    var v;
    switch (name) {
      case "min":
      case "max":
        var best = x;
        for (var i = 1; i < args.length; i++) {
          var y = args[i];
          var yv = y.v;
          if (!!y.pct !== !!x.pct) oops("Can't compare a percentage with a number");
          if (x.u && y.u) yv = units.convert(y.v, y.u, x.u);
          else if (x.u || y.u) yv = y.v;
          if (yv === null) oops("Can't compare " + symbolOf(x.u, 2) + " and " + symbolOf(y.u, 2));
          // Amounts in two currencies are compared at the rates.
          if (x.u && y.u) {
            this.rated(y.u, x.u);
            if (isNaN(yv)) oops("No rate for " + missingRate(y.u, x.u));
          }
          var bv = best === x ? x.v : (x.u && best.u ? units.convert(best.v, best.u, x.u) : best.v);
          if (name === "min" ? yv < bv : yv > bv) best = y;
        }
        return { v: best.v, u: best.u, pct: best.pct, s: s };
      case "round":
        var digits = args.length > 1 ? args[1].v : 0;
        if (!Number.isInteger(digits) || digits < 0 || digits > 15) oops("Round to between 0 and 15 decimals");
        var m = Math.pow(10, digits);
        v = roundHalf(x.pct ? x.v * 100 : x.v, m);
        return { v: x.pct ? v / 100 : v, u: x.u, pct: x.pct, s: s };
      case "floor": case "ceil": case "trunc": case "abs":
        if (args.length > 1) fail("syntax");
        v = Math[name](name === "abs" ? x.v : clean(x.pct ? x.v * 100 : x.v));
        return { v: x.pct && name !== "abs" ? v / 100 : (x.pct ? v / 100 : v), u: x.u, pct: x.pct, s: s };
      case "sqrt":
      case "cbrt":
        if (args.length > 1) fail("syntax");
        if (x.pct) fail("syntax");
        var root = name === "sqrt" ? 2 : 3;
        if (name === "sqrt" && x.v < 0) oops("Negative numbers have no real square root");
        v = name === "sqrt" ? Math.sqrt(x.v) : Math.cbrt(x.v);
        var u = null;
        if (x.u) {
          u = units.rooted(x.u, root);
          if (!u || units.isTemperature(x.u) || isMoney(x.u)) oops("Can't take the root of " + symbolOf(x.u, 2));
        }
        return val(v, u, s);
      case "sin": case "cos": case "tan":
        if (args.length > 1 || x.pct) fail("syntax");
        var angle = x.v;
        if (x.u) {
          var rad = units.convert(x.v, x.u, units.bases.rad.unit);
          if (rad === null) oops(name + " needs an angle or a plain number");
          angle = rad;
        }
        v = Math[name](angle);
        // sin(180°) is 0, not 1.2e-16.
        if (Math.abs(v) < 1e-15) v = 0;
        if (name === "tan" && Math.abs(v) > 1e15) oops("tan is undefined there");
        return val(v, null, s);
      case "asin": case "acos": case "atan":
        if (args.length > 1 || x.u || x.pct) fail("syntax");
        v = Math[name](x.v);
        if (isNaN(v)) oops(name + " needs a number from -1 to 1");
        return val(v, null, s);
      case "log": case "ln": case "log2": case "log10": case "exp":
        if (x.u || x.pct) oops(name + " needs a plain number");
        if (name === "exp") return val(Math.exp(x.v), null, s);
        if (x.v <= 0) oops(name + " needs a number above 0");
        if (name === "ln") v = Math.log(x.v);
        else if (name === "log2") v = Math.log2(x.v);
        else if (name === "log" && args.length > 1) {
          var b = args[1].v;
          if (args[1].u || b <= 0 || b === 1) oops("The base of a log must be a positive number other than 1");
          v = Math.log(x.v) / Math.log(b);
        } else v = Math.log10(x.v);
        return val(v, null, s);
      case "factorial":
        return factorial(x);
    }
    fail("syntax");
  };

  // ---- reading a text

  // Reads a whole text into a value with the given environment; throws a
  // Calc.Fail when it can't.
  Calc.readValue = function (text, env) {
    return new Parser(text, env).question();
  };

  Calc.headOf = headOf;
  Calc.isMoneyUnit = isMoney;
  Calc.currencyUnit = currencyUnit;
  Calc.keywords = KEYWORDS;
  Calc.functions = FUNCTIONS;
  Calc.constants = CONSTANTS;
  Calc.numberWords = NUMBER_WORDS;
  Calc.multipliers = MULTIPLIERS;
  Calc.Parser = Parser;
})(Calc);

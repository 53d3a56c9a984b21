// SPDX-License-Identifier: MIT
// Reads a question into a value (45-values.js): operators in symbols and
// in words, percentages, conversions, names and the last answer. The
// parser is extended by the files after this one: amounts (51), unit
// words (52) and functions (53).
//
// One pass over the tokens, computing as it goes. Each level of precedence
// loops over its operators, so a sum of thousands of terms is read without
// recursing once per term.
(function (Calc) {
  "use strict";

  var units = Calc.units;
  var money = Calc.money;
  var fail = Calc.fail;
  var oops = Calc.oops;
  var V = Calc.values;
  var val = V.val, isMoney = V.isMoney, sterling = V.sterling, zOf = V.zOf, exactly = V.exactly, withExact = V.withExact;
  var symbolOf = V.symbolOf, headOf = V.headOf, currencies = V.currencies, missingRate = V.missingRate;
  var format = Calc.format;

  var CONVERT = { "in": true, "to": true, "into": true, "as": true };
  var COUNTS = { a: 1, an: 1, one: 1, two: 2, three: 3, four: 4, five: 5, six: 6, seven: 7, eight: 8, nine: 9, ten: 10 };
  var FRACTIONS = Calc.table({
    half: 2, halves: 2, third: 3, thirds: 3, quarter: 4, quarters: 4, fourth: 4, fourths: 4, fifth: 5, fifths: 5,
    sixth: 6, sixths: 6, seventh: 7, sevenths: 7, eighth: 8, eighths: 8, ninth: 9, ninths: 9, tenth: 10, tenths: 10
  });
  var TIMES_WORDS = Calc.table({ twice: 2, double: 2, triple: 3, treble: 3, thrice: 3, quadruple: 4 });
  var CONSTANTS = Calc.table({ pi: Math.PI, "π": Math.PI, e: Math.E, tau: 2 * Math.PI, "τ": 2 * Math.PI });
  var ANS = Calc.table({ ans: true, answer: true, prev: true });
  // "50 increased by 10%", "80 reduced by 25%"
  var CHANGE_WORDS = { increased: "+", raised: "+", decreased: "-", reduced: "-", lowered: "-", discounted: "-" };
  // Words that end a unit or a label: they belong to the reading itself.
  var KEYWORDS = Calc.table({
    "in": 1, to: 1, into: 1, as: 1, of: 1, off: 1, on: 1, per: 1, plus: 1, minus: 1, times: 1, x: 1, mod: 1,
    modulo: 1, over: 1, and: 1, divided: 1, multiplied: 1, by: 1, squared: 1, cubed: 1, percent: 1, pct: 1,
    less: 1, what: 1, is: 1, the: 1, a: 1, an: 1, power: 1, raised: 1, root: 1, square: 1, cube: 1, sq: 1,
    cubic: 1, cu: 1, half: 1, twice: 1, double: 1, triple: 1, treble: 1, thrice: 1, quadruple: 1, nearest: 1,
    cent: 1, negative: 1, how: 1, much: 1, many: 1, are: 1, does: 1, calculate: 1, convert: 1, compute: 1
  });

  // ---- the parser

  function Parser(text, env) {
    this.text = text;
    this.toks = Calc.tokenize(text);
    this.i = 0;
    this.n = this.toks.length;
    this.env = env;
    // Reading a list: "and" parts its items.
    this.listing = false;
    // The words of the last word operator.
    this.opWords = 1;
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

  // Notes the currencies a calculation converted between.
  P.rated = function (a, b) {
    var list = [];
    currencies(a, list);
    currencies(b, list);
    if (list.length < 2) return;
    for (var i = 0; i < list.length; i++) if (list[i] !== list[0]) { Array.prototype.push.apply(this.env.codes, list); return; }
  };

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
    if (a.u || b.u || a.pct || b.pct) return this.addAmounts(a, b, op);
    return withExact(val(cancelled(op, a.v, b.v), null, a.s + (op === "+" ? " + " : " - ") + b.s), op, a, b);
  };

  // Units and percentages, kept out of the sums of plain numbers so that
  // the first of those compiles less.
  P.addAmounts = function (a, b, op) {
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
    if (!a.u || !b.u) return withExact(val(cancelled(op, a.v, b.v), a.u || b.u, s), op, a, b);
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
        op = this.wordOperator(t, x);
        step = this.opWords;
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

  // The operator that the word t after x stands for, its words in
  // this.opWords; null for none.
  P.wordOperator = function (t, x) {
    var w = t.lo;
    this.opWords = 1;
    if (w === "times" || w === "x") return "*";
    if ((w === "multiplied" || w === "divided") && this.word(1) === "by") { this.opWords = 2; return w === "divided" ? "/" : "*"; }
    // "25 out of 200 as %"
    if (w === "out" && this.word(1) === "of") { this.opWords = 2; return "/"; }
    if (w === "over" || w === "per") return "/";
    if (w === "mod" || w === "modulo") return "mod";
    if (x.pct && (w === "of" || w === "off" || w === "on")) {
      // "10% off of 80"
      if (w === "off" && this.word(1) === "of") this.opWords = 2;
      return w;
    }
    // "1/2 of 30", "0.5 of 30": a fraction of something.
    if (w === "of" && !x.u && !x.head && (!x.lit || Math.abs(x.v) < 1)) return "*";
    if (x.pct && this.nounOn()) return "share";
    if (this.startsOperand(t, x)) { this.opWords = 0; return "*"; }
    return null;
  };

  // A word right after an operand that multiplies: "2 pi", "3 sqrt(4)",
  // and a name after a plain number ("2 rent").
  P.startsOperand = function (t, x) {
    var w = t.lo;
    var f = Calc.functions[w];
    if (w in CONSTANTS || (f && !f.bracket) || ANS[w]) return true;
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
    if (!t || t.t !== "w" || this.isName(t.lo) || t.lo in CONSTANTS || t.lo in Calc.functions && this.isOp("(", 1)) return null;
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
      return withExact(val(r, a.u, s), "mod", a, b);
    }
    if (op === "/" && b.v === 0) oops("Can't divide by zero");
    if (a.pct || b.pct) {
      if (a.pct && b.pct) return op === "*" ? { v: a.v * b.v, u: null, pct: true, s: s } : val(a.v / b.v, null, s);
      if (b.pct) return val(op === "*" ? a.v * b.v : a.v / b.v, a.u, s);
      // A percentage times a number is a number ("15% × 300" is 45); a
      // share of it stays a percentage ("15% / 3" is 5%).
      if (!b.u) return op === "*" ? val(a.v * b.v, null, s) : { v: a.v / b.v, u: null, pct: true, s: s };
      return val(op === "*" ? a.v * b.v : a.v / b.v, op === "*" ? b.u : units.raised(b.u, -1), s);
    }
    var v = op === "*" ? a.v * b.v : a.v / b.v;
    if (!a.u && !b.u) return withExact(val(v, null, s), op, a, b);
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
      var x = this.wordUnary(t);
      if (x) return x;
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

  // A value that starts with a word: "minus 5", "square root of 9", "half
  // of 30", "twice 4", "a third of 90"; null when the word starts none.
  P.wordUnary = function (t) {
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
    return null;
  };

  function negate(x) {
    if (x.head) fail("syntax");
    var z = zOf(x);
    return { v: -x.v, u: x.u, pct: x.pct, s: "-" + x.s, z: z === undefined ? z : exactly("-", 0, z) };
  }

  function scaled(x, f, label) {
    if (x.head) fail("syntax");
    var z = Number.isInteger(f) ? zOf(x) : undefined;
    return { v: x.v * f, u: x.u, pct: x.pct, s: label + x.s, z: z === undefined ? z : exactly("*", z, f) };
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
    return withExact(val(v, u && u.length ? u : null, x.s + sym + e.s), "^", x, e);
  };

  // ---- after a value: 5! 3² 15% "squared" "percent"
  P.postfix = function () {
    var x = this.primary();
    while (this.i < this.n) {
      var t = this.toks[this.i];
      if (t.t === "o") {
        if (t.v === "!") { this.i++; x = this.factorial(x); continue; }
        if (t.v === "²" || t.v === "³") { this.i++; x = this.raise(x, val(t.v === "²" ? 2 : 3, null, ""), t.v); continue; }
        if (t.v === "%") { this.i++; x = percent(x); this.percentLabel(); continue; }
        break;
      }
      var y = t.t === "w" ? this.wordPostfix(x, t) : null;
      if (!y) break;
      x = y;
    }
    return x;
  };

  // x with the word t after it: "5 percent", "5 factorial", "3 squared";
  // null when t is none of these.
  P.wordPostfix = function (x, t) {
    if (t.lo === "percent" || t.lo === "pct" || (t.lo === "per" && this.word(1) === "cent")) {
      this.i += t.lo === "per" ? 2 : 1;
      x = percent(x);
      this.percentLabel();
      return x;
    }
    if (t.lo === "factorial" && !this.isOp("(", 1) && this.word(1) !== "of") {
      this.i++;
      return this.factorial(x);
    }
    if (t.lo === "squared" || t.lo === "cubed") {
      this.i++;
      var e = t.lo === "squared" ? 2 : 3;
      return this.raise(x, val(e, null, String(e)), " ^ ");
    }
    return null;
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
        if (t.v === "(") return this.bracket();
        fail("syntax", "", this.i);
        break;
      case "w":
        return this.wordValue(t);
    }
    fail("syntax", "", this.i);
  };

  // "(2 + 3)", "(20 kg)": the value in brackets.
  P.bracket = function () {
    this.i++;
    var depth = this.env.depth = (this.env.depth || 0) + 1;
    if (depth > 200) oops("Too many brackets inside each other");
    var x = this.conversion();
    this.env.depth--;
    this.need();
    if (!this.isOp(")")) fail("syntax", "", this.i);
    this.i++;
    var inner = { v: x.v, u: x.u, pct: x.pct, s: "(" + x.s + ")", head: x.head, z: x.z };
    if (!inner.u && !inner.pct && !inner.head) return this.unitsAfter(inner);
    return inner;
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
    if (this.callsFunction(w)) return this.call(w);
    if (w in CONSTANTS) {
      this.i++;
      var c = val(CONSTANTS[w], null, t.s);
      // "pi rad"; but "pi in" waits for a unit rather than meaning inches.
      return this.word() === "in" ? c : this.unitsAfter(c);
    }
    // "a dozen", "an inch", "forty two", "EUR 500"
    var x = this.wordAmount(t);
    if (x) return x;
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

  // Reads a whole text into a value with the given environment; throws a
  // Calc.Fail when it can't.
  Calc.readValue = function (text, env) {
    return new Parser(text, env).question();
  };

  Calc.keywords = KEYWORDS;
  Calc.constants = CONSTANTS;
  Calc.convertWords = CONVERT;
  Calc.Parser = Parser;
})(Calc);

// SPDX-License-Identifier: MIT
// Reads a question into a value (45-values.js): operators in symbols and
// in words, percentages, conversions, names and the last answer. The
// parser is extended by the files after this one: amounts (51), unit
// words (52), functions (53, 54) and the rarer operations and readings
// (55), the last two parts run on first need.
//
// One pass over the tokens, computing as it goes. Each level of precedence
// loops over its operators, so a sum of thousands of terms is read without
// recursing once per term.
(function (Calc) {
  "use strict";

  var fail = Calc.fail;
  var oops = Calc.oops;
  var V = Calc.values;
  var val = V.val, zOf = V.zOf, exactly = V.exactly, withExact = V.withExact, currencies = V.currencies;
  var format = Calc.format;

  var CONVERT = Calc.table({ "in": true, "to": true, "into": true, "as": true });
  var FRACTIONS = Calc.table({
    half: 2, halves: 2, third: 3, thirds: 3, quarter: 4, quarters: 4, fourth: 4, fourths: 4, fifth: 5, fifths: 5,
    sixth: 6, sixths: 6, seventh: 7, sevenths: 7, eighth: 8, eighths: 8, ninth: 9, ninths: 9, tenth: 10, tenths: 10
  });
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
    if (a.u || b.u || a.pct || b.pct || a.rad || b.rad) return this.addAmounts(a, b, op);
    return withExact(val(cancelled(op, a.v, b.v), null, a.s + (op === "+" ? " + " : " - ") + b.s), op, a, b);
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
      } else if (t.t === "w" && !CONVERT[t.lo]) {
        // A conversion word ends the product without asking what else the
        // word could be, which a first conversion would compile for nothing.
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
      // "$5 / kg", "80 km per h", "5 N * m": a unit may stand alone.
      var perUnit = op === "/" ? t.lo === "per" || t.v === "/" : x.u && t.v === "*";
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

  function negate(x) {
    if (x.head) fail("syntax");
    var z = zOf(x);
    return { v: -x.v, u: x.u, pct: x.pct, s: "-" + x.s, z: z === undefined ? z : exactly("-", 0, z), rad: x.rad };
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
      var y = t.t === "w" && !CONVERT[t.lo] ? this.wordPostfix(x, t) : null;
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

  P.isName = function (w) {
    var names = this.env.names;
    // The lookup first: most words are no name, and nothing a table
    // inherits is a string.
    return !!names && typeof names[w] === "string" && Calc.hasOwn(names, w) && !Calc.isWordRead(w);
  };

  // Reads a whole text into a value with the given environment; throws a
  // Calc.Fail when it can't.
  Calc.readValue = function (text, env) {
    return new Parser(text, env).question();
  };

  // Run by the first call of any of them: 55-parser-more.js.
  Calc.later("the rarer readings", function () { Calc.parserMoreParts(); },
    [P, ["leftover", "failAt", "addAmounts", "nounOn", "share", "unitOperand", "multiply", "wordUnary", "raise",
      "percentLabel", "bracket", "wordValue", "known"]]);

  // For 55-parser-more.js.
  Calc.parsing = { fractions: FRACTIONS, ans: ANS, cancelled: cancelled, negate: negate, scaled: scaled };
  Calc.keywords = KEYWORDS;
  Calc.constants = CONSTANTS;
  Calc.convertWords = CONVERT;
  Calc.Parser = Parser;
})(Calc);

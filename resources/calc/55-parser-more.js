// SPDX-License-Identifier: MIT
// The parser's rarer operations and readings: products and quotients,
// sums of amounts, powers, brackets, values that start with a word ("pi",
// "half of 30", a name), shares ("20% tip on $50"), and what is left
// over. The joined script holds this part as Calc.parserMoreParts, run by
// the first call of one of the stand-ins in 50-parser.js, which it
// replaces: a plain "2+2" or "20 kg in lb" never parses it.
(function (Calc) {
  "use strict";

  var units = Calc.units;
  var money = Calc.money;
  var fail = Calc.fail;
  var oops = Calc.oops;
  var V = Calc.values;
  var val = V.val, isMoney = V.isMoney, sterling = V.sterling, withExact = V.withExact;
  var symbolOf = V.symbolOf, headOf = V.headOf, missingRate = V.missingRate;
  var parsing = Calc.parsing;
  var FRACTIONS = parsing.fractions, ANS = parsing.ans, CONSTANTS = Calc.constants, KEYWORDS = Calc.keywords;
  var cancelled = parsing.cancelled, negate = parsing.negate, scaled = parsing.scaled;
  var COUNTS = { a: 1, an: 1, one: 1, two: 2, three: 3, four: 4, five: 5, six: 6, seven: 7, eight: 8, nine: 9, ten: 10 };
  var TIMES_WORDS = Calc.table({ twice: 2, double: 2, triple: 3, treble: 3, thrice: 3, quadruple: 4 });

  var P = Calc.Parser.prototype;

  P.leftover = function () {
    var t = this.toks[this.i];
    if (t.t === "w" && (this.env.isProse() || !this.known(t))) this.failAt("word", t.s);
    fail("syntax", "", this.i);
  };

  // A failure that remembers where it happened, so that the reply can tell
  // prose from a calculation.
  P.failAt = function (kind, message) {
    var f = new Calc.Fail(kind, message, this.i);
    f.toks = this.toks;
    throw f;
  };

  // Units and percentages, kept out of the sums of plain numbers so that
  // the first of those compiles less.
  P.addAmounts = function (a, b, op) {
    var word = op === "+" ? " + " : " - ";
    // Angles in radians from an inverse sine, cosine or tangent.
    if (!a.u && !b.u && !a.pct && !b.pct) {
      var angle = withExact(val(cancelled(op, a.v, b.v), null, a.s + word + b.s), op, a, b);
      angle.rad = true;
      return angle;
    }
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
    if (isThermal(a.u) && isThermal(b.u)) return temperatures(a, b, op, s);
    var bv = units.convert(b.v, b.u, a.u);
    if (bv === null || !units.sameDims(units.dims(a.u), units.dims(b.u))) {
      if (op === "+") oops("Can't add " + symbolOf(a.u, 2) + " and " + symbolOf(b.u, 2));
      oops("Can't subtract " + symbolOf(b.u, 2) + " from " + symbolOf(a.u, 2));
    }
    this.rated(a.u, b.u);
    if (isNaN(bv)) oops("No rate for " + missingRate(a.u, b.u));
    return val(cancelled(op, a.v, bv), a.u, s);
  };

  function isThermal(u) {
    return units.isTemperature(u) || units.isInterval(u);
  }

  // Readings and differences of temperature. A reading taken from a
  // reading is their difference: "90 °C - 30 °C" is 60 degrees, which is
  // 60 K and 108 °F, never the reading 60 °C. A temperature added is a
  // change ("20 °C + 5 °C" is 25 °C, "20 °C + 15 K" 35 °C), and so is
  // kelvin taken from a reading of another scale ("20 °C - 15 K" is 5 °C).
  // A change keeps to degrees: 10 °F is 5.5556 °C more. The result is in
  // the left one's scale.
  function temperatures(a, b, op, s) {
    var ta = units.isTemperature(a.u), tb = units.isTemperature(b.u);
    var from = b.u[0].u, to = a.u[0].u;
    var degrees = b.v * from.f / to.f;
    if (ta && tb && op === "-") {
      if (from === to) return val(cancelled(op, a.v, b.v), units.interval(a.u), s);
      if (from.id !== "K") return val(cancelled(op, a.v, units.convert(b.v, b.u, a.u)), units.interval(a.u), s);
      return val(cancelled(op, a.v, degrees), a.u, s);
    }
    // A difference and a reading added make a reading, on the difference's scale.
    if (!ta && tb && op === "+") {
      var scale = units.reading(a.u);
      return val(cancelled(op, a.v, units.convert(b.v, b.u, scale)), scale, s);
    }
    return val(cancelled(op, a.v, degrees), a.u, s);
  }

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
    if (!isFinite(total.v)) oops("That number is too large");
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
    if (!a.u && !b.u) {
      var plain = withExact(val(v, null, s), op, a, b);
      // An angle in radians times or over a number is one too.
      if (a.rad ? !b.rad : b.rad && op === "*") plain.rad = true;
      return plain;
    }
    var c = units.combine(v, a.u, b.u, op === "*" ? 1 : -1);
    this.rated(a.u, b.u);
    if (isNaN(c.v)) oops("No rate for " + missingRate(a.u, b.u));
    return val(c.v, c.u, s);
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
        // A unit's power is shown in digits.
        if (!Number.isSafeInteger(e.v)) oops("Can't raise " + symbolOf(x.u, 2) + " to that power");
        u = units.raised(x.u, e.v);
      }
      if (units.isTemperature(x.u) && e.v !== 1) oops("Can't raise a temperature to a power");
    }
    return withExact(val(v, u && u.length ? u : null, x.s + sym + e.s), "^", x, e);
  };

  // A word naming what a percentage is for, where nothing else follows
  // it: "$50 + 10% tax", "$80 - 20% discount".
  P.percentLabel = function () {
    var t = this.peek();
    if (!t || t.t !== "w" || this.known(t) || KEYWORDS[t.lo] || this.isName(t.lo)) return;
    var next = this.peek(1);
    if (!next || (next.t === "o" && next.v !== "(")) this.i++;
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
    var inner = { v: x.v, u: x.u, pct: x.pct, s: "(" + x.s + ")", head: x.head, z: x.z, rad: x.rad };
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
      Calc.state.reads |= 1;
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
    // Prose gets no reply either way, and telling a word the script reads
    // from an unknown one may open the place names.
    if (!this.env.isProse() && this.known(t)) fail("syntax", "", this.i);
    this.failAt("word", t.s);
  };

  // A word the script reads (so not an unknown name).
  P.known = function (t) {
    return Calc.isWordRead(t.lo) || !!units.lookup(t.s) || !!money.codeOf(t.s);
  };
})(Calc);

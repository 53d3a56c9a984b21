// SPDX-License-Identifier: MIT
// Unit words: the unit after a number or a conversion word ("kg", "km/h",
// "sq ft", "swiss francs"), the targets of a conversion, and the
// conversion itself.
(function (Calc) {
  "use strict";

  var units = Calc.units;
  var money = Calc.money;
  var fail = Calc.fail;
  var oops = Calc.oops;
  var format = Calc.format;
  var V = Calc.values;
  var val = V.val, isMoney = V.isMoney, currencyUnit = V.currencyUnit, sterling = V.sterling;
  var symbolOf = V.symbolOf, missingRate = V.missingRate, clean = V.clean, zOf = V.zOf;
  var P = Calc.Parser.prototype;

  // ---- conversions: the target after "in", "to", "into", "as"
  P.target = function (keyword) {
    var t = this.peek();
    if (t.t === "w" && (t.lo === "a" || t.lo === "an")) { this.i++; this.need(); t = this.peek(); }
    if (t.t === "o" && t.v === "%") { this.i++; return { pct: true }; }
    var form = t.t === "w" ? this.formTarget(t) : null;
    if (form) return form;
    var start = this.i;
    var u = this.unit(true);
    if (!u) this.noTarget(t, keyword);
    // A unit spelt like a constant ("PI"): a plain number never takes it.
    return { u: u, constant: this.i === start + 1 && t.t === "w" && t.lo in Calc.constants };
  };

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

  // "as percent", "in hex": a form to show a number in, or null.
  P.formTarget = function (t) {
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
    return null;
  };

  P.convert = function (x, target, keyword) {
    if (target.pct || target.base) return asForm(x, target);
    var to = target.u;
    // Percentages, plain numbers, second readings and pounds that may be
    // money are settled apart, so that a plain conversion compiles less.
    if (x.pct || !x.u || x.u.money || to.money || twoWays(x.u) || twoWays(to)) {
      var settled = settle(x, to, target, keyword);
      if (settled.done) return settled.done;
      x = settled.x;
      to = settled.to;
    }
    var v = units.convert(x.v, x.u, to);
    if (v === null) oops("Can't convert " + symbolOf(x.u, 2) + " to " + symbolOf(to, 2));
    this.rated(x.u, to);
    if (isNaN(v)) oops("No rate for " + missingRate(x.u, to));
    if (isMoney(x.u) && isMoney(to) && x.u[0].u.cur !== to[0].u.cur) this.exchanged(x.u[0].u.cur, to[0].u.cur);
    return val(v, to, x.s);
  };

  // The value and unit a conversion of x to `to` starts from, as {x, to},
  // or its answer as {done}.
  function settle(x, to, target, keyword) {
    if (x.pct) oops("Can't convert a percentage to " + symbolOf(to, 2));
    var alt = x.u ? otherReading(to, x.u) : null;
    if (alt) to = alt;
    alt = x.u ? otherReading(x.u, to) : null;
    if (alt) x = val(x.v, alt, x.s.replace(/ (?:oz|pt)$/, " " + symbolOf(alt, x.v)));
    if (x.u && isMoney(x.u) && to.money) to = currencyUnit(to.money);
    if (x.u && x.u.money && isMoney(to)) x = sterling(x);
    if (!x.u) {
      // "5K in K" could be 5,000 or 5 kelvin: a number with a multiplier
      // letter takes no unit, and "2PI in PI" is no amount of PI.
      if (x.glued || target.constant) fail("syntax");
      // "10 in cm": a bare number before "in" and a length is in inches.
      if (!(x.lit && keyword === "in" && units.sameDims(units.dims(to), units.dims(units.inch)))) return { done: val(x.v, to, x.s) };
      x = val(x.v, units.inch, x.s + " in");
    }
    return { x: x, to: to };
  }

  // "€100 in usd in gbp" shows what one euro is in pounds.
  P.exchanged = function (from, to) {
    var prev = this.env.exchange;
    if (prev && prev[1] === from) from = prev[0];
    this.env.exchange = from !== to ? [from, to] : null;
  };

  // "0.25 as %", "255 in hex"
  function asForm(x, target) {
    if (target.pct) {
      if (x.pct) return x;
      if (x.u) oops("Can't show " + symbolOf(x.u, 2) + " as a percentage");
      return { v: x.v, u: null, pct: true, s: x.s };
    }
    if (target.base === 10 && x.pct) return val(x.v, null, x.s);
    if (x.pct || x.u) oops("Only plain numbers have a " + baseName(target.base) + " form");
    return { v: x.v, u: null, pct: false, s: x.s, head: inBase(x, target.base) };
  }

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

  // Units with a second reading that the other side of a conversion picks:
  // ounces beside a volume are fluid ounces ("250 ml in oz", "8 oz in ml"),
  // and "pt" beside a volume is a pint, not a point ("1 qt in pt").
  var OTHER_READING = [["oz", "floz"], ["pt", "pint"]];

  function twoWays(u) {
    return u.length === 1 && (u[0].u.id === "oz" || u[0].u.id === "pt");
  }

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

  // ---- reading units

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
    var n = this.peek();
    if (p === 1 && !(n && (n.t === "o" || n.lo === "squared" || n.lo === "cubed"))) return u;
    return this.poweredUnit(u, p);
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
    var named = longest > 1 ? this.unitPhrase(t, longest) : null;
    if (named) return named;
    var one = units.lookup(t.s);
    // As a target a single letter is read in either case: "in f", "to c".
    if (!one && target && t.s.length === 1) one = units.lookup(t.s.toUpperCase());
    if (one) { this.i++; return one; }
    var code = money.codeOf(t.s);
    if (code) { this.i++; return currencyUnit(code); }
    return null;
  };

  // The longest unit or currency name of up to `longest` words starting
  // at the word t: "swiss francs", "fl oz"; null for none. A number may
  // stand inside one: "litres per 100 km".
  P.unitPhrase = function (t, longest) {
    var phrases = [];
    var phrase = t.lo;
    for (var k = 1; k < longest; k++) {
      var next = this.toks[this.i + k];
      if (next.t !== "w" && next.t !== "n") break;
      phrase += " " + (next.t === "w" ? next.lo : next.s);
      phrases.push(phrase);
    }
    for (var len = phrases.length; len > 0; len--) {
      var u = units.lookup(phrases[len - 1]);
      if (u) { this.i += len + 1; return u; }
      var c = money.codeOf(phrases[len - 1]);
      if (c) { this.i += len + 1; return currencyUnit(c); }
    }
    return null;
  };

  // ---- functions
})(Calc);

// SPDX-License-Identifier: MIT
// Unit words: the unit after a number or a conversion word ("kg", "km/h",
// "sq ft", "swiss francs"), the targets of a conversion, and the
// conversion itself.
(function (Calc) {
  "use strict";

  var units = Calc.units;
  var money = Calc.money;
  var oops = Calc.oops;
  var V = Calc.values;
  var val = V.val, isMoney = V.isMoney, currencyUnit = V.currencyUnit;
  var symbolOf = V.symbolOf, missingRate = V.missingRate;
  var P = Calc.Parser.prototype;
  var CONVERT = Calc.convertWords;

  // ---- conversions: the target after "in", "to", "into", "as"
  P.target = function (keyword) {
    var t = this.peek();
    if (t.t === "w" && (t.s === "a" || t.lo === "an")) { this.i++; this.need(); t = this.peek(); }
    if (t.t === "o" && t.v === "%") { this.i++; return { pct: true }; }
    // The word of every form starts with one of these letters.
    var form = t.t === "w" && "phbod".indexOf(t.lo.charAt(0)) >= 0 ? this.formTarget(t) : null;
    if (form) return form;
    var start = this.i;
    var u = this.unit(true);
    if (!u) this.noTarget(t, keyword);
    // "in feet and inches"
    var n = this.peek();
    // A unit spelt like a constant ("PI"): a plain number never takes it.
    return n && (n.lo === "and" || n.s === "&") && Calc.amounts.rarest().partsTarget(this, u) ||
      { u: u, constant: this.i === start + 1 && t.t === "w" && t.lo in Calc.constants };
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
    if (target.pct || target.base || target.parts) return this.asForm(x, target, keyword);
    var to = target.u;
    // Percentages, plain numbers, second readings and pounds that may be
    // money are settled apart, so that a plain conversion compiles less.
    if (x.pct || !x.u || x.u.money || to.money || twoWays(x.u) || twoWays(to)) {
      var settled = this.settle(x, to, target, keyword);
      if (settled.done) return settled.done;
      x = settled.x;
      to = settled.to;
    }
    // A difference of temperatures stays one in another scale.
    if (units.isTemperature(to) && units.isInterval(x.u)) to = units.interval(to);
    var v = units.convert(x.v, x.u, to);
    if (v === null) oops("Can't convert " + symbolOf(x.u, 2) + " to " + symbolOf(to, 2));
    // Only currencies are rated: most conversions are of single units.
    if (x.u.length !== 1 || to.length !== 1 || x.u[0].u.cur || to[0].u.cur) this.rated(x.u, to);
    if (isNaN(v)) oops("No rate for " + missingRate(x.u, to));
    if (isMoney(x.u) && isMoney(to) && x.u[0].u.cur !== to[0].u.cur) this.exchanged(x.u[0].u.cur, to[0].u.cur);
    return val(v, to, x.s);
  };


  // "€100 in usd in gbp" shows what one euro is in pounds.
  P.exchanged = function (from, to) {
    var prev = this.env.exchange;
    if (prev && prev[1] === from) from = prev[0];
    this.env.exchange = from !== to ? [from, to] : null;
  };




  // Whether u may have a second reading (see 56-amounts-more.js).
  function twoWays(u) {
    return u.length === 1 && (u[0].u.id === "oz" || u[0].u.id === "pt");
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
      var n = this.toks[save];
      var per = !!n && (n.t === "o" ? n.v === "/" : n.t === "w" && n.lo === "per");
      // "N·m", "N*m", "N m": a product of units, as answers show them.
      var product = !per && n && (n.t === "o" ? n.v === "*" : n.sp && n.t === "w" && (!Calc.keywords[n.lo] || n.s === "A")) &&
        Calc.amounts.rarest().unitProduct(this, u, target);
      if (product) {
        u = product;
        continue;
      }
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
    // "Δ" = U+0394
    if (t.s.charCodeAt(0) === 916) return this.temperatureChange(t);
    // No name holds a conversion word after its first word, so "usd in"
    // is never looked up as a name, though "usd coin" is one.
    var next = this.i + 1 < this.n ? this.toks[this.i + 1] : null;
    var longest = next && (next.t === "n" || next.t === "w" && !CONVERT[next.lo]) ?
      Math.min(Math.max(units.phraseLength(t.lo), money.phraseLength(t.lo)), this.n - this.i) : 1;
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
      if (next.t !== "w" && next.t !== "n" || CONVERT[next.lo]) break;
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
  // Run by the first call of any of them, as the stand-ins in
  // 51-amounts.js are: 56-amounts-more.js.
  Calc.later("the rarer conversions", function () { Calc.amountMoreParts(); },
    [P, ["noTarget", "settle", "asForm", "poweredUnit", "temperatureChange"]]);
})(Calc);

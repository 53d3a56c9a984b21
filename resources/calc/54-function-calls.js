// SPDX-License-Identifier: MIT
// What the functions do (their words are in 53-functions.js). Few
// questions call one: the joined script holds this part as
// Calc.functionCallParts, run by the first call of a stand-in that it
// replaces.
(function (Calc) {
  "use strict";

  var units = Calc.units;
  var fail = Calc.fail;
  var oops = Calc.oops;
  var V = Calc.values;
  var val = V.val, isMoney = V.isMoney, symbolOf = V.symbolOf, missingRate = V.missingRate, clean = V.clean;
  var exact = V.exact, zOf = V.zOf, exactly = V.exactly;
  var P = Calc.Parser.prototype;

  // A row for each word of Calc.functions: most, the most arguments it
  // takes (fewer than one is an error); run(args, s, name), called on the
  // parser, gives the value (s is the call as the explanation shows it);
  // phrase(x), called on the parser after a single argument, reads words
  // that may follow ("round x to 2 decimals") or gives null.
  var FUNCTIONS = Calc.table({
    sqrt: { most: 1, run: root },
    cbrt: { most: 1, run: root },
    abs: { most: 1, run: whole },
    floor: { most: 1, run: whole },
    ceil: { most: 1, run: whole },
    trunc: { most: 1, run: whole },
    round: { most: 2, run: round, phrase: roundPhrase },
    log: { most: 2, run: logarithm },
    ln: { most: 1, run: logarithm },
    log2: { most: 1, run: logarithm },
    log10: { most: 1, run: logarithm },
    exp: { most: 1, run: logarithm },
    sin: { most: 1, run: trigonometric },
    cos: { most: 1, run: trigonometric },
    tan: { most: 1, run: trigonometric },
    asin: { most: 1, run: inverse },
    acos: { most: 1, run: inverse },
    atan: { most: 1, run: inverse },
    min: { most: Infinity, run: extreme },
    max: { most: Infinity, run: extreme },
    factorial: { most: 1, run: function (args) { return this.factorial(args[0]); } },
    sum: { most: Infinity, run: sum },
    average: { most: Infinity, run: average },
    avg: { most: Infinity, run: average },
    mean: { most: Infinity, run: average }
  });

  var DECIMAL_WORDS = { decimal: true, decimals: true, places: true, dp: true, digits: true, digit: true };

  // "sqrt(2)", "max(3, 4)", "sqrt 2", "factorial of 5". Each argument is
  // read inside the call, so a deep nesting is refused before it runs out
  // of stack, as brackets are.
  P.call = function (name) {
    var depth = this.env.depth = (this.env.depth || 0) + 1;
    if (depth > 200) oops("Functions are too deeply nested");
    var x = readCall.call(this, name);
    this.env.depth--;
    return x;
  };

  function readCall(name) {
    var f = FUNCTIONS[name];
    var word = Calc.functions[name];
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
    } else if (word.list && this.word() === "of") {
      this.i++;
      args = this.list();
    } else {
      this.need();
      if (this.word() === "of") { this.i++; this.need(); }
      args.push(this.unary());
    }
    if (f.phrase && args.length === 1) {
      var phrased = f.phrase.call(this, args[0]);
      if (phrased) return phrased;
    }
    return this.applyFunction(name, args);
  }

  // "3, 4 and 5", "2 kg and 500 g": "and" parts the list, never joins
  // parts of one amount as in "2 hours and 30 minutes".
  P.list = function () {
    var items = [];
    var listing = this.listing;
    this.listing = true;
    for (;;) {
      this.need();
      items.push(this.sum());
      if (this.isOp(",")) {
        this.i++;
        if (this.word() === "and") this.i++;
      } else if (this.word() === "and") {
        this.i++;
      } else {
        break;
      }
    }
    this.listing = listing;
    return items;
  };

  P.applyFunction = function (name, args) {
    var f = FUNCTIONS[name];
    var s = name + "(" + args.map(function (a) { return a.s; }).join(", ") + ")";
    for (var k = 0; k < args.length; k++) if (args[k].head) fail("syntax");
    if (!args.length) oops(name + " needs a number");
    if (args.length > f.most) fail("syntax");
    return f.run.call(this, args, s, name);
  };

  // ---- the functions

  function root(args, s, name) {
    var x = args[0];
    if (x.pct) fail("syntax");
    if (name === "sqrt" && x.v < 0) oops("Negative numbers have no real square root");
    var v = name === "sqrt" ? Math.sqrt(x.v) : Math.cbrt(x.v);
    var u = null;
    if (x.u) {
      u = units.rooted(x.u, name === "sqrt" ? 2 : 3);
      if (!u || units.isTemperature(x.u) || isMoney(x.u)) oops("Can't take the root of " + symbolOf(x.u, 2));
    }
    return val(v, u, s);
  }

  // abs, floor, ceil, trunc; a percentage is cut as shown ("floor(15.5%)"
  // is 15%).
  function whole(args, s, name) {
    var x = args[0];
    var z = zOf(x);
    if (z !== undefined && name === "abs" && z < 0) z = exactly("-", 0, z);
    var v = name === "abs" ? Math.abs(x.v) : Math[name](clean(x.pct ? x.v * 100 : x.v)) / (x.pct ? 100 : 1);
    return { v: v, u: x.u, pct: x.pct, s: s, z: z };
  }

  function round(args, s) {
    var x = args[0];
    var digits = args.length > 1 ? args[1].v : 0;
    if (!Number.isInteger(digits) || digits < 0 || digits > 15) oops("Round to between 0 and 15 decimals");
    var v = roundHalf(x.pct ? x.v * 100 : x.v, Math.pow(10, digits));
    return { v: x.pct ? v / 100 : v, u: x.u, pct: x.pct, s: s, z: zOf(x) };
  }

  // "round 17 to the nearest 5", "round 3.14159 to 2 decimals"
  function roundPhrase(x) {
    if (this.word() !== "to") return null;
    var save = this.i;
    this.i++;
    if (this.word() === "the") this.i++;
    if (this.word() === "nearest") {
      this.i++;
      this.need();
      return roundTo(x, this.unary());
    }
    var d = this.peek();
    if (d && d.t === "n" && DECIMAL_WORDS[this.word(1)]) {
      this.i += 2;
      if (this.word() === "places") this.i++;
      return this.applyFunction("round", [x, val(d.v, null, String(d.v))]);
    }
    this.i = save;
    return null;
  }

  function roundTo(x, step) {
    if (step.pct || step.v <= 0) oops("Round to the nearest of a positive number");
    var sv = step.v;
    if (step.u && x.u) sv = units.convert(step.v, step.u, x.u);
    if (sv === null) oops("Can't round " + symbolOf(x.u, 2) + " to " + symbolOf(step.u, 2));
    return { v: roundHalf(x.v / sv, 1) * sv, u: x.u, pct: x.pct, s: "round(" + x.s + " to the nearest " + step.s + ")" };
  }

  // Halves round away from zero, as people round (-2.5 is -3), and a
  // number that reads as a half is one: 1.005 × 100 is 100.49999999999999
  // in binary, yet round(1.005, 2) is 1.01.
  function roundHalf(v, m) {
    var a = clean(Math.abs(v) * m);
    if (!(a < 4503599627370496)) return v;
    a = Math.floor(a + 0.5) / m;
    return v < 0 ? -a : a;
  }

  function logarithm(args, s, name) {
    var x = args[0];
    if (x.u || x.pct) oops(name + " needs a plain number");
    if (name === "exp") return val(Math.exp(x.v), null, s);
    if (x.v <= 0) oops(name + " needs a number above 0");
    var v;
    if (name === "ln") v = Math.log(x.v);
    else if (name === "log2") v = Math.log2(x.v);
    else if (args.length > 1) {
      var b = args[1].v;
      if (args[1].u || b <= 0 || b === 1) oops("The base of a log must be a positive number other than 1");
      v = Math.log(x.v) / Math.log(b);
    } else v = Math.log10(x.v);
    return val(v, null, s);
  }

  function trigonometric(args, s, name) {
    var x = args[0];
    if (x.pct) fail("syntax");
    var angle = x.v;
    if (x.u) {
      angle = units.convert(x.v, x.u, units.base("rad").unit);
      if (angle === null) oops(name + " needs an angle or a plain number");
    }
    var v = Math[name](angle);
    // sin(180°) is 0, not 1.2e-16.
    if (Math.abs(v) < 1e-15) v = 0;
    if (name === "tan" && Math.abs(v) > 1e15) oops("tan is undefined there");
    return val(v, null, s);
  }

  // An angle in radians, shown as a plain number: a conversion takes it as
  // radians ("acos(0) in degrees" is 90°).
  function inverse(args, s, name) {
    var x = args[0];
    if (x.u || x.pct) fail("syntax");
    var v = Math[name](x.v);
    if (isNaN(v)) oops(name + " needs a number from -1 to 1");
    var r = val(v, null, s);
    r.rad = true;
    return r;
  }

  // min and max; amounts in two currencies are compared at the rates.
  function extreme(args, s, name) {
    var x = args[0];
    var best = x;
    for (var i = 1; i < args.length; i++) {
      var y = args[i];
      var yv = y.v;
      if (!!y.pct !== !!x.pct) oops("Can't compare a percentage with a number");
      if (x.u && y.u) yv = units.convert(y.v, y.u, x.u);
      else if (x.u || y.u) yv = y.v;
      if (yv === null) oops("Can't compare " + symbolOf(x.u, 2) + " and " + symbolOf(y.u, 2));
      if (x.u && y.u) {
        this.rated(y.u, x.u);
        if (isNaN(yv)) oops("No rate for " + missingRate(y.u, x.u));
      }
      var bv = best === x ? x.v : (x.u && best.u ? units.convert(best.v, best.u, x.u) : best.v);
      if (name === "min" ? yv < bv : yv > bv) best = y;
    }
    return { v: best.v, u: best.u, pct: best.pct, s: s, z: best.z };
  }

  function sum(args, s) {
    var total = args[0];
    for (var i = 1; i < args.length; i++) total = this.add(total, args[i], "+");
    return Object.assign({}, total, { s: s });
  }

  function average(args, s) {
    var n = args.length;
    var mean = this.multiply(sum.call(this, args, s), exact(n, String(n)), "/");
    return Object.assign(mean, { s: s });
  }

  // "5!", "5 factorial", "factorial(5)"
  P.factorial = function (x) {
    if (x.u || x.pct || x.head) oops("Only plain numbers have a factorial");
    var n = clean(x.v);
    if (!Number.isInteger(n) || n < 0 || n > 170) oops("Factorial needs a whole number from 0 to 170");
    // Exact: from 19! on past the safe integers.
    var r = 1;
    for (var k = 2; k <= n; k++) r = exactly("*", r, k);
    return exact(r, x.s + "!");
  };
})(Calc);

// SPDX-License-Identifier: MIT
// The rarest ways of writing amounts and units: fractions of one character
// ("2½", "¼ of 60"), mixed numbers ("1 3/4 cups"), units abbreviated with a
// full stop ("5 ft. in cm"), decimals and halves in words ("two point
// five", "three and a half"), products of units ("N·m", "N m") and
// targets of two units ("in feet and inches"). The joined script holds
// this part as Calc.writtenAmountParts, run by the first call of the
// stand-in of Calc.amounts.rarest (51-amounts.js), which it replaces with
// a function giving them; each takes the parser first, where it needs
// one.
(function (Calc) {
  "use strict";

  var units = Calc.units;
  var oops = Calc.oops;
  var format = Calc.format;
  var V = Calc.values;
  var val = V.val, isMoney = V.isMoney, symbolOf = V.symbolOf, clean = V.clean;
  var written = {};
  Calc.amounts.rarest = function () { return written; };

  // Fractions written as one character.
  var VULGAR = Calc.table({
    "½": 1 / 2, "⅓": 1 / 3, "⅔": 2 / 3, "¼": 1 / 4, "¾": 3 / 4, "⅕": 1 / 5, "⅖": 2 / 5, "⅗": 3 / 5, "⅘": 4 / 5,
    "⅙": 1 / 6, "⅚": 5 / 6, "⅐": 1 / 7, "⅛": 1 / 8, "⅜": 3 / 8, "⅝": 5 / 8, "⅞": 7 / 8, "⅑": 1 / 9, "⅒": 1 / 10
  });

  // The tokens of a fraction of one character or of the full stop at
  // text[i] (40-lexer.js): "2½" is two and a half, "½" alone a half, and
  // the stop of an abbreviated unit goes ("5 ft. in cm", "20 sq. ft").
  // Where they end; i for a character that is neither.
  written.token = function (text, i, space, tokens) {
    var c = text[i];
    var last = tokens.length ? tokens[tokens.length - 1] : null;
    var glued = !!last && !space && last.i + last.s.length === i;
    if (c in VULGAR) {
      if (glued && last.t === "n" && /^\d+$/.test(last.s)) {
        last.v += VULGAR[c];
        last.s += c;
      } else {
        tokens.push({ t: "n", v: VULGAR[c], s: c, lo: undefined, sp: space, i: i });
      }
      return i + 1;
    }
    if (c === "." && glued && last.t === "w" && (last.lo === "sq" || last.lo === "cu" || last.lo === "fl" || units.lookup(last.s))) {
      return i + 1;
    }
    return i;
  };

  // "1 3/4 cups", "2 ½ h": the whole number t (read) and the fraction at the
  // parser p's current token, with its unit; null for anything else.
  written.mixed = function (p, t) {
    var g = p.peek();
    if (!/^\d+$/.test(t.s)) return null;
    var part, shown;
    if (g.v < 1 && g.s.length === 1 && !/\d/.test(g.s)) {
      part = g.v;
      shown = g.s;
      p.i++;
    } else {
      var slash = p.peek(1), d = p.peek(2);
      if (!(slash && slash.t === "o" && slash.v === "/" && !slash.sp && d && d.t === "n" && !d.sp && /^\d+$/.test(g.s) &&
        /^\d+$/.test(d.s) && g.v > 0 && g.v < d.v)) return null;
      part = g.v / d.v;
      shown = g.s + "/" + d.s;
      p.i += 3;
    }
    var x = val(t.v + part, null, t.s + " " + shown);
    x.lit = true;
    var n = p.peek();
    if (n && (n.t === "w" || n.t === "c")) x = p.amount(x, false);
    x.leaf = true;
    return x;
  };

  var DIGIT_WORDS = Calc.table({
    zero: "0", oh: "0", one: "1", two: "2", three: "3", four: "4", five: "5", six: "6", seven: "7", eight: "8", nine: "9"
  });
  var COUNTS = Calc.table({ a: 1, an: 1, one: 1, two: 2, three: 3, four: 4, five: 5, six: 6, seven: 7, eight: 8, nine: 9 });

  // The whole number of words `whole` with the decimals after "point" at
  // the parser p's current token: "two point five", "three point one
  // four"; `whole` itself where no digit word follows.
  written.pointDecimals = function (p, whole) {
    var decimals = "";
    for (var k = 1; DIGIT_WORDS[p.word(k)] !== undefined; k++) decimals += DIGIT_WORDS[p.word(k)];
    if (!decimals) return whole;
    p.i += k;
    return parseFloat(whole + "." + decimals);
  };

  // "and a half", "and three quarters" at the parser p's current token,
  // after the number x: added to it.
  written.andFraction = function (p, x) {
    var count = COUNTS[p.word(1)];
    var den = count !== undefined ? Calc.parsing.fractions[p.word(2)] : undefined;
    if (den === undefined || count >= den || x.head || x.pct || x.u) return;
    x.v += count / den;
    x.z = undefined;
    x.s += " and " + p.toks[p.i + 1].s + " " + p.toks[p.i + 2].s;
    p.i += 3;
  };

  // Whether the word is a unit written as its symbol ("m", "kWh").
  function isSymbol(word) {
    var u = units.lookup(word);
    return !!u && u.length === 1 && u[0].u.sym === word;
  }

  // The product of the unit u and the unit after the "*", "·" or space at
  // the parser p's current token ("N·m", "N m", "kW·h"); null, having read
  // nothing, where no unit of another kind follows.
  written.unitProduct = function (p, u, target) {
    var save = p.i;
    var sign = p.peek();
    // A spaced "*" multiplies ("5 N * 2 m"), a dot never does; a space
    // alone stands between symbols only ("N m", not "kg flour").
    var dot = sign.s === "·" || sign.s === "⋅";
    if (sign.t === "o") {
      if (sign.sp && !dot) return null;
      p.i++;
    } else if (!isSymbol(sign.s)) {
      return null;
    }
    var next = p.peek();
    if (next && next.t === "w" && !p.isName(next.lo) && (dot || sign.t !== "o" || !next.sp)) {
      var d = p.unitPower(target);
      if (d && !isMoney(d) && !isMoney(u) && !units.isTemperature(d) && !units.isTemperature(u)) {
        var c = units.combine(1, u, d, 1);
        if (c.u && c.v === 1) return c.u;
      }
    }
    p.i = save;
    return null;
  };

  // The target "feet and inches", "hours and minutes" that the parser p
  // reads: the unit u, "and" and another unit of its kind, as {parts:
  // [larger, smaller, how many smaller make a larger]}; null, having read
  // nothing, where no such unit follows.
  written.partsTarget = function (p, u) {
    var save = p.i;
    p.i++;
    var other = p.peek() ? p.unit(true) : null;
    if (other && units.sameDims(units.dims(u), units.dims(other)) && !isMoney(u) && !units.isTemperature(u)) {
      var ratio = clean(units.convert(1, u, other));
      if (ratio > 1) return { parts: [u, other, ratio] };
      if (ratio < 1) return { parts: [other, u, clean(1 / ratio)] };
    }
    p.i = save;
    return null;
  };

  // "5 ft 10.8661 in": x converted by the parser p to the target of two
  // units, as a whole number of the larger and the rest in the smaller. The
  // rest is rounded as answers show it before it is split off, so that it
  // never shows as 12 inches. A plain number reads as before one unit
  // ("150 in hours and minutes" as "150 in minutes").
  written.inParts = function (p, x, target, keyword) {
    var parts = target.parts;
    if (x.pct) oops("Can't convert a percentage to " + symbolOf(parts[0], 2) + " and " + symbolOf(parts[1], 2));
    if (!x.u) {
      var settled = p.settle(x, parts[1], target, keyword);
      x = settled.done || settled.x;
    }
    var total = units.convert(x.v, x.u, parts[1]);
    if (total === null) oops("Can't convert " + symbolOf(x.u, 2) + " to " + symbolOf(parts[0], 2) + " and " + symbolOf(parts[1], 2));
    if (!isFinite(total)) oops("That number is too large");
    var shown = Number(format(Math.abs(total)).replace(/,/g, ""));
    var whole = Math.floor(clean(shown / parts[2]));
    var rest = clean(shown - whole * parts[2]);
    // Rounded as shown, the largest numbers pass what a double holds.
    if (!isFinite(shown) || !isFinite(rest)) oops("That number is too large");
    var head = (total < 0 && shown ? "-" : "") + format(whole) + " " + symbolOf(parts[0], whole) + " " + format(rest) + " " +
      symbolOf(parts[1], rest);
    return { v: x.v, u: x.u, pct: false, s: x.s, head: head };
  };
})(Calc);

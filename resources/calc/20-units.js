// SPDX-License-Identifier: MIT
// Units: their names, sizes and dimensions, and the arithmetic of compound
// units ("km/h", "m²", "kg m/s²").
//
// A unit is a list of terms {u: base, p: power}; a base has a symbol, a
// factor to the SI unit of its dimension and a dimension vector. Money is a
// dimension too: a currency's factor comes from the rates when it is used.
(function (Calc) {
  "use strict";

  // Dimensions: length, mass, time, temperature, current, data, angle, money.
  var DIMS = "LMTKIDA$";
  var N = DIMS.length;

  // The tables, made from the unit definitions at build time
  // (resources/tools/unit-definitions.js) and carried by the joined script
  // as the text Calc.unitTables, read on first use (a question without
  // units, "2+2", never needs them). Its first four lines are the names
  // read as written and in any letter case, each a text of "|name=unit"
  // entries searched for a name the first time it is looked up; the longest
  // phrase starting with a word (JSON); and the units of their own (JSON).
  // Then comes a line "id {base as JSON}" for each base, made the first
  // time it is asked for: a question uses a few names and bases, and
  // making all of them costs far more than finding those.
  var text = null;
  var exact;       // the names read as written
  var lower;       // the names read in any letter case, in lowercase
  var phrases = null;  // first word (lowercase) -> longest phrase in words, made on first use
  var phrasesText;
  var ownText;     // the units of their own, as JSON
  var basesAt;     // where the lines of the bases begin (at their "\n")
  var own = null;  // the units of their own, made on first use
  var made = Object.create(null);  // id -> base, once made
  var all = null;  // every base by id, in the tables' order, once asked for
  var named = null;  // units with parts, for naming products ("kWh", "km/h")
  var durations = null;
  var exactFound = Object.create(null);   // name -> unit or null, once looked up
  var lowerFound = Object.create(null);

  function load() {
    text = Calc.unitTables;
    var a = text.indexOf("\n"), b = text.indexOf("\n", a + 1), c = text.indexOf("\n", b + 1);
    basesAt = text.indexOf("\n", c + 1);
    exact = text.slice(0, a);
    lower = text.slice(a + 1, b);
    phrasesText = text.slice(b + 1, c);
    ownText = text.slice(c + 1, basesAt);
  }

  // The base of an id, the same object each time; undefined for none.
  function base(id) {
    if (id in made) return made[id];
    if (!text) load();
    var key = "\n" + id + " ";
    var at = text.indexOf(key, basesAt);
    return at < 0 ? undefined : baseAt(at + key.length);
  }

  // The base whose JSON starts at text[from]: its own unit, and its parts
  // for a named compound.
  function baseAt(from) {
    var to = text.indexOf("\n", from);
    var b = JSON.parse(text.slice(from, to < 0 ? text.length : to));
    b.unit = [{ u: b, p: 1 }];
    made[b.id] = b;
    if (b.partsOf) b.parts = b.partsOf.map(function (pp) { return { u: base(pp[0]), p: pp[1] }; });
    return b;
  }

  // Every base, for the products of units and for tests.
  function allBases() {
    if (!all) {
      if (!text) load();
      all = Object.create(null);
      for (var at = basesAt; at >= 0 && at < text.length; at = text.indexOf("\n", at + 1)) {
        var space = text.indexOf(" ", at);
        var id = text.slice(at + 1, space);
        all[id] = id in made ? made[id] : baseAt(space + 1);
      }
    }
    return all;
  }

  // A unit as the names texts give it: a base's id (its own unit), or "#"
  // and an index into the units of their own.
  function unitOf(ref) {
    if (ref[0] !== "#") return base(ref).unit;
    if (!own) {
      own = JSON.parse(ownText).map(function (u) {
        var unit = u.terms.map(function (t) { return { u: base(t[0]), p: t[1] }; });
        if (u.oneReading) unit.oneReading = true;
        if (u.money) unit.money = u.money;
        return unit;
      });
    }
    return own[+ref.slice(1)];
  }

  // The unit a names text gives a name, or null; remembered in `found`.
  function entry(names, found, name) {
    if (name in found) return found[name];
    var unit = null;
    if (name.indexOf("|") < 0 && name.indexOf("=") < 0) {
      var key = "|" + name + "=";
      var at = names.indexOf(key);
      if (at >= 0) {
        var from = at + key.length;
        var to = names.indexOf("|", from);
        unit = unitOf(names.slice(from, to < 0 ? names.length : to));
      }
    }
    found[name] = unit;
    return unit;
  }

  // ---- compound units

  // Read only: a single unit gives its base's own vector.
  function unitDims(unit) {
    if (unit.length === 1 && unit[0].p === 1) return unit[0].u.d;
    var d = [0, 0, 0, 0, 0, 0, 0, 0];
    for (var i = 0; i < unit.length; i++) {
      var t = unit[i];
      for (var k = 0; k < N; k++) d[k] += t.u.d[k] * t.p;
    }
    return d;
  }

  function sameDims(a, b) {
    for (var k = 0; k < N; k++) if (a[k] !== b[k]) return false;
    return true;
  }

  // Size of one unit in SI (and US dollars for money). Money asks the rates.
  function baseFactor(b) {
    return b.cur ? Calc.money.factor(b.cur) : b.f;
  }

  function unitFactor(unit) {
    var f = 1;
    for (var i = 0; i < unit.length; i++) f *= Math.pow(baseFactor(unit[i].u), unit[i].p);
    return f;
  }

  var SUP = { 2: "²", 3: "³" };
  function power(sym, p) {
    if (p === 1) return sym;
    return sym + (SUP[p] || "^" + p);
  }

  // "km/h", "m²", "kg m/s²", "USD/kg"; plurals for words ("3 days").
  function unitSymbol(unit, value) {
    if (unit.length !== 1 || unit[0].p !== 1) return productSymbol(unit);
    var b = unit[0].u;
    return b.plural && value !== 1 ? b.plural : b.sym;
  }

  function productSymbol(unit) {
    var num = [], den = [];
    for (var i = 0; i < unit.length; i++) {
      var t = unit[i];
      if (t.p > 0) num.push(power(t.u.sym, t.p));
      else den.push(power(t.u.sym, -t.p));
    }
    var text = num.join(" ");
    if (den.length) text += "/" + den.join("/");
    return text;
  }

  // A reading of a thermometer: it converts with its scale's offset.
  function isTemperature(unit) {
    return unit.length === 1 && unit[0].p === 1 && unit[0].u.temp;
  }

  // A difference of two readings (21-unit-products.js).
  function isInterval(unit) {
    return unit.length === 1 && unit[0].p === 1 && !!unit[0].u.delta;
  }

  // value in `from` expressed in `to`, or null when the dimensions differ.
  // Temperatures shift by their offsets; fuel economies invert.
  function convert(v, from, to) {
    var df = unitDims(from), dt = unitDims(to);
    // Units of opposite dimensions convert only as fuel economies.
    if (!sameDims(df, dt)) return isFuel(from) || isFuel(to) ? Calc.units.inverted(v, from, to, df, dt) : null;
    if (isTemperature(from) && isTemperature(to)) {
      var kelvin = v * from[0].u.f + from[0].u.off;
      return (kelvin - to[0].u.off) / to[0].u.f;
    }
    return v * unitFactor(from) / unitFactor(to);
  }

  function isFuel(unit) {
    return unit.length === 1 && unit[0].u.fuel;
  }

  // Products and powers of units, fuel economies, differences of
  // temperatures and what is left of L/100 km (21-unit-products.js) are
  // used by few questions: the joined script holds them as
  // Calc.unitProductParts, run on the first call of one of these
  // stand-ins, which they replace.
  function later(name) {
    return function standIn() {
      Calc.unitProductParts();
      if (Calc.units[name] === standIn) throw new Error("the products of units did not load");
      return Calc.units[name].apply(null, arguments);
    };
  }

  // ---- looking names up

  function lookup(word) {
    if (!text) load();
    var unit = entry(exact, exactFound, word);
    if (unit) return unit;
    // A single capital means only what it means as written: "M" is no metre.
    if (word.length === 1 && word !== word.toLowerCase()) return null;
    return entry(lower, lowerFound, word.toLowerCase());
  }

  Calc.units = {
    get bases() { return allBases(); },
    base: base,
    // Units with parts, for naming products, in the tables' order: only
    // their lines are read.
    get named() {
      if (!named) {
        if (!text) load();
        named = [];
        for (var at = text.indexOf("\"partsOf\"", basesAt); at >= 0; at = text.indexOf("\"partsOf\"", at + 1)) {
          var line = text.lastIndexOf("\n", at);
          named.push(base(text.slice(line + 1, text.indexOf(" ", line))));
        }
      }
      return named;
    },
    dims: unitDims,
    sameDims: sameDims,
    factor: unitFactor,
    symbol: unitSymbol,
    baseFactor: baseFactor,
    combine: later("combine"),
    raised: later("raised"),
    rooted: later("rooted"),
    inverted: later("inverted"),
    interval: later("interval"),
    reading: later("reading"),
    inKm: later("inKm"),
    convert: convert,
    isTemperature: isTemperature,
    isInterval: isInterval,
    lookup: lookup,
    // Longest phrase of up to this many words that starts with the word.
    phraseLength: function (firstWordLower) {
      if (!text) load();
      // Keyed by the user's words: without a prototype, so that "toString"
      // or "constructor" is never found in it by accident.
      if (!phrases) phrases = Object.setPrototypeOf(JSON.parse(phrasesText), null);
      return phrases[firstWordLower] || 1;
    },
    // Whether a lowercase word is a unit's name, so that it can't be a
    // name of the sheet.
    isWord: function (lo) {
      if (!text) load();
      return lo.indexOf(" ") < 0 && !!(entry(lower, lowerFound, lo) || entry(exact, exactFound, lo));
    },
    get inch() { return base("in").unit; },
    get seconds() { return base("s").unit; },
    get durations() {
      return durations || (durations = { s: base("s"), min: base("min"), h: base("h"), day: base("day"),
        week: base("week"), month: base("month"), year: base("year") });
    }
  };
})(Calc);

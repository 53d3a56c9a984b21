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
  // as JSON in Calc.unitTables. They are read on first use (a question
  // without units, "2+2", never needs them). The names of the units stay
  // two texts of "|name=unit" entries, searched for each name the first
  // time it is looked up: a question uses a few names, and building a table
  // of every name costs far more than finding those.
  var data = null;
  var bases;       // id -> base
  var exact;       // the names read as written
  var lower;       // the names read in any letter case, in lowercase
  var phrases;     // first word (lowercase) -> longest phrase in words
  var named;       // units with parts, for naming products ("kWh", "km/h")
  var own = null;  // the units of their own (data.units), made on first use
  var durations = null;
  var exactFound = Object.create(null);   // name -> unit or null, once looked up
  var lowerFound = Object.create(null);

  function single(base) { return [{ u: base, p: 1 }]; }

  function load() {
    data = JSON.parse(Calc.unitTables);
    bases = Object.setPrototypeOf(data.bases, null);
    exact = data.exact;
    lower = data.lower;
    // Keyed by the user's words: without a prototype, so that "toString"
    // or "constructor" is never found in it by accident.
    phrases = Object.setPrototypeOf(data.phrases, null);
    // Each base is its own unit; named compounds learn their parts.
    named = [];
    for (var id in bases) {
      var b = bases[id];
      b.unit = single(b);
      if (b.partsOf) named.push(b);
    }
    for (var i = 0; i < named.length; i++) {
      named[i].parts = named[i].partsOf.map(function (pp) { return { u: bases[pp[0]], p: pp[1] }; });
    }
  }

  // A unit as the names texts give it: a base's id (its own unit), or "#"
  // and an index into the units of their own.
  function unitOf(ref) {
    if (ref[0] !== "#") return bases[ref].unit;
    if (!own) {
      own = data.units.map(function (u) {
        var unit = u.terms.map(function (t) { return { u: bases[t[0]], p: t[1] }; });
        if (u.oneReading) unit.oneReading = true;
        if (u.money) unit.money = u.money;
        return unit;
      });
    }
    return own[+ref.slice(1)];
  }

  // The unit a names text gives a name, or null; remembered in `found`.
  function entry(text, found, name) {
    if (name in found) return found[name];
    var unit = null;
    if (name.indexOf("|") < 0 && name.indexOf("=") < 0) {
      var key = "|" + name + "=";
      var at = text.indexOf(key);
      if (at >= 0) {
        var from = at + key.length;
        var to = text.indexOf("|", from);
        unit = unitOf(text.slice(from, to < 0 ? text.length : to));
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

  function isNone(d) {
    for (var k = 0; k < N; k++) if (d[k]) return false;
    return true;
  }

  function negated(a, b) {
    for (var k = 0; k < N; k++) if (a[k] !== -b[k]) return false;
    return !isNone(a);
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
    if (unit.length === 1 && unit[0].p === 1) {
      var b = unit[0].u;
      return b.plural && value !== 1 ? b.plural : b.sym;
    }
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

  function isTemperature(unit) {
    return unit.length === 1 && unit[0].p === 1 && unit[0].u.temp;
  }

  // value in `from` expressed in `to`, or null when the dimensions differ.
  // Temperatures shift by their offsets; fuel economies invert.
  function convert(v, from, to) {
    var df = unitDims(from), dt = unitDims(to);
    if (sameDims(df, dt)) {
      if (isTemperature(from) && isTemperature(to)) {
        var kelvin = v * from[0].u.f + from[0].u.off;
        return (kelvin - to[0].u.off) / to[0].u.f;
      }
      return v * unitFactor(from) / unitFactor(to);
    }
    if (negated(df, dt) && (isFuel(from) || isFuel(to))) {
      if (v === 0) return Infinity;
      return 1 / (v * unitFactor(from)) / unitFactor(to);
    }
    return null;
  }

  function isFuel(unit) {
    return unit.length === 1 && unit[0].u.fuel;
  }

  // Products and powers of units (21-unit-products.js) are used by few
  // questions: the joined script holds them as Calc.unitProductParts, run
  // on the first call of one of these stand-ins, which they replace.
  function later(name) {
    return function standIn() {
      Calc.unitProductParts();
      if (Calc.units[name] === standIn) throw new Error("the products of units did not load");
      return Calc.units[name].apply(null, arguments);
    };
  }

  // ---- looking names up

  function lookup(word) {
    if (!data) load();
    var unit = entry(exact, exactFound, word);
    if (unit) return unit;
    // A single capital means only what it means as written: "M" is no metre.
    if (word.length === 1 && word !== word.toLowerCase()) return null;
    return entry(lower, lowerFound, word.toLowerCase());
  }

  Calc.units = {
    get bases() {
      if (!data) load();
      return bases;
    },
    // Units with parts, for naming products.
    get named() {
      if (!data) load();
      return named;
    },
    dims: unitDims,
    sameDims: sameDims,
    isNone: isNone,
    factor: unitFactor,
    symbol: unitSymbol,
    baseFactor: baseFactor,
    combine: later("combine"),
    raised: later("raised"),
    rooted: later("rooted"),
    convert: convert,
    isTemperature: isTemperature,
    lookup: lookup,
    // Longest phrase of up to this many words that starts with the word.
    phraseLength: function (firstWordLower) {
      if (!data) load();
      return phrases[firstWordLower] || 1;
    },
    // Whether a lowercase word is a unit's name, so that it can't be a
    // name of the sheet.
    isWord: function (lo) {
      if (!data) load();
      return lo.indexOf(" ") < 0 && !!(entry(lower, lowerFound, lo) || entry(exact, exactFound, lo));
    },
    get inch() { return this.bases.in.unit; },
    get seconds() { return this.bases.s.unit; },
    get durations() {
      var b = this.bases;
      return durations || (durations = { s: b.s, min: b.min, h: b.h, day: b.day, week: b.week, month: b.month, year: b.year });
    }
  };
})(Calc);

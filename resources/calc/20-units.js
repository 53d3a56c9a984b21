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

  // A named unit's parts stand in for it in products, so that "mph × h"
  // cancels to miles.
  function expanded(unit) {
    var any = false;
    for (var i = 0; i < unit.length; i++) if (unit[i].u.parts) { any = true; break; }
    if (!any) return unit;
    var out = [];
    for (var j = 0; j < unit.length; j++) {
      var t = unit[j];
      if (!t.u.parts) { out.push(t); continue; }
      for (var k = 0; k < t.u.parts.length; k++) out.push({ u: t.u.parts[k].u, p: t.u.parts[k].p * t.p });
    }
    return out;
  }

  // Multiplies value·unitA by unitB^sign: terms of one base add their
  // powers, terms of one dimension are converted into the left one
  // ("km × m" is km²), and a product that leaves no dimension folds into a
  // plain number. Returns {v, u}; u is null for a plain number.
  function combine(v, unitA, unitB, sign) {
    var terms = expanded(unitA || []).map(function (t) { return { u: t.u, p: t.p }; });
    var right = expanded(unitB || []);
    for (var i = 0; i < right.length; i++) {
      var t = right[i];
      var p = t.p * sign;
      var found = -1;
      for (var j = 0; j < terms.length; j++) if (terms[j].u === t.u) { found = j; break; }
      if (found < 0) {
        for (var k = 0; k < terms.length; k++) {
          var other = terms[k].u;
          if (!other.temp && !t.u.temp && sameDims(other.d, t.u.d) && !isNone(other.d)) { found = k; break; }
        }
        if (found >= 0) v *= Math.pow(baseFactor(t.u) / baseFactor(terms[found].u), p);
      }
      if (found >= 0) terms[found].p += p;
      else terms.push({ u: t.u, p: p });
    }
    terms = terms.filter(function (x) { return x.p !== 0; });
    if (!terms.length) return { v: v, u: null };
    if (isNone(unitDims(terms))) return { v: v * unitFactor(terms), u: null };
    return { v: v, u: collapsed(terms) };
  }

  // A product that spells a named unit takes its name: km·h⁻¹ is km/h.
  function collapsed(terms) {
    if (terms.length < 2) return terms;
    if (!data) load();
    for (var i = 0; i < named.length; i++) {
      var parts = named[i].parts;
      if (parts.length !== terms.length) continue;
      var all = true;
      for (var j = 0; j < parts.length && all; j++) {
        var hit = false;
        for (var k = 0; k < terms.length; k++) if (terms[k].u === parts[j].u && terms[k].p === parts[j].p) hit = true;
        all = hit;
      }
      if (all) return named[i].unit;
    }
    return withProducts(terms);
  }

  // A product unit inside a longer one keeps its name, above or below the
  // line: "kWh/km", "EUR/kWh", not "kW h/km", "EUR/kW/h".
  function withProducts(terms) {
    for (var i = 0; i < named.length; i++) {
      var parts = named[i].parts;
      if (parts.length >= terms.length || parts.some(function (pp) { return pp.p < 0; })) continue;
      var at = [];
      var sign = 0;
      for (var j = 0; j < parts.length; j++) {
        for (var k = 0; k < terms.length; k++) {
          if (terms[k].u !== parts[j].u) continue;
          var s = terms[k].p === parts[j].p ? 1 : terms[k].p === -parts[j].p ? -1 : 0;
          if (s && (!sign || s === sign)) { sign = s; at.push(k); }
          break;
        }
      }
      if (at.length !== parts.length) continue;
      var out = [];
      for (var m = 0; m < terms.length; m++) {
        if (m === at[0]) out.push({ u: named[i].unit[0].u, p: sign });
        else if (at.indexOf(m) < 0) out.push(terms[m]);
      }
      return out;
    }
    return terms;
  }

  function raised(unit, n) {
    return collapsed(expanded(unit).map(function (t) { return { u: t.u, p: t.p * n }; }));
  }

  // The unit's square or cube root, or null when a power doesn't divide.
  function rooted(unit, n) {
    var out = [];
    var terms = expanded(unit);
    for (var i = 0; i < terms.length; i++) {
      if (terms[i].p % n !== 0) return null;
      out.push({ u: terms[i].u, p: terms[i].p / n });
    }
    return collapsed(out);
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
    dims: unitDims,
    sameDims: sameDims,
    isNone: isNone,
    factor: unitFactor,
    symbol: unitSymbol,
    combine: combine,
    raised: raised,
    rooted: rooted,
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

// SPDX-License-Identifier: MIT
// The arithmetic of compound units: products, quotients, powers and roots
// ("km/h × h", "m²", "√(m²)"), with the names of the products they make,
// and fuel economies, which convert between opposite dimensions.
// Loaded on first use (see the stand-ins in 20-units.js).
(function (Calc) {
  "use strict";

  var units = Calc.units;
  var unitDims = units.dims;
  var sameDims = units.sameDims;
  var unitFactor = units.factor;
  var baseFactor = units.baseFactor;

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
          // Readings of temperature keep their own terms; a difference of
          // them is degrees, which "kJ/K" cancels.
          var mixes = !other.temp && !t.u.temp || !!(other.delta || t.u.delta);
          if (mixes && sameDims(other.d, t.u.d) && !isNone(other.d)) { found = k; break; }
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
    var named = units.named;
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
    var named = units.named;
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

  function isNone(d) {
    for (var k = 0; k < d.length; k++) if (d[k]) return false;
    return true;
  }

  function negated(a, b) {
    for (var k = 0; k < a.length; k++) if (a[k] !== -b[k]) return false;
    return !isNone(a);
  }

  // convert() between units of opposite dimensions, one of them a fuel
  // economy ("30 mpg in l/100km").
  function inverted(v, from, to, df, dt) {
    if (negated(df, dt)) {
      if (v === 0) return Infinity;
      return 1 / (v * unitFactor(from)) / unitFactor(to);
    }
    return null;
  }

  // A difference of two readings of temperature ("90 °C - 30 °C"): degrees
  // of a scale without its offset, so that it converts by scale alone (1 K
  // = 1 °C = 1.8 °F). It shows as its scale does; later lines read it
  // written with "Δ" ("60 Δ°C", 56-amounts-more.js). One for each scale,
  // made on first use.
  var intervals = Object.create(null);
  function interval(unit) {
    var b = unit[0].u;
    if (b.delta) return unit;
    var made = intervals[b.id];
    if (!made) {
      var d = { id: "Δ" + b.id, sym: b.sym, f: b.f, d: b.d, off: 0, delta: b };
      made = intervals[b.id] = d.unit = [{ u: d, p: 1 }];
    }
    return made;
  }

  // The scale of a difference, whose readings it changes.
  function reading(unit) {
    return unit[0].u.delta ? unit[0].u.delta.unit : unit;
  }

  // "L/100 km" is litres per a length of 100 km (unit-definitions.js), a
  // length with no name to read or show: x, whose unit holds it at `at`,
  // with that length in km ("50 L / 5 L/100km" is 1,000 km).
  function inKm(x, at) {
    var p = x.u[at].p;
    var rest = x.u.slice(0, at).concat(x.u.slice(at + 1));
    var c = combine(x.v * Math.pow(100, p), rest, [{ u: units.base("m:k"), p: p }], 1);
    return { v: c.v, u: c.u, pct: x.pct, s: x.s, z: undefined };
  }

  units.combine = combine;
  units.raised = raised;
  units.rooted = rooted;
  units.inverted = inverted;
  units.interval = interval;
  units.reading = reading;
  units.inKm = inKm;
})(Calc);

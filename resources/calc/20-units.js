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

  function dims(spec) {
    var d = [0, 0, 0, 0, 0, 0, 0, 0];
    if (!spec) return d;
    var parts = spec.split(" ");
    for (var i = 0; i < parts.length; i++) {
      var k = DIMS.indexOf(parts[i][0]);
      d[k] += parts[i].length > 1 ? parseInt(parts[i].slice(1), 10) : 1;
    }
    return d;
  }

  var bases = Object.create(null);     // id -> base
  var exact = Object.create(null);     // name as written -> unit
  var lower = Object.create(null);     // lowercase name -> unit
  var phrases = Object.create(null);   // first word (lowercase) -> longest phrase in words
  var words = Object.create(null);     // every lowercase unit word, for names that can't be taken
  var named = [];                      // units with parts, for naming products ("kWh", "km/h")

  function single(base) { return [{ u: base, p: 1 }]; }

  function remember(name, unit, caseSensitive) {
    if (caseSensitive) {
      if (!(name in exact)) exact[name] = unit;
      // A name read in lowercase only still can't be a name of the sheet.
      if (name === name.toLowerCase() && name.indexOf(" ") < 0) words[name] = true;
      return;
    }
    var lo = name.toLowerCase();
    if (!(lo in lower)) lower[lo] = unit;
    // Most names are one word, with nothing to split.
    if (lo.indexOf(" ") < 0) {
      words[lo] = true;
      return;
    }
    var ws = lo.split(" ");
    if (!(ws[0] in phrases) || phrases[ws[0]] < ws.length) phrases[ws[0]] = ws.length;
  }

  // Names starting with "=" are read in exactly that letter case only.
  function alias(unit, names) {
    for (var i = 0; i < names.length; i++) {
      var n = names[i];
      if (n[0] === "=") {
        remember(n.slice(1), unit, true);
      } else {
        remember(n, unit, false);
      }
    }
  }

  // base(id, symbol, factor, dimensions, names, options)
  // options: plural (symbol for values other than 1), offset (temperature),
  // parts (what a named compound is made of), fine (money needing more
  // decimals), kind.
  function base(id, sym, factor, dimSpec, names, opt) {
    var b = { id: id, sym: sym, f: factor, d: dims(dimSpec), off: 0 };
    if (opt) for (var k in opt) b[k] = opt[k];
    bases[id] = b;
    var unit = single(b);
    b.unit = unit;
    remember(sym, unit, true);
    // Symbols read in any letter case, except single capitals ("K", "B",
    // "N") that only mean a unit as written.
    if (sym.length > 1 || sym === sym.toLowerCase()) remember(sym, unit, false);
    alias(unit, names);
    return b;
  }

  var PREFIXES = Calc.table({
    P: [1e15, "peta"], T: [1e12, "tera"], G: [1e9, "giga"], M: [1e6, "mega"], k: [1e3, "kilo"],
    h: [1e2, "hecto"], d: [1e-1, "deci"], c: [1e-2, "centi"], m: [1e-3, "milli"],
    "µ": [1e-6, "micro"], n: [1e-9, "nano"]
  });

  // Prefixed forms of a base: symbols in their exact case (and lowercase
  // unless told otherwise), and the prefix glued to every full name.
  function prefixed(b, list, fullNames, opt) {
    for (var i = 0; i < list.length; i++) {
      var p = list[i];
      var pre = PREFIXES[p];
      var sym = p + b.sym;
      var names = ["=" + sym];
      if (!(opt && opt.caseOnly)) names.push(sym.toLowerCase());
      if (p === "µ") names.push("=u" + b.sym, "=mc" + b.sym);
      for (var j = 0; j < fullNames.length; j++) names.push(pre[1] + fullNames[j]);
      base(b.id + ":" + p, sym, pre[0] * b.f, dimString(b.d), names, null);
    }
  }

  function dimString(d) {
    var out = [];
    for (var i = 0; i < N; i++) if (d[i]) out.push(DIMS[i] + (d[i] === 1 ? "" : d[i]));
    return out.join(" ");
  }

  function named_(id, sym, factor, dimSpec, names, partsOf) {
    var b = base(id, sym, factor, dimSpec, names, {});
    b.partsOf = partsOf;
    return b;
  }

  // The units, their names and their sizes, made by code here; the joined
  // script carries the tables this makes as data (Calc.unitTables, built
  // from this code at build time), which loads faster than running it.
  function define() {
    // ---- length
    var m = base("m", "m", 1, "L", ["metre", "metres", "meter", "meters"]);
    // Mega first so that a lowercase "mm" stays a millimetre: the mega form is
    // not made for lengths.
    prefixed(m, ["k", "c", "m", "µ", "n", "d"], ["metre", "metres", "meter", "meters"]);
    alias(bases["m:k"].unit, ["klick", "klicks", "kms"]);
    alias(bases["m:µ"].unit, ["micron", "microns"]);
    base("in", "in", 0.0254, "L", ["inch", "inches", "″"]);
    base("ft", "ft", 0.3048, "L", ["foot", "feet", "′"]);
    base("yd", "yd", 0.9144, "L", ["yds", "yard", "yards"]);
    base("mi", "mi", 1609.344, "L", ["mile", "miles"]);
    base("nmi", "nmi", 1852, "L", ["nautical mile", "nautical miles", "=NM"]);
    base("ly", "ly", 9460730472580800, "L", ["light year", "light years", "lightyear", "lightyears", "light-year", "light-years"]);
    base("au", "au", 149597870700, "L", ["astronomical unit", "astronomical units", "=AU"]);
    base("pc", "pc", 3.0856775814913673e16, "L", ["parsec", "parsecs"]);
    base("angstrom", "angstrom", 1e-10, "L", ["Å", "angstroms", "ångström"], { plural: "angstroms" });
    base("mil", "mil", 2.54e-5, "L", ["mils", "thou"]);
    base("furlong", "furlong", 201.168, "L", ["furlongs"], { plural: "furlongs" });
    base("fathom", "fathom", 1.8288, "L", ["fathoms"], { plural: "fathoms" });
    base("league", "league", 4828.032, "L", ["leagues"], { plural: "leagues" });
    // Screen and type: a CSS pixel is 1/96 in, a point 1/72 in, em and rem 16 px.
    base("px", "px", 0.0254 / 96, "L", ["pixel", "pixels"]);
    var pt = base("pt", "pt", 0.0254 / 72, "L", []);
    // Points in words are type, never pints ("1 qt in pt" is in pints).
    var points = single(pt);
    points.oneReading = true;
    alias(points, ["point", "points", "typographic point", "typographic points"]);
    base("pica", "pica", 0.0254 / 6, "L", ["picas"], { plural: "picas" });
    base("em", "em", 16 * 0.0254 / 96, "L", ["ems"]);
    base("rem", "rem", 16 * 0.0254 / 96, "L", ["rems"]);

    // ---- area
    base("ha", "ha", 1e4, "L2", ["hectare", "hectares"]);
    base("acre", "acre", 4046.8564224, "L2", ["acres", "ac"], { plural: "acres" });

    // ---- volume (US customary by default; imperial when named)
    var L = base("L", "L", 1e-3, "L3", ["=l", "litre", "litres", "liter", "liters", "ℓ", "ltr"]);
    prefixed(L, ["m", "c", "d", "h"], ["litre", "litres", "liter", "liters"]);
    base("tsp", "tsp", 4.92892159375e-6, "L3", ["tsps", "teaspoon", "teaspoons", "us tsp", "us teaspoon", "us teaspoons"]);
    base("tbsp", "tbsp", 1.478676478125e-5, "L3", ["tbsps", "tbs", "tablespoon", "tablespoons", "us tbsp", "us tablespoon", "us tablespoons"]);
    base("floz", "fl oz", 2.95735295625e-5, "L3", ["floz", "fl oz", "fl. oz", "fluid ounce", "fluid ounces", "us fl oz", "us fluid ounce", "us fluid ounces"]);
    base("cup", "cup", 2.365882365e-4, "L3", ["cups", "us cup", "us cups"], { plural: "cups" });
    base("pint", "pint", 4.73176473e-4, "L3", ["pints", "us pint", "us pints"], { plural: "pints" });
    base("quart", "qt", 9.46352946e-4, "L3", ["quart", "quarts", "us quart", "us quarts"]);
    base("gal", "gal", 3.785411784e-3, "L3", ["gallon", "gallons", "us gal", "us gallon", "us gallons"]);
    base("impfloz", "imp fl oz", 2.84130625e-5, "L3", ["imperial fluid ounce", "imperial fluid ounces", "uk fl oz", "imp fl oz"]);
    base("imppint", "imp pint", 5.6826125e-4, "L3", ["imperial pint", "imperial pints", "uk pint", "uk pints", "imp pints"]);
    base("impquart", "imp qt", 1.1365225e-3, "L3", ["imperial quart", "imperial quarts", "uk quart", "uk quarts"]);
    base("impgal", "imp gal", 4.54609e-3, "L3", ["imperial gallon", "imperial gallons", "uk gallon", "uk gallons", "imp gallon", "imp gallons"]);
    base("metriccup", "metric cup", 2.5e-4, "L3", ["metric cups"], { plural: "metric cups" });
    base("bbl", "bbl", 0.158987294928, "L3", ["barrel", "barrels", "oil barrel", "oil barrels"]);

    // ---- mass
    var g = base("g", "g", 1e-3, "M", ["gram", "grams", "gramme", "grammes", "gr"]);
    prefixed(g, ["k", "m", "µ"], ["gram", "grams", "gramme", "grammes"]);
    alias(bases["g:k"].unit, ["kgs", "kilo", "kilos"]);
    base("t", "t", 1000, "M", ["=t", "tonne", "tonnes", "metric ton", "metric tons", "metric tonne", "metric tonnes"]);
    var lb = base("lb", "lb", 0.45359237, "M", ["lbs", "lbm"]);
    // "pounds" weigh, unless the other side of the sum is money: then they
    // are pounds sterling ("50 pounds in dollars").
    var pounds = [{ u: lb, p: 1 }];
    pounds.money = "GBP";
    alias(pounds, ["pound", "pounds"]);
    base("oz", "oz", 0.028349523125, "M", ["ounce", "ounces"]);
    base("st", "st", 6.35029318, "M", ["stone", "stones"]);
    base("ton", "ton", 907.18474, "M", ["tons", "short ton", "short tons", "us ton", "us tons"], { plural: "tons" });
    base("longton", "long ton", 1016.0469088, "M", ["long tons", "uk ton", "uk tons", "imperial ton", "imperial tons"], { plural: "long tons" });
    base("ct", "ct", 2e-4, "M", ["carat", "carats"]);
    base("ozt", "ozt", 0.0311034768, "M", ["troy ounce", "troy ounces", "oz t"]);
    base("grain", "grain", 6.479891e-5, "M", ["grains"], { plural: "grains" });

    // ---- time
    var s = base("s", "s", 1, "T", ["=s", "sec", "secs", "second", "seconds"]);
    prefixed(s, ["m", "µ", "n"], ["second", "seconds"]);
    alias(bases["s:m"].unit, ["msec", "msecs"]);
    base("min", "min", 60, "T", ["mins", "minute", "minutes"]);
    base("h", "h", 3600, "T", ["=h", "hr", "hrs", "hour", "hours"]);
    base("day", "day", 86400, "T", ["=d", "days"], { plural: "days" });
    base("week", "week", 604800, "T", ["weeks", "wk", "wks"], { plural: "weeks" });
    base("fortnight", "fortnight", 1209600, "T", ["fortnights"], { plural: "fortnights" });
    base("month", "month", 2629746, "T", ["months", "mo", "mos"], { plural: "months" });
    base("year", "year", 31556952, "T", ["years", "yr", "yrs"], { plural: "years" });
    base("decade", "decade", 315569520, "T", ["decades"], { plural: "decades" });
    base("century", "century", 3155695200, "T", ["centuries"], { plural: "centuries" });

    // ---- temperature: a factor and an offset from kelvin
    base("K", "K", 1, "K", ["=K", "kelvin", "kelvins", "degrees kelvin"], { temp: true });
    base("degC", "°C", 1, "K", ["°C", "℃", "=C", "degc", "deg c", "celsius", "centigrade", "degree celsius", "degrees celsius", "degrees c", "degree c", "° c"], { temp: true, off: 273.15 });
    base("degF", "°F", 5 / 9, "K", ["°F", "℉", "=F", "degf", "deg f", "fahrenheit", "degree fahrenheit", "degrees fahrenheit", "degrees f", "degree f", "° f"], { temp: true, off: 459.67 * 5 / 9 });
    base("degR", "°R", 5 / 9, "K", ["rankine", "degrees rankine"], { temp: true });

    // ---- speed
    named_("kmh", "km/h", 1000 / 3600, "L T-1", ["kph", "kmh", "kmph", "km/hr", "kilometres per hour", "kilometers per hour"], [["m:k", 1], ["h", -1]]);
    named_("mph", "mph", 1609.344 / 3600, "L T-1", ["mi/h", "mi/hr", "miles per hour"], [["mi", 1], ["h", -1]]);
    named_("knot", "kn", 1852 / 3600, "L T-1", ["kt", "kts", "knot", "knots"], [["nmi", 1], ["h", -1]]);
    named_("fps", "ft/s", 0.3048, "L T-1", ["fps", "feet per second"], [["ft", 1], ["s", -1]]);
    named_("mps", "m/s", 1, "L T-1", ["mps", "metres per second", "meters per second"], [["m", 1], ["s", -1]]);

    // ---- data: kB is 1000 bytes, KiB 1024; a lowercase "mb" is a megabyte
    base("bit", "bit", 1, "D", ["bits"], { plural: "bits" });
    var B = base("B", "B", 8, "D", ["=B", "byte", "bytes"]);
    prefixed(B, ["k", "M", "G", "T", "P"], ["byte", "bytes"]);
    alias(bases["B:k"].unit, ["=KB"]);
    [["Ki", 1024, "kibi"], ["Mi", 1048576, "mebi"], ["Gi", 1073741824, "gibi"], ["Ti", 1099511627776, "tebi"], ["Pi", 1125899906842624, "pebi"]]
      .forEach(function (p) {
        base("B:" + p[0], p[0] + "B", 8 * p[1], "D", [(p[0] + "B").toLowerCase(), p[2] + "byte", p[2] + "bytes"]);
      });
    [["k", 1e3, "kilo"], ["M", 1e6, "mega"], ["G", 1e9, "giga"], ["T", 1e12, "tera"]].forEach(function (p) {
      base("bit:" + p[0], p[0] + "bit", p[1], "D", ["=" + p[0] + "b", (p[0] + "bit").toLowerCase(), p[2] + "bit", p[2] + "bits"]);
      named_("bps:" + p[0], p[0] + "bps", p[1], "D T-1", [(p[0] + "bps").toLowerCase()], [["bit:" + p[0], 1], ["s", -1]]);
    });
    alias(bases["bit:k"].unit, ["=Kb", "=Kbit"]);
    named_("bps", "bps", 1, "D T-1", ["bits per second"], [["bit", 1], ["s", -1]]);

    // ---- energy and power
    var J = base("J", "J", 1, "M L2 T-2", ["=J", "joule", "joules"]);
    prefixed(J, ["k", "M", "G"], ["joule", "joules"]);
    base("cal", "cal", 4.184, "M L2 T-2", ["calorie", "calories", "small calorie", "small calories"]);
    base("kcal", "kcal", 4184, "M L2 T-2", ["=Cal", "kilocalorie", "kilocalories", "food calorie", "food calories", "kcals"]);
    var W = base("W", "W", 1, "M L2 T-3", ["=W", "watt", "watts"]);
    prefixed(W, ["M", "k", "G", "m"], ["watt", "watts"]);
    named_("Wh", "Wh", 3600, "M L2 T-2", ["watt hour", "watt hours", "watt-hour", "watt-hours"], [["W", 1], ["h", 1]]);
    [["k", 1e3, "kilo"], ["M", 1e6, "mega"], ["G", 1e9, "giga"]].forEach(function (p) {
      named_("Wh:" + p[0], p[0] + "Wh", p[1] * 3600, "M L2 T-2",
        [(p[0] + "Wh").toLowerCase(), p[2] + "watt hour", p[2] + "watt hours", p[2] + "watt-hour", p[2] + "watt-hours"],
        [["W:" + p[0], 1], ["h", 1]]);
    });
    base("eV", "eV", 1.602176634e-19, "M L2 T-2", ["electronvolt", "electronvolts", "electron volt", "electron volts"]);
    base("BTU", "BTU", 1055.05585262, "M L2 T-2", ["btus", "british thermal unit", "british thermal units"]);
    base("therm", "therm", 105505585.262, "M L2 T-2", ["therms"], { plural: "therms" });
    base("erg", "erg", 1e-7, "M L2 T-2", ["ergs"]);
    base("hp", "hp", 745.69987158227022, "M L2 T-3", ["horsepower", "bhp"]);
    base("metrichp", "PS", 735.49875, "M L2 T-3", ["metric horsepower"]);

    // ---- pressure and force
    var Pa = base("Pa", "Pa", 1, "M L-1 T-2", ["pa", "pascal", "pascals"]);
    prefixed(Pa, ["h", "k", "M"], ["pascal", "pascals"]);
    base("bar", "bar", 1e5, "M L-1 T-2", ["bars"]);
    base("mbar", "mbar", 100, "M L-1 T-2", ["millibar", "millibars"]);
    base("atm", "atm", 101325, "M L-1 T-2", ["atmosphere", "atmospheres"]);
    base("psi", "psi", 6894.757293168361, "M L-1 T-2", ["pounds per square inch", "lbf/in²"]);
    base("mmHg", "mmHg", 133.322387415, "M L-1 T-2", ["mmhg", "millimetres of mercury", "millimeters of mercury"]);
    base("inHg", "inHg", 25.4 * bases.mmHg.f, "M L-1 T-2", ["inhg", "inch of mercury", "inches of mercury"]);
    base("torr", "torr", 101325 / 760, "M L-1 T-2", []);
    var Nw = base("N", "N", 1, "M L T-2", ["=N", "newton", "newtons"]);
    prefixed(Nw, ["k"], ["newton", "newtons"]);
    base("lbf", "lbf", 4.4482216152605, "M L T-2", ["pound force", "pounds force", "pound-force"]);
    base("kgf", "kgf", 9.80665, "M L T-2", ["kilogram force", "kilograms force", "kilopond"]);

    // ---- angle
    base("rad", "rad", 1, "A", ["rads", "radian", "radians"]);
    base("deg", "°", Math.PI / 180, "A", ["=°", "deg", "degs", "degree", "degrees"]);
    base("grad", "grad", Math.PI / 200, "A", ["grads", "gradian", "gradians"]);
    base("arcmin", "arcmin", Math.PI / 10800, "A", ["arcminute", "arcminutes", "arcmins"]);
    base("arcsec", "arcsec", Math.PI / 648000, "A", ["arcsecond", "arcseconds", "arcsecs"]);
    base("turn", "turn", 2 * Math.PI, "A", ["revolution", "revolutions", "rev", "revs"]);

    // ---- frequency
    var Hz = base("Hz", "Hz", 1, "T-1", ["hz", "hertz"]);
    prefixed(Hz, ["k", "M", "G"], ["hertz"]);
    base("rpm", "rpm", 1 / 60, "T-1", ["revolutions per minute", "rev/min"]);
    base("bpm", "bpm", 1 / 60, "T-1", ["beats per minute"]);

    // ---- fuel economy: distance per volume and volume per distance are
    // converted into each other as inverses
    named_("mpg", "mpg", 1609.344 / 3.785411784e-3, "L-2", ["miles per gallon", "us mpg", "mpg us"], [["mi", 1], ["gal", -1]]);
    named_("mpgimp", "mpg imp", 1609.344 / 4.54609e-3, "L-2", ["imperial mpg", "uk mpg", "mpg uk", "miles per imperial gallon"], [["mi", 1], ["impgal", -1]]);
    named_("kmpl", "km/L", 1e6, "L-2", ["kpl", "km/l", "kmpl", "kilometres per litre", "kilometers per liter"], [["m:k", 1], ["L", -1]]);
    base("lp100km", "L/100 km", 1e-8, "L2", ["l/100km", "l/100 km", "litres per 100 km", "liters per 100 km", "litres per 100 kilometres", "liters per 100 kilometers"], { fuel: true });
    bases.mpg.fuel = bases.mpgimp.fuel = bases.kmpl.fuel = true;
    // L/100 km is litres per a length of 100 km, so that "350 km × 6.5 L/100 km"
    // is litres. That length has no name of its own to read.
    var hkm = { id: "hkm", sym: "100 km", f: 1e5, d: dims("L"), off: 0 };
    hkm.unit = single(hkm);
    bases.hkm = hkm;
    bases.lp100km.partsOf = [["L", 1], ["hkm", -1]];

    // ---- electricity
    var V = base("V", "V", 1, "M L2 T-3 I-1", ["=V", "volt", "volts"]);
    prefixed(V, ["m", "k"], ["volt", "volts"]);
    var A = base("A", "A", 1, "I", ["=A", "amp", "amps", "ampere", "amperes"]);
    prefixed(A, ["m"], ["amp", "amps", "ampere", "amperes"]);
    base("ohm", "ohm", 1, "M L2 T-3 I-2", ["ohms", "Ω"], { plural: "ohms" });
    base("mAh", "mAh", 3.6, "I T", ["mah", "milliamp hour", "milliamp hours"]);

    // Squares and cubes written as one word: "sqft", "cbm", "cc".
    [["sqm", "m", 2], ["sqkm", "m:k", 2], ["sqcm", "m:c", 2], ["sqmm", "m:m", 2], ["sqft", "ft", 2], ["sq.ft", "ft", 2],
      ["sqin", "in", 2], ["sqyd", "yd", 2], ["sqmi", "mi", 2], ["cbm", "m", 3], ["cc", "m:c", 3], ["ccm", "m:c", 3],
      ["cuft", "ft", 3], ["cuin", "in", 3], ["cuyd", "yd", 3]].forEach(function (a) {
      alias([{ u: bases[a[1]], p: a[2] }], [a[0]]);
    });
  }

  // The tables as data: the bases in the order they were made, and each
  // name's unit as the id of a base (its own unit) or an index into `units`
  // (a unit of its own: squares, "points", "pounds").
  function tables() {
    var own = [];
    function ref(unit) {
      if (unit.length === 1 && unit[0].p === 1 && unit[0].u.unit === unit) return unit[0].u.id;
      var i = own.indexOf(unit);
      if (i < 0) {
        i = own.length;
        own.push(unit);
      }
      return i;
    }
    var out = { bases: [], exact: {}, lower: {}, phrases: phrases, words: Object.keys(words), units: null };
    for (var id in bases) {
      var b = bases[id], copy = {};
      for (var k in b) if (k !== "unit" && k !== "parts") copy[k] = b[k];
      out.bases.push(copy);
    }
    for (var e in exact) out.exact[e] = ref(exact[e]);
    for (var l in lower) out.lower[l] = ref(lower[l]);
    out.units = own.map(function (u) {
      return { terms: u.map(function (t) { return [t.u.id, t.p]; }), oneReading: !!u.oneReading, money: u.money || null };
    });
    return out;
  }

  function restore(data) {
    data.bases.forEach(function (b) {
      b.unit = single(b);
      bases[b.id] = b;
    });
    var own = data.units.map(function (u) {
      var unit = u.terms.map(function (t) { return { u: bases[t[0]], p: t[1] }; });
      if (u.oneReading) unit.oneReading = true;
      if (u.money) unit.money = u.money;
      return unit;
    });
    function unitOf(r) { return typeof r === "number" ? own[r] : bases[r].unit; }
    for (var e in data.exact) exact[e] = unitOf(data.exact[e]);
    for (var l in data.lower) lower[l] = unitOf(data.lower[l]);
    for (var p in data.phrases) phrases[p] = data.phrases[p];
    data.words.forEach(function (w) { words[w] = true; });
  }

  if (typeof Calc.unitTables === "string") restore(JSON.parse(Calc.unitTables));
  else define();

  // Named compounds learn their parts once every base exists.
  for (var id in bases) {
    var b = bases[id];
    if (!b.partsOf) continue;
    b.parts = b.partsOf.map(function (pp) { return { u: bases[pp[0]], p: pp[1] }; });
    named.push(b);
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
    if (word in exact) return exact[word];
    // A single capital means only what it means as written: "M" is no metre.
    if (word.length === 1 && word !== word.toLowerCase()) return null;
    var lo = word.toLowerCase();
    return lo in lower ? lower[lo] : null;
  }

  Calc.units = {
    bases: bases,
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
    phraseLength: function (firstWordLower) { return phrases[firstWordLower] || 1; },
    isWord: function (lo) { return lo in words; },
    length: single(bases.m),
    inch: bases.in.unit,
    seconds: bases.s.unit,
    durations: { s: bases.s, min: bases.min, h: bases.h, day: bases.day, week: bases.week, month: bases.month, year: bases.year },
    // The tables as data, for the build and for tests.
    tables: tables,
    count: function () { return Object.keys(exact).length + Object.keys(lower).length; }
  };
})(Calc);

// SPDX-License-Identifier: MIT
// The units, their names and their sizes, as code: run at build time (after
// 00-base.js) to make the tables the calculation script carries as data.
// The script itself never runs this: reading the tables is far cheaper.
//
// Calc.unitDefinitions.tables() gives the tables as 20-units.js reads them;
// lookup(word) reads a name as the script does, for the test that holds
// the tables and these definitions to each other.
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
    base("turn", "turn", 2 * Math.PI, "A", ["turns", "revolution", "revolutions", "rev", "revs"], { plural: "turns" });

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
    // Answers write "ohm": an answer's unit is ASCII letters, so that it
    // sums and converts. Ω is read as the Greek capital and as the Ohm sign.
    var ohm = base("ohm", "ohm", 1, "M L2 T-3 I-2", ["ohms", "Ω", "=Ω", "=\u2126"], { plural: "ohms" });
    prefixed(ohm, ["m", "k", "M"], ["ohm", "ohms"]);
    ["m", "k", "M"].forEach(function (p) {
      alias(bases["ohm:" + p].unit, ["=" + p + "Ω", "=" + p + "\u2126"]);
    });
    alias(bases["ohm:k"].unit, ["kilohm", "kilohms"]);
    alias(bases["ohm:M"].unit, ["megohm", "megohms"]);
    base("mAh", "mAh", 3.6, "I T", ["mah", "milliamp hour", "milliamp hours"]);

    // Squares and cubes written as one word: "sqft", "cbm", "cc".
    [["sqm", "m", 2], ["sqkm", "m:k", 2], ["sqcm", "m:c", 2], ["sqmm", "m:m", 2], ["sqft", "ft", 2], ["sq.ft", "ft", 2],
      ["sqin", "in", 2], ["sqyd", "yd", 2], ["sqmi", "mi", 2], ["cbm", "m", 3], ["cc", "m:c", 3], ["ccm", "m:c", 3],
      ["cuft", "ft", 3], ["cuin", "in", 3], ["cuyd", "yd", 3]].forEach(function (a) {
      alias([{ u: bases[a[1]], p: a[2] }], [a[0]]);
    });
  }

  // The tables as the text 20-units.js reads: the names read as written
  // and in any letter case, each a text of "|name=unit" entries, the unit
  // being the id of a base (its own unit) or "#" and an index into the
  // units of their own (squares, "points", "pounds"); the longest phrase
  // starting with a word; the units of their own; then the bases in the
  // order they were made, a line "id {base}" each. One line each, so that
  // a base is found by its id without reading the others. The unit words
  // are not in them: they are the names of one lowercase word.
  function tables() {
    var own = [];
    function ref(unit) {
      if (unit.length === 1 && unit[0].p === 1 && unit[0].u.unit === unit) return unit[0].u.id;
      var i = own.indexOf(unit);
      if (i < 0) {
        i = own.length;
        own.push(unit);
      }
      return "#" + i;
    }
    function text(names) {
      return Object.keys(names).map(function (n) {
        if (/[|=\n]/.test(n)) throw new Error("A unit's name holds |, = or a line break: " + n);
        return "|" + n + "=" + ref(names[n]);
      }).join("");
    }
    var lines = [text(exact), text(lower), JSON.stringify(phrases)];
    lines.push(JSON.stringify(own.map(function (u) {
      return { terms: u.map(function (t) { return [t.u.id, t.p]; }), oneReading: !!u.oneReading, money: u.money || null };
    })));
    for (var id in bases) {
      if (/[ \n]/.test(id)) throw new Error("A unit's id holds a space or a line break: " + id);
      var b = bases[id], copy = {};
      for (var k in b) if (k !== "unit") copy[k] = b[k];
      lines.push(id + " " + JSON.stringify(copy));
    }
    return lines.join("\n");
  }

  function lookup(word) {
    if (word in exact) return exact[word];
    if (word.length === 1 && word !== word.toLowerCase()) return null;
    var lo = word.toLowerCase();
    return lo in lower ? lower[lo] : null;
  }

  define();

  Calc.unitDefinitions = {
    tables: tables,
    lookup: lookup,
    bases: bases,
    names: function () { return Object.keys(exact).concat(Object.keys(lower)); },
    words: words
  };
})(Calc);

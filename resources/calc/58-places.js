// SPDX-License-Identifier: MIT
// Place names for time zones, searched in the tables of 57-place-tables.js
// and in the system's list of zones.
(function (Calc) {
  "use strict";

  // Older names of zones that the database has renamed: places too.
  var RENAMED = Calc.table({
    "Africa/Asmera": "Africa/Asmara", "America/Buenos_Aires": "America/Argentina/Buenos_Aires",
    "America/Catamarca": "America/Argentina/Catamarca", "America/Cordoba": "America/Argentina/Cordoba",
    "America/Jujuy": "America/Argentina/Jujuy", "America/Mendoza": "America/Argentina/Mendoza",
    "America/Coral_Harbour": "America/Atikokan", "America/Godthab": "America/Nuuk",
    "America/Indianapolis": "America/Indiana/Indianapolis", "America/Louisville": "America/Kentucky/Louisville",
    "America/Montreal": "America/Toronto", "Asia/Calcutta": "Asia/Kolkata", "Asia/Katmandu": "Asia/Kathmandu",
    "Asia/Rangoon": "Asia/Yangon", "Asia/Saigon": "Asia/Ho_Chi_Minh", "Atlantic/Faeroe": "Atlantic/Faroe",
    "Europe/Kiev": "Europe/Kyiv", "Pacific/Enderbury": "Pacific/Kanton", "Pacific/Ponape": "Pacific/Pohnpei",
    "Pacific/Truk": "Pacific/Chuuk",
  });

  // Zone cities that are everyday words, or a holiday, on their own.
  var NOT_ALONE = Calc.table({ center: true, christmas: true, easter: true, wake: true });

  // "São Paulo" → "sao paulo", "St. John's" → "saint johns", "Port-au-Prince" → "port au prince".
  function key(text) {
    if (/[^a-z ]/.test(text)) text = plainKey(text);
    return text.startsWith("st ") ? "saint " + text.slice(3) : text;
  }

  // Most keys are plain words already: the patterns for the rest are made
  // only when one is not.
  function plainKey(text) {
    return text.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase()
      .replace(/['’.]/g, "").replace(/[_\-\s]+/g, " ").trim();
  }

  // Zones that the database has since folded into a neighbour: their names
  // still read as before.
  var FOLDED = "America/Nipigon\nAmerica/Pangnirtung\nAmerica/Rainy_River\nAmerica/Santa_Isabel\n" +
    "America/Thunder_Bay\nAmerica/Yellowknife\nAsia/Choibalsan\nAustralia/Currie\nEurope/Uzhgorod\n" +
    "Europe/Zaporozhye\nPacific/Johnston";

  var SPECIAL = Calc.table({
    "utc": ["utc", "UTC"], "gmt": ["utc", "GMT"], "ut": ["utc", "UTC"], "zulu": ["utc", "UTC"],
    "coordinated universal": ["utc", "UTC"], "greenwich mean": ["utc", "GMT"], "universal": ["utc", "UTC"],
    "local": ["local", null], "here": ["local", null],
  });

  // The most words in one place name ("Saint Vincent and the Grenadines"):
  // a test checks that no name has more.
  var MOST_WORDS = 5;

  // A question names a place or two, so a name is found by searching the
  // text of the tables and of the zone list, never by making a table of
  // thousands of names. Made on first use:
  //   rows, rowsLower   the tables as written, and in lower case with "|"
  //                     and line ends as "," so that ",name," finds a place
  //   abbrFrom          where the abbreviations begin in them
  //   zones, zonesLower "\nArea/City\n...": the database's places, then
  //                     older names, as listed and as keys ("_" and "-" as
  //                     spaces); where two share a city, the first wins
  var rows = null, rowsLower, abbrFrom, zones, zonesLower;

  function prepare() {
    var t = Calc.placeTables();
    var head = t.cities + t.regions + t.countries + t.mainZones;
    abbrFrom = head.length;
    rows = head + t.abbreviations;
    rowsLower = rows.toLowerCase().replace(/[|\n]/g, ",");
    var listed = null;
    try {
      listed = typeof zoneNames === "function" ? zoneNames() : null;
    } catch (e) {
      listed = null;
    }
    if (!listed) {
      try {
        listed = Intl.supportedValuesOf("timeZone").filter(function (z) {
          return z.indexOf("/") > 0 && !z.startsWith("Etc/");
        }).join("\n");
      } catch (e) {
        listed = "";
      }
    }
    zones = "\n" + listed + "\n" + Object.keys(RENAMED).join("\n") + "\n" + Object.values(RENAMED).join("\n") +
      "\n" + FOLDED + "\n";
    zonesLower = zones.toLowerCase().replace(/[_-]/g, " ");
  }

  // The host searches the same texts where it can: the tables and the zone
  // list stay out of the script.
  var host = typeof placeFind === "function" ? placeFind : null;

  // {id, label, kind} of a key, or null.
  function find(k) {
    if (typeof k !== "string" || !k || /[,|\n]/.test(k)) return null;
    if (Calc.hasOwn(SPECIAL, k)) return { id: SPECIAL[k][0] === "local" ? "" : null, label: SPECIAL[k][1], kind: SPECIAL[k][0] };
    var found = host ? host(k) : null;
    if (found === "") return null;
    if (found !== null) {
      var parts = found.split("\n");
      return { id: parts[1], label: parts[2], kind: parts[0] };
    }
    if (rows === null) prepare();
    var slash = k.indexOf("/") >= 0;
    var at = slash ? -1 : rowsLower.indexOf("," + k + ",");
    if (at >= 0) {
      var start = rows.lastIndexOf("\n", at) + 1;
      return { id: rows.slice(start, rows.indexOf("|", start)), label: rows.substr(at + 1, k.length),
        kind: at >= abbrFrom ? "abbr" : "city" };
    }
    var listed = slash ? zoneLine("\n" + k + "\n") : zoneCity(k);
    if (listed === null) return null;
    var zone = RENAMED[listed] || listed;
    return { id: zone, label: zone.slice(zone.lastIndexOf("/") + 1).replace(/_/g, " "), kind: "city" };
  }

  // The zone on the first line of the list that holds `needle`, which
  // starts with the "/" or the line end before the key.
  function zoneLine(needle) {
    var at = zonesLower.indexOf(needle);
    if (at < 0) return null;
    var start = zones.lastIndexOf("\n", at) + 1;
    return zones.slice(start, zones.indexOf("\n", at + 1));
  }

  // The first zone whose city, or older name's city, has the key `k`:
  // "kolkata", "calcutta". A city written "St ..." has the key "saint ...".
  function zoneCity(k) {
    if (NOT_ALONE[k] || k.startsWith("st ")) return null;
    var needle = "/" + k + "\n";
    if (k.startsWith("saint ")) {
      var short = "/st " + k.slice(6) + "\n";
      var at = zonesLower.indexOf(short);
      var full = zonesLower.indexOf(needle);
      if (at >= 0 && (full < 0 || at < full)) needle = short;
    }
    return zoneLine(needle);
  }

  // Whether a key names a place. Checking a name asks about the same few
  // words on every line of a sheet ("rent", "buy"), and a time question
  // about the same runs of words ("in london", "in"), and each search reads
  // the whole text of the tables: the answers are kept.
  var named = Object.create(null);
  var namedCount = 0;
  function remember(k, known) {
    if (++namedCount > 10000) {
      named = Object.create(null);
      namedCount = 1;
    }
    named[k] = known;
  }

  function has(k) {
    if (typeof k !== "string") return find(k) !== null;
    var known = named[k];
    if (known === undefined) {
      known = find(k) !== null;
      remember(k, known);
    }
    return known;
  }

  // The zone a place name stands for, or null. Only that a key is no place
  // is kept from one question to the next: a place is a new object each time.
  function lookup(name) {
    if (typeof name === "string" && named[name] === false) return null;
    var p = find(name);
    if (typeof name === "string" && named[name] === undefined) remember(name, p !== null);
    if (!p) return null;
    if (p.kind === "utc") {
      var z = Calc.time.fixedZone(0);
      z.label = p.label;
      return z;
    }
    if (p.kind === "local") return Calc.time.localZone();
    return p;
  }

  Calc.places = {
    lookup: lookup,
    key: key,
    longest: function () {
      return MOST_WORDS;
    },
    has: has,
    // What names are found in, for checking the search against a plain
    // table of every name; and the script's own search, for checking it too.
    searchHere: function () {
      host = null;
    },
    sources: function () {
      if (rows === null) prepare();
      return { rows: rows, abbrFrom: abbrFrom, zones: zones.slice(1, -1).split("\n"), renamed: RENAMED,
        notAlone: NOT_ALONE, special: SPECIAL, folded: FOLDED.split("\n") };
    },
  };
})(Calc);

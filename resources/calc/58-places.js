// SPDX-License-Identifier: MIT
// Place names for time zones, searched in the tables of 57-place-tables.js
// and in the system's list of zones: by the host where it can, else by
// 58-places-search.js.
(function (Calc) {
  "use strict";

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

  var SPECIAL = Calc.table({
    "utc": ["utc", "UTC"], "gmt": ["utc", "GMT"], "ut": ["utc", "UTC"], "zulu": ["utc", "UTC"],
    "coordinated universal": ["utc", "UTC"], "greenwich mean": ["utc", "GMT"], "universal": ["utc", "UTC"],
    "local": ["local", null], "here": ["local", null],
  });

  // The most words in one place name ("Saint Vincent and the Grenadines"):
  // a test checks that no name has more.
  var MOST_WORDS = 5;

  // The host searches the tables and the zone list where it can: they and
  // the script's own search of them (58-places-search.js, a part run on
  // first need) stay out of the script.
  var host = typeof placeFind === "function" ? placeFind : null;

  function ownSearch() {
    if (!Calc.placeSearch) Calc.placeSearchParts();
    return Calc.placeSearch;
  }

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
    return ownSearch().find(k);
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
      var sources = ownSearch().sources();
      sources.special = SPECIAL;
      return sources;
    },
  };
})(Calc);

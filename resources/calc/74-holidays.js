// SPDX-License-Identifier: MIT
// Public holidays, from the rules and data of date-holidays
// (75-holiday-library.js, a part of its own run on the first question that
// needs them): "next holiday in pl", "next holiday in poland", "next bank
// holiday in the uk", "next holiday" (in the country of the system's
// locale), "holidays in scotland", "holidays in germany"
// (the next few), "holidays in germany 2027" (that year's), and a holiday
// by its name alone: "easter 2027", "christmas 2027", "next good friday".
// Each answer is the date; the explanation names the holiday. Read through
// the gate in 59-everyday-gate.js.
(function (Calc) {
  "use strict";

  // How many holidays "holidays in germany" lists.
  var FEW = 5;
  // The years the rules know: their calendar reads a year below 100 as one
  // of the 1900s.
  var FIRST_YEAR = 1000;
  var YEARS = "Holidays are known for the years 1000 to 9999";
  var KIND = "(?:public\\s+|bank\\s+|national\\s+)?";
  var NEXT = new RegExp("^(?:when\\s+is\\s+)?(?:the\\s+)?next\\s+" + KIND + "holiday(?:\\s+in\\s+(.+?))?\\s*\\??$");
  var LIST = new RegExp("^(?:the\\s+)?" + KIND + "holidays(?:\\s+in\\s+(.+?))?(?:\\s+(?:of\\s+|in\\s+)?(\\d{4}))?\\s*\\??$");
  var LIST_YEAR_FIRST = new RegExp("^(?:the\\s+)?" + KIND + "holidays\\s+(?:of\\s+|in\\s+)?(\\d{4})\\s+in\\s+(.+?)\\s*\\??$");
  // A holiday by its name: "easter 2027", "next good friday", "when is
  // christmas 2027?".
  var NAMED = /^(?:(?:when|what)(?:'s|’s|\s+is)\s+)?(?:the\s+)?(?:(next|last|this)\s+)?([a-z][a-z'’. -]*?)(?:\s+(?:of\s+|in\s+)?(\d{4}))?\s*\??$/;

  function library() {
    if (!Calc.holidayLibrary) Calc.holidayLibraryParts();
    return Calc.holidayLibrary;
  }

  // The readings of dates show the days; they also give Calc.time the
  // calendar (daysFromCivil).
  function dates() {
    Calc.timeGate.load();
    return Calc.when.dates();
  }

  function todayOf(ctx) {
    var T = Calc.time;
    return Math.floor(T.wallAt(T.localZone(), ctx.now()) / T.DAY);
  }

  // ---- places: a country by its two-letter code ("pl", "u.s."), by a
  // name in English or in one of its own languages ("poland", "polska"), by
  // the name people use ("uk", "america", "holland"); or one of the nations
  // of the United Kingdom ("scotland"). "the" optional. A place is a
  // country's code, with a nation's after a "-": "GB-SCT".

  // Everyday names of countries, where the data names them otherwise.
  var EVERYDAY = {
    GB: ["uk", "britain", "great britain"],
    US: ["usa", "america", "united states", "united states of america"],
    AE: ["uae", "emirates"], BA: ["bosnia"], BD: ["bangladesh"], CD: ["drc", "dr congo"], CI: ["ivory coast", "cote d'ivoire"],
    CV: ["cabo verde"], CZ: ["czechia"], GQ: ["equatorial guinea"], IT: ["italy"], KR: ["korea"], MA: ["morocco"],
    MK: ["north macedonia"], ML: ["mali"], NE: ["niger"], NL: ["holland"], RU: ["russian federation"], SZ: ["eswatini"],
    TG: ["togo"], VA: ["vatican", "holy see"], VN: ["viet nam"]
  };

  // The United Kingdom keeps no one list: each nation adds a summer bank
  // holiday, and Scotland and Northern Ireland more days, to the days the
  // rules hold for GB. By any of its names, the UK is England and Wales,
  // whose days are the same; the answer says so.
  var UK = "GB";
  var UK_LIST = "ENG";
  var UK_NAME = "England and Wales";
  var UK_NOTE = "Scotland and Northern Ireland have days of their own: ask for them by name";

  // A name as a key: a holiday's key, "&" as "and", "st" as "saint" and
  // without "the" ("St. Kitts & Nevis", "saint kitts and nevis").
  function placeKey(text) {
    return holidayKey(String(text).replace(/&/g, " and ")).split(" ").map(function (w) {
      return w === "st" ? "saint" : w;
    }).filter(function (w) { return w && w !== "the"; }).join(" ");
  }

  var placeKeys = null;
  function placeOf(words) {
    var all = library().data.holidays;
    var code = String(words).trim().toLowerCase().replace(/\./g, "").replace(/^the\s+/, "").toUpperCase();
    if (/^[A-Z]{2}$/.test(code) && Calc.hasOwn(all, code)) return code;
    var key = placeKey(words);
    if (placeKeys === null) {
      placeKeys = Object.create(null);
      var codes = Object.keys(all);
      // English names after the others, so that they win where two
      // countries share a name in another language; the everyday names
      // and the nations last.
      codes.forEach(function (code) {
        var names = all[code].names || {};
        Object.keys(names).forEach(function (lang) {
          var k = placeKey(names[lang]);
          if (k && lang !== "en") placeKeys[k] = code;
        });
      });
      codes.forEach(function (code) {
        var names = all[code].names || {};
        if (names.en) placeKeys[placeKey(names.en)] = code;
      });
      Object.keys(EVERYDAY).forEach(function (code) {
        EVERYDAY[code].forEach(function (name) { placeKeys[placeKey(name)] = code; });
      });
      codes.forEach(function (code) {
        var states = all[code].states || {};
        Object.keys(states).forEach(function (state) { placeKeys[placeKey(states[state].name)] = code + "-" + state; });
      });
    }
    return placeKeys[key] || null;
  }

  function placeName(place) {
    if (place === UK) return UK_NAME;
    var parts = place.split("-");
    var country = library().data.holidays[parts[0]];
    if (parts[1]) return country.states[parts[1]].name;
    var names = country.names || {};
    return names.en || names[Object.keys(names)[0]] || place;
  }

  // The answer's explanation, with the note of the place where it has one.
  function noted(place, detail) {
    return place === UK ? detail + "\n" + UK_NOTE : detail;
  }

  // The country of the system's locale, from the host; null when it names
  // none. Like the clock, it is read afresh: the reply is not kept.
  function localCountry() {
    Calc.state.reads |= 2;
    var region = typeof localeRegion === "function" ? localeRegion() : null;
    return typeof region === "string" && region ? region.toUpperCase() : null;
  }

  // ---- the holidays of a country in a year: [{n (day number), name}],
  // in order, one entry a day
  var calendars = Object.create(null);
  var years = Object.create(null);

  function calendar(place) {
    if (!calendars[place]) {
      var lib = library();
      var parts = place.split("-");
      var state = place === UK ? UK_LIST : parts[1];
      var options = { types: ["public"], languages: ["en"] };
      calendars[place] = state ? new lib.Holidays(lib.data, parts[0], state, options)
                               : new lib.Holidays(lib.data, parts[0], options);
    }
    return calendars[place];
  }

  function nameText(name) {
    if (name && typeof name === "object") name = name[Object.keys(name)[0]];
    return String(name || "");
  }

  function holidaysOf(code, year) {
    var key = code + " " + year;
    if (!years[key]) years[key] = daysOf(calendar(code).getHolidays(year, "en"));
    return years[key];
  }

  function daysOf(list) {
    var T = Calc.time;
    var out = [];
    list.forEach(function (h) {
      var m = /^(-?\d+)-(\d+)-(\d+)/.exec(String(h.date));
      if (!m) return;
      var n = T.daysFromCivil(Number(m[1]), Number(m[2]), Number(m[3]));
      var name = nameText(h.name);
      var last = out[out.length - 1];
      if (last && last.n === n) {
        if (last.name.split(", ").indexOf(name) < 0) last.name += ", " + name;
      } else {
        out.push({ n: n, name: name });
      }
    });
    out.sort(function (a, b) { return a.n - b.n; });
    return out;
  }

  // The next `count` holidays from day `from` on, counting it.
  function upcoming(code, from, count) {
    var out = [];
    var y = Calc.time.civilFromDays(from).y;
    for (var k = 0; k < 3 && out.length < count; k++) {
      var list = holidaysOf(code, y + k);
      for (var i = 0; i < list.length && out.length < count; i++) if (list[i].n >= from) out.push(list[i]);
    }
    return out;
  }

  // ---- answers
  function line(h) {
    return Calc.time.dayText(h.n) + " " + h.name;
  }

  function dayAnswer(h, where, today) {
    var d = dates();
    return Calc.answer(Calc.time.dayText(h.n), h.name + where + ": " + d.longDay(h.n) + ", " + d.relativeText(h.n, today));
  }

  function placeFor(words) {
    if (words === undefined) {
      var local = localCountry();
      if (!local) return { err: Calc.error("No region is set", "The system's locale names no country: ask for one, as in “next holiday in pl”") };
      if (!Calc.hasOwn(library().data.holidays, local)) return { err: Calc.error("No public holidays are known for " + local) };
      return { place: local };
    }
    var place = placeOf(words);
    if (!place) return { err: Calc.error("No public holidays are known for “" + words.trim() + "”", "Name a country in English or by its two-letter code, as in “next holiday in pl”") };
    return { place: place };
  }

  function next(words, ctx) {
    var c = placeFor(words);
    if (c.err) return c.err;
    dates();
    var today = todayOf(ctx);
    var found = upcoming(c.place, today, 1);
    if (!found.length) return Calc.error("No public holidays are known for " + placeName(c.place));
    var r = dayAnswer(found[0], " in " + placeName(c.place), today);
    return Calc.answer(r.head, noted(c.place, r.detail));
  }

  function list(words, year, ctx) {
    var c = placeFor(words);
    if (c.err) return c.err;
    dates();
    var today = todayOf(ctx);
    var where = placeName(c.place);
    if (year !== undefined) {
      if (Number(year) < FIRST_YEAR) return Calc.error(YEARS);
      var all = holidaysOf(c.place, Number(year));
      if (!all.length) return Calc.error("No public holidays are known for " + where + " in " + year);
      return Calc.answer(Calc.time.dayText(all[0].n), noted(c.place,
        all.length + (all.length === 1 ? " public holiday in " : " public holidays in ") + where + " in " + year + ":\n" +
        all.map(line).join("\n")));
    }
    var few = upcoming(c.place, today, FEW);
    if (!few.length) return Calc.error("No public holidays are known for " + where);
    var first = dayAnswer(few[0], " in " + where, today);
    return Calc.answer(first.head, noted(c.place, [first.detail].concat(few.slice(1).map(line)).join("\n")));
  }

  Calc.everyday = Calc.everyday || {};
  Calc.everyday.holiday = function (question, ctx) {
    var text = Calc.stripAsking(question).trim().toLowerCase();
    var m = NEXT.exec(text);
    if (m) return next(m[1], ctx);
    m = LIST_YEAR_FIRST.exec(text);
    if (m) return list(m[2], m[1], ctx);
    m = LIST.exec(text);
    if (m) return list(m[1], m[2], ctx);
    m = NAMED.exec(ctx.lower);
    return m ? named(m[1] || "", holidayKey(m[2]), m[3] ? Number(m[3]) : null, ctx) : null;
  };

  // A holiday's name as a key: lowercase ASCII words, without marks and
  // apostrophes, each without a final "s" ("New Year's Day" and "new years
  // day" are both "new year day").
  function holidayKey(text) {
    var lower = String(text).toLowerCase();
    if (/[^\x00-\x7f]/.test(lower)) lower = lower.normalize("NFD").replace(/[\u0300-\u036f]/g, "");
    return lower.replace(/['’`.]/g, "").replace(/[^a-z0-9]+/g, " ").trim().replace(/s\b/g, "");
  }

  // ---- a holiday by its name alone: the shared names of date-holidays
  // ("Easter Sunday", "Christmas Day"), found by all or the first of their
  // words; where several names start with the words, one that only adds
  // "day" wins, then the one with the simplest rule ("easter" before
  // "easter 1").
  var shared = null;
  function sharedNames() {
    if (shared === null) {
      shared = [];
      Calc.holidayNames().split("|").forEach(function (name) {
        if (!name) return;
        shared.push({ key: holidayKey(name), name: name });
        var inner = /\(([^)]*)\)/.exec(name);
        if (inner) shared.push({ key: holidayKey(inner[1]), name: name });
      });
    }
    return shared;
  }

  // {name, rule} of the name `key` asks for, or null; the rules are looked
  // up only once a name fits.
  var rules = null;
  function chosen(key) {
    var fits = sharedNames().filter(function (s) { return s.key === key || s.key.indexOf(key + " ") === 0; });
    if (!fits.length) return null;
    if (rules === null) {
      rules = Object.create(null);
      var names = library().data.names;
      Object.keys(names).forEach(function (rule) {
        var en = names[rule] && names[rule].name && names[rule].name.en;
        if (en && !(en in rules)) rules[en] = rule;
      });
    }
    var best = null;
    var bestRank = null;
    fits.forEach(function (s) {
      var rule = rules[s.name];
      if (rule === undefined) return;
      var rank = s.key === key ? [0, 0] : [s.key === key + " day" ? 1 : 2, rule.length];
      if (!best || rank[0] < bestRank[0] || (rank[0] === bestRank[0] && rank[1] < bestRank[1])) {
        best = { name: s.name, rule: rule };
        bestRank = rank;
      }
    });
    return best;
  }

  var ruleCalendars = Object.create(null);
  var ruleYears = Object.create(null);
  function daysOfRule(entry, year) {
    var key = entry.rule + " " + year;
    if (!ruleYears[key]) {
      if (!ruleCalendars[entry.rule]) {
        var days = {};
        days[entry.rule] = { name: { en: entry.name } };
        var data = { holidays: { XX: { days: days } }, names: {} };
        ruleCalendars[entry.rule] = new (library().Holidays)(data, "XX", { types: ["public"], languages: ["en"] });
      }
      ruleYears[key] = daysOf(ruleCalendars[entry.rule].getHolidays(year, "en"));
    }
    return ruleYears[key];
  }

  // The holiday whose name starts with the words of `key`: of `year`, or
  // the next, last or this year's one (`which`).
  function named(which, key, year, ctx) {
    var entry = key ? chosen(key) : null;
    if (!entry) return null;
    var d = dates();
    var today = todayOf(ctx);
    var thisYear = Calc.time.civilFromDays(today).y;
    var found = null;
    if (year !== null) {
      if (year < FIRST_YEAR) return Calc.error(YEARS);
      found = daysOfRule(entry, year)[0];
      if (!found) return Calc.error(entry.name + " does not fall in " + year);
    } else if (which === "next") {
      for (var k = 0; k < 3 && !found; k++) found = daysOfRule(entry, thisYear + k).filter(function (h) { return h.n >= today; })[0];
    } else if (which === "last") {
      for (var j = 0; j < 3 && !found; j++) found = daysOfRule(entry, thisYear - j).filter(function (h) { return h.n <= today; }).pop();
    } else {
      found = daysOfRule(entry, thisYear)[0];
    }
    if (!found) return Calc.error(entry.name + " does not fall in " + thisYear);
    return Calc.answer(Calc.time.dayText(found.n), entry.name + ": " + d.longDay(found.n) + ", " + d.relativeText(found.n, today));
  }
})(Calc);

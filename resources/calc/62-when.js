// SPDX-License-Identifier: MIT
// Reads the words of dates, times of day, durations and places into values.
// Values:
//   day     {k, n (day number), recur?}           a calendar date
//   clock   {k, sec, zone, day, carry}           a time of day, in a zone
//                                                (null: the computer's own),
//                                                on a given day or today
//   moment  {k, ms, zone, timeish}               an instant, shown in a zone
//   dur     {k, months, days, ms, text}          a length of time as written
//   diff    {k, ms, days}                        a difference (days: whole
//                                                days between dates)
//   num     {k, v}                               a plain number
// Every value has `desc`, how the explanation shows it.
(function (Calc) {
  "use strict";

  var T = Calc.time;
  var DAY = T.DAY, HOUR = T.HOUR, MINUTE = T.MINUTE;

  // A question that reads as a date or time but cannot be answered.
  function Fail(message) { this.message = message; }

  var MONTH_WORDS = Calc.table({
    jan: 1, january: 1, feb: 2, february: 2, mar: 3, march: 3, apr: 4, april: 4, may: 5, jun: 6, june: 6,
    jul: 7, july: 7, aug: 8, august: 8, sep: 9, sept: 9, september: 9, oct: 10, october: 10,
    nov: 11, november: 11, dec: 12, december: 12,
  });
  var WEEKDAY_WORDS = Calc.table({
    mon: 0, monday: 0, tue: 1, tues: 1, tuesday: 1, wed: 2, weds: 2, wednesday: 2, thu: 3, thur: 3, thurs: 3,
    thursday: 3, fri: 4, friday: 4, sat: 5, saturday: 5, sun: 6, sunday: 6,
  });
  // Lengths of time: exact milliseconds, or calendar days and months.
  var UNIT_WORDS = Object.create(null);
  function units(words, value, name) {
    words.split(" ").forEach(function (w) { UNIT_WORDS[w] = { value: value, name: name }; });
  }
  units("s sec secs second seconds", { ms: 1000 }, "second");
  units("min mins minute minutes", { ms: MINUTE }, "minute");
  units("h hr hrs hour hours", { ms: HOUR }, "hour");
  units("d day days", { days: 1 }, "day");
  units("w wk wks week weeks", { days: 7 }, "week");
  units("fortnight fortnights", { days: 14 }, "fortnight");
  units("mo mos month months", { months: 1 }, "month");
  units("y yr yrs year years", { months: 12 }, "year");

  // ---- words of a question
  function normalize(text) {
    // Most questions are plain words, numbers and signs: of the rest, only
    // hyphens between words and runs of spaces apply to them.
    var lower = text.toLowerCase();
    if (!/[^a-z0-9 :+()-]/.test(lower)) return lower.replace(/([a-z])-(?=[a-z])/g, "$1 ").replace(/ {2,}/g, " ").trim();
    return normalizeMarked(text);
  }

  // Accents, apostrophes, dots and other marks: their patterns are made only
  // for a question that holds one.
  function normalizeMarked(text) {
    // Accents only matter in place names ("São Paulo").
    if (/[^\x00-\x7f]/.test(text)) text = text.normalize("NFD").replace(/[\u0300-\u036f]/g, "");
    return text.toLowerCase()
      .replace(/[’‘\x60´']/g, "")
      .replace(/(^|[^a-z])([ap])\.\s?m\.?(?![a-z])/g, "$1$2m")
      .replace(/\.(?!\d)/g, " ")
      .replace(/,(?!\d{3}(?!\d))/g, " ")
      .replace(/_/g, " ")
      .replace(/([a-z])-(?=[a-z])/g, "$1 ")
      .replace(/[?!]+\s*$/, "")
      .replace(/\s+/g, " ")
      .trim();
  }

  // A time may end in fractions of a second and "Z" or an offset, as
  // computers write it: "2026-12-25T10:00:00.000Z", "2026-12-25T10:00+02:00".
  var ISO = /(\d{4})-(\d{1,2})-(\d{1,2})(?:t(\d{1,2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?(z|([+-])(\d{2}):?(\d{2})?)?)?(?![\d:-])/y;
  var CLOCK = /(\d{1,2}):(\d{2})(?::(\d{2}))?(?![\d:])/y;
  var NUMBER = /(?:\d{1,3}(?:,\d{3})+(?!\d)|\d+)(?:\.\d+)?|\.\d+/y;
  var WORD = /[a-z]+(?:\/[a-z]+)*/y;

  function tokenize(s) {
    var out = [];
    var i = 0;
    var gap = true;
    while (i < s.length) {
      var c = s[i];
      if (c === " ") { gap = true; i++; continue; }
      var tok = null;
      var m;
      var len = 1;
      ISO.lastIndex = CLOCK.lastIndex = NUMBER.lastIndex = WORD.lastIndex = i;
      if ((m = ISO.exec(s))) {
        tok = { t: "iso", y: +m[1], m: +m[2], d: +m[3], time: m[4] === undefined ? null : [+m[4], +m[5], +(m[6] || 0)] };
        if (m[7]) tok.offset = m[7] === "z" ? 0 : (m[8] === "-" ? -1 : 1) * (+m[9] * 3600 + +(m[10] || 0) * 60);
      } else if ((m = CLOCK.exec(s))) {
        tok = { t: "clock", h: +m[1], mi: +m[2], s: +(m[3] || 0) };
      } else if ((m = NUMBER.exec(s))) {
        tok = { t: "num", v: parseFloat(m[0].replace(/,/g, "")), text: m[0] };
      } else if ((m = WORD.exec(s))) {
        tok = { t: "word", v: m[0] };
      } else if (c === "+" || c === "-") {
        tok = { t: "op", v: c };
      } else if (c === "(" || c === ")") {
        tok = { t: c };
      } else {
        return null;
      }
      if (m) len = m[0].length;
      tok.gap = gap;
      gap = false;
      out.push(tok);
      i += len;
    }
    return out;
  }

  // ---- the parser: each reading returns a value or null, and on null
  // leaves the position where it was.
  function Parser(tokens, env) {
    this.toks = tokens;
    this.i = 0;
    this.env = env;
    // Expressions already read, by where they start: several readings of
    // one question begin with the same expression.
    this.memo = [];
  }

  var P = Parser.prototype;
  P.peek = function (k) { return this.toks[this.i + (k || 0)] || null; };
  P.atEnd = function () { return this.i >= this.toks.length; };
  P.isWord = function (w, k) {
    var t = this.peek(k);
    return !!t && t.t === "word" && (typeof w === "string" ? t.v === w : Calc.hasOwn(w, t.v));
  };
  P.word = function (w) {
    if (this.isWord(w)) { this.i++; return true; }
    return false;
  };
  // A run of words, all or nothing: this.words("how", "many").
  P.words = function () {
    for (var k = 0; k < arguments.length; k++) if (!this.isWord(arguments[k], k)) return false;
    this.i += arguments.length;
    return true;
  };
  P.attempt = function (fn) {
    var start = this.i;
    var v = fn.call(this);
    if (v === null || v === undefined) { this.i = start; return null; }
    return v;
  };

  // ---- places
  P.place = function () {
    return this.attempt(function () {
      var t = this.peek();
      if (!t || t.t !== "word") return null;
      var zone = null;
      // "UTC+2", "GMT-5:30", "utc+0530"
      if ((t.v === "utc" || t.v === "gmt") && this.peek(1) && this.peek(1).t === "op" && !this.peek(1).gap) {
        var n = this.peek(2);
        if (n && !n.gap && (n.t === "num" || n.t === "clock")) {
          var seconds = offsetSeconds(n);
          if (seconds === null) return null;
          this.i += 3;
          zone = T.fixedZone(this.peek(-2).v === "-" ? -seconds : seconds);
        }
      }
      // "the" before a country is optional: "the uk", "the philippines".
      var skip = t.v === "the" ? 1 : 0;
      var places = zone ? null : Calc.timeGate.places();
      for (var from = 0; from <= skip && !zone; from++) {
        var words = [];
        for (var k = from; k < from + places.longest(); k++) {
          var w = this.peek(k);
          if (!w || w.t !== "word") break;
          words.push(w.v);
        }
        for (var len = words.length; len > 0 && !zone; len--) {
          var found = places.lookup(places.key(words.slice(0, len).join(" ")));
          if (found) {
            zone = found;
            this.i += from + len;
          }
        }
      }
      if (!zone) return null;
      this.word("time");
      return zone;
    });
  };

  // The seconds of an offset from UTC written after its sign ("2", "5:30",
  // "0530"), or null; apart from the place words, as few places have one.
  function offsetSeconds(n) {
    var seconds;
    if (n.t === "clock") seconds = n.h * 3600 + n.mi * 60;
    else if (/^\d{3,4}$/.test(n.text)) seconds = Math.floor(n.v / 100) * 3600 + (n.v % 100) * 60;
    else if (/^\d{1,2}(\.\d+)?$/.test(n.text)) seconds = Math.round(n.v * 3600);
    else return null;
    return seconds > 14 * 3600 || (n.t === "clock" && n.mi >= 60) ? null : seconds;
  }

  // ---- times of day: "3pm", "9:30 am", "15:00", "noon", "12 midnight"
  P.clockAtom = function () {
    return this.attempt(function () {
      var t = this.peek();
      if (!t) return null;
      var h, mi = 0, s = 0, ampm = null;
      if (t.t === "word" && (t.v === "noon" || t.v === "midday" || t.v === "midnight")) {
        this.i++;
        return { h: t.v === "midnight" ? 0 : 12, mi: 0, s: 0, text: t.v };
      }
      if (t.t === "clock") {
        h = t.h; mi = t.mi; s = t.s;
      } else if (t.t === "num" && /^\d{1,2}$/.test(t.text)) {
        h = t.v;
      } else if (t.t === "num" && /^\d{1,2}\.\d\d$/.test(t.text) && (this.isWord("am", 1) || this.isWord("pm", 1))) {
        // "9.30am"
        h = Math.floor(t.v);
        mi = Math.round((t.v - h) * 100);
      } else {
        return null;
      }
      this.i++;
      if (this.isWord("am") || this.isWord("pm")) {
        ampm = this.peek().v;
        this.i++;
      } else if (t.t === "num" && t.v === Math.floor(t.v)) {
        // "12 noon"
        if (t.v === 12 && (this.word("noon") || this.word("midday"))) return { h: 12, mi: 0, s: 0 };
        if (t.v === 12 && this.word("midnight")) return { h: 0, mi: 0, s: 0 };
        return null;
      }
      if (mi > 59 || s > 59) return null;
      if (ampm) {
        if (h < 1 || h > 12) return null;
        h = (h % 12) + (ampm === "pm" ? 12 : 0);
      } else if (h > 23) {
        return null;
      }
      return { h: h, mi: mi, s: s };
    });
  };

  // A time of day with its place and day: "3pm tokyo", "9am on 1 jul",
  // "tomorrow at 9am", "25 dec 2026 15:00 utc".
  P.clock = function () {
    return this.attempt(function () {
      var iso = this.peek();
      if (iso && iso.t === "iso" && iso.time) {
        if (iso.m < 1 || iso.m > 12 || iso.d < 1 || iso.time[0] > 23 || iso.time[1] > 59 || iso.time[2] > 59) return null;
        if (iso.offset !== undefined && Math.abs(iso.offset) > 14 * 3600) return null;
        this.i++;
        var at = { k: "clock", sec: iso.time[0] * 3600 + iso.time[1] * 60 + iso.time[2], zone: null,
          day: calendarDay(iso.y, iso.m, iso.d), carry: 0 };
        at.zone = iso.offset !== undefined ? T.fixedZone(iso.offset) : this.place();
        at.zoned = !!at.zone;
        at.desc = clockDesc(at);
        return at;
      }
      // Only a day takes a time of day: "3 hours later" before "8pm" is
      // a moment of its own.
      var before = this.attempt(function () {
        var d = this.dayAtom();
        if (!d || d.k !== "day") return null;
        this.word("at");
        return d;
      });
      var c = this.clockAtom();
      if (!c) return null;
      var zone = this.place();
      var on = null;
      if (!before) {
        on = this.attempt(function () {
          this.word("on");
          var d = this.dayAtom();
          return d && d.k === "day" ? d : null;
        });
      }
      var d = before || on;
      if (d && d.recur && d.recur.wd !== undefined && d.bare) d = day(d.n);
      var value = { k: "clock", sec: c.h * 3600 + c.mi * 60 + c.s, zone: zone, day: d ? d.n : null, carry: 0, zoned: !!zone };
      value.desc = clockDesc(value);
      return value;
    });
  };

  function clockDesc(c) {
    var text = T.clockText(c.sec * 1000, c.sec % 60 !== 0);
    if (c.day !== null) text = T.dayText(c.day) + " " + text;
    return c.zone ? text + " " + (c.zone.label || "") : text;
  }

  function nowValue(env) {
    return { k: "moment", ms: env.now, zone: T.localZone(), timeish: true, desc: "now" };
  }

  // ---- lengths of time, named days and moving a date by a length are
  // read by a part of their own (65-lengths.js), opened on the first
  // question that holds their words: without them they read nothing.
  function lengths() {
    if (!Calc.timeLengths) {
      dates();
      Calc.timeMoreParts();
    }
    return Calc.timeLengths;
  }

  // Whether the question holds a word of `words`, asked once per parser.
  P.holds = function (key, words) {
    if (this[key] === undefined) {
      this[key] = false;
      for (var i = 0; i < this.toks.length; i++) {
        var t = this.toks[i];
        if (t.t === "word" && words[t.v] !== undefined) { this[key] = true; break; }
      }
    }
    return this[key];
  };
  var NAMED_FIRST_WORDS = Calc.table({
    christmas: 1, xmas: 1, new: 1, nye: 1, halloween: 1, valentines: 1, valentine: 1, saint: 1, st: 1,
  });
  P.duration = function () { return this.holds("hasLength", UNIT_WORDS) ? lengths().duration.call(this) : null; };
  P.relative = function () { return this.holds("hasLength", UNIT_WORDS) ? lengths().relative.call(this) : null; };
  P.named = function () { return this.holds("hasNamedDay", NAMED_FIRST_WORDS) ? lengths().named.call(this) : null; };
  function shift(v, dur, sign, env) { return lengths().shift(v, dur, sign, env); }

  // ---- calendar dates, and differences between dates and times, are read
  // by a part of their own (64-dates.js), opened on the first question
  // that may hold a date: one written as digits ("2026-12-25"), or a word
  // that starts one (a month, a weekday, "today") or that its readings go
  // on to (a length of time, a named day). Without them no date is read.
  function dates() {
    if (!Calc.dates) Calc.timeDateParts();
    return Calc.dates;
  }

  function isDateWord(w) {
    return MONTH_WORDS[w] !== undefined || WEEKDAY_WORDS[w] !== undefined || UNIT_WORDS[w] !== undefined ||
      NAMED_FIRST_WORDS[w] !== undefined || w === "today" || w === "tomorrow" || w === "yesterday";
  }
  P.mayHoldDate = function () {
    if (this.hasDate === undefined) {
      this.hasDate = false;
      for (var i = 0; i < this.toks.length; i++) {
        var t = this.toks[i];
        if (t.t === "iso" || (t.t === "word" && isDateWord(t.v))) { this.hasDate = true; break; }
      }
    }
    return this.hasDate;
  };
  P.dayAtom = function () { return this.mayHoldDate() ? dates().dayAtom.call(this) : null; };
  function day(n, recur) { return dates().day(n, recur); }
  function calendarDay(y, m, d) { return dates().calendarDay(y, m, d); }
  function difference(a, b, env, wrap) { return dates().difference(a, b, env, wrap); }

  // ---- arithmetic on dates and times
  function resolve(v, env) {
    if (v.k === "clock") {
      var zone = v.zone || T.localZone();
      var d = (v.day !== null ? v.day : Math.floor(T.wallAt(zone, env.now) / DAY)) + (v.carry || 0);
      return { k: "moment", ms: T.instantOf(zone, d * DAY + v.sec * 1000), zone: zone, timeish: true, refDay: d };
    }
    if (v.k === "day") {
      var local = T.localZone();
      return { k: "moment", ms: T.instantOf(local, v.n * DAY), zone: local, timeish: false };
    }
    return v;
  }

  function isWhen(v) { return v.k === "day" || v.k === "clock" || v.k === "moment"; }

  // One term of an expression.
  P.term = function () {
    var env = this.env;
    // A name's value comes in brackets: "(25 dec 2026) - today".
    if (this.peek() && this.peek().t === "(") {
      return this.attempt(function () {
        this.i++;
        var inner = this.expr();
        if (!inner || !this.peek() || this.peek().t !== ")") return null;
        this.i++;
        if (inner.k === "day" && inner.bare) inner = day(inner.n);
        return inner;
      });
    }
    var v = this.clock();
    if (v) return v;
    v = this.dayAtom();
    if (v) return v;
    if (this.word("now")) return nowValue(env);
    v = this.duration();
    if (v) return v;
    var t = this.peek();
    if (t && t.t === "num") {
      this.i++;
      return { k: "num", v: t.v, desc: t.text };
    }
    if (t && t.t === "word") return this.name();
    return null;
  };

  // A name of the sheet whose value reads as a date or time.
  P.name = function () {
    var env = this.env;
    var t = this.peek();
    var text = env.nameValue ? env.nameValue(t.v) : null;
    if (text === null || text === undefined) return null;
    if (env.depth >= 8) throw new Fail("“" + t.v + "” is defined by itself");
    var inner = read(String(text), Object.assign({}, env, { depth: env.depth + 1 }), function (p) { return p.expr(); });
    if (!inner) return null;
    this.i++;
    if (inner.k === "day") inner = Object.assign({}, inner, { bare: false });
    inner.desc = t.v;
    return inner;
  };

  // term (("+" | "-") term)*, left to right.
  P.expr = function () {
    var start = this.i;
    var known = this.memo[start];
    if (known) {
      this.i = known.end;
      return known.value;
    }
    var value = this.readExpr();
    this.memo[start] = { value: value, end: this.i };
    return value;
  };

  P.readExpr = function () {
    var env = this.env;
    var a = this.term();
    if (!a) return null;
    var steps = [a.desc];
    var count = 0;
    for (;;) {
      var op = this.peek();
      if (!op || op.t !== "op") break;
      var start = this.i;
      this.i++;
      var b = this.term();
      if (!b) { this.i = start; break; }
      var sign = op.v === "+" ? 1 : -1;
      var r = null;
      if (isWhen(a) && b.k === "dur") r = shift(a, b, sign, env);
      else if (a.k === "dur" && isWhen(b) && sign > 0) r = shift(b, a, 1, env);
      else if (isWhen(a) && isWhen(b) && sign < 0) r = difference(a, b, env, false);
      else if (isWhen(a) && isWhen(b)) throw new Fail("Dates can be subtracted but not added");
      if (!r) return null;
      steps.push(op.v + " " + b.desc);
      a = r;
      count++;
    }
    if (count) a = Object.assign({}, a, { steps: steps.join(" "), computed: true });
    return a;
  };

  // Reads `text` with `grammar` (a function of the parser) over all of it.
  function read(text, env, grammar) {
    var tokens = tokenize(normalize(text));
    if (!tokens || !tokens.length) return null;
    var p = new Parser(tokens, env);
    var v = grammar(p);
    return v && p.atEnd() ? v : null;
  }

  function isOwnWord(w) {
    return Calc.hasOwn(MONTH_WORDS, w) || Calc.hasOwn(WEEKDAY_WORDS, w);
  }

  Calc.when = {
    isOwnWord: isOwnWord, MONTH_WORDS: MONTH_WORDS, WEEKDAY_WORDS: WEEKDAY_WORDS,
    Fail: Fail, Parser: Parser, normalize: normalize, tokenize: tokenize, read: read,
    UNIT_WORDS: UNIT_WORDS, NAMED_FIRST_WORDS: NAMED_FIRST_WORDS, resolve: resolve,
    difference: difference, isWhen: isWhen, day: day, nowValue: nowValue, clockDesc: clockDesc,
    dates: dates, lengths: lengths,
  };
})(Calc);

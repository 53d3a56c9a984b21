// SPDX-License-Identifier: MIT
// Answers questions about dates, times of day, time zones and unix time.
// Dates and times of day are shown so that they never read as plain numbers
// ("Fri 25 Dec 2026", "15:00"): they are not summed with the sheet's
// numbers. Lengths of time are numbers with a unit ("358 days", "8 h"), so
// they sum and convert like any other amount.
(function (Calc) {
  "use strict";

  var T = Calc.time;
  var W = Calc.when;
  var DAY = T.DAY, HOUR = T.HOUR, MINUTE = T.MINUTE;
  var Fail = W.Fail;

  var G = Calc.timeGate;
  var MAX_LENGTH = G.longest;

  var AS = { as: 1, in: 1, to: 1, into: 1 };

  // Units a difference can be shown in; months and years have no fixed length.
  var DIFF_UNITS = Calc.table({
    second: { ms: 1000, one: "s", many: "s", shared: "s" },
    minute: { ms: MINUTE, one: "min", many: "min", shared: "min" },
    hour: { ms: HOUR, one: "h", many: "h", shared: "h" },
    day: { ms: DAY, one: "day", many: "days", shared: "day" },
    week: { ms: 7 * DAY, one: "week", many: "weeks", shared: "week" },
  });

  // ---- the names of the sheet, when no shared context puts them in
  function nameReader() {
    return function (w) {
      var names = Calc.state && Calc.state.names;
      if (!names || typeof names !== "object" || !Object.prototype.hasOwnProperty.call(names, w)) return null;
      return names[w];
    };
  }

  function makeEnv(ctx) {
    var now = ctx && typeof ctx.now === "function" ? ctx.now() : T.clock.now();
    if (typeof now !== "number" || !isFinite(now)) now = T.clock.now();
    return {
      now: now,
      today: Math.floor(T.wallAt(T.localZone(), now) / DAY),
      depth: 0,
      // Names come already put in by value when the shared context can.
      nameValue: ctx && typeof ctx.resolved === "function" ? null : nameReader(),
      ctx: ctx,
    };
  }

  // ---- shown text
  function dayNote(n) {
    if (!n) return "";
    return " (" + (n > 0 ? "+" : "-") + Math.abs(n) + (Math.abs(n) === 1 ? " day)" : " days)");
  }

  // One end of a zone conversion: "Thu 17 Dec 15:00 Tokyo (JST, UTC+9)".
  function side(zone, ms, env, seconds) {
    var info = T.infoAt(zone, ms);
    var wall = ms + info.offset * 1000;
    var n = Math.floor(wall / DAY);
    var name = T.zoneName(zone, info);
    var sameYear = T.civilFromDays(n).y === T.civilFromDays(env.today).y;
    var text = T.dayText(n, !sameYear) + " " + T.clockText(wall, seconds) + " " + name.name;
    return { text: name.note ? text + " " + name.note : text, wall: wall, day: n };
  }

  // ---- answers; those of dates, differences and clocks moved by a length
  // are made by the date readings (64-dates.js).
  function dateAnswer(v, env) { return W.dates().dateAnswer(v, env); }
  function momentAnswer(m, env) { return W.dates().momentAnswer(m, env); }
  function clockAnswer(c) { return W.dates().clockAnswer(c); }
  function diffAnswer(d, unit, label, env) { return W.dates().diffAnswer(d, unit, label, env); }
  function datedAfter(p, v) { return W.dates().datedAfter(p, v); }

  function zoneAnswer(v, target, env) {
    var m = W.resolve(v, env);
    var seconds = v.k === "clock" && v.sec % 60 !== 0;
    var from = side(m.zone, m.ms, env, seconds);
    var to = side(target, m.ms, env, seconds);
    var detail = from.text + " = " + to.text;
    if (v.steps) detail = v.steps + "\n" + detail;
    return { head: T.clockText(to.wall, seconds) + dayNote(to.day - from.day), detail: detail };
  }

  function unitWord(p) {
    var t = p.peek();
    if (!t || t.t !== "word") return null;
    var u = W.UNIT_WORDS[t.v];
    if (!u || !DIFF_UNITS[u.name] || t.v.length < 3) return null;
    p.i++;
    return DIFF_UNITS[u.name];
  }

  // "in days", "as hours"
  function targetUnit(p) {
    return p.attempt(function () {
      if (!this.isWord(AS)) return null;
      this.i++;
      return unitWord(this);
    });
  }

  function isLocal(zone) { return !zone || zone.kind === "local"; }

  // ---- the readings, tried in order; each must use every word.
  function nowInForm(p, env) {
    // On their own, these ask for the time here; "time" alone is a word.
    var alone = p.words("what", "time", "is", "it") || p.words("whats", "the", "time") ||
      p.words("what", "is", "the", "time") || p.words("current", "time") || p.words("local", "time") ||
      p.words("time", "now");
    var asked = alone || p.words("the", "time") || p.word("time");
    if (asked) {
      if (p.atEnd()) return alone ? momentAnswer(W.nowValue(env), env) : null;
      if (!(p.word("in") || p.word("at"))) return null;
      var zone = p.place();
      p.word("now");
      return zone && p.atEnd() ? zoneAnswer(W.nowValue(env), zone, env) : null;
    }
    // "tokyo time", "london time now"
    var place = p.place();
    if (!place || p.toks[p.i - 1].v !== "time") return null;
    p.word("now");
    return p.atEnd() ? zoneAnswer(W.nowValue(env), place, env) : null;
  }

  function mainForm(p, env) {
    var v = p.expr();
    if (!v) return null;
    if (p.isWord(AS)) {
      var start = p.i;
      var unit = targetUnit(p);
      if (unit) return v.k === "diff" && p.atEnd() ? diffAnswer(v, unit, v.steps, env) : null;
      p.i = start + 1;
      var zone = p.place();
      if (!zone) return null;
      // Only a date may follow the place: words that can't start one leave
      // the date readings shut.
      if (!p.atEnd()) v = p.mayHoldDate() ? datedAfter(p, v) : null;
      if (!v || !p.atEnd()) return null;
      if (v.k !== "clock" && v.k !== "moment") return null;
      return zoneAnswer(v, zone, env);
    }
    if (!p.atEnd()) return null;
    switch (v.k) {
      case "day":
        return v.bare ? null : dateAnswer(v, env);
      case "clock":
        if (v.steps && v.day === null && !v.zoned) return clockAnswer(v);
        if (v.zoned && !isLocal(v.zone)) return zoneAnswer(v, T.localZone(), env);
        if (v.day !== null || v.steps) return momentAnswer(Object.assign(W.resolve(v, env), { timeish: false, steps: v.steps }), env);
        return null;
      case "moment":
        return momentAnswer(v, env);
      case "diff":
        return diffAnswer(v, null, v.steps, env);
      default:
        return null;
    }
  }

  // The rarer readings (unix time, spans, counts, weekdays) are a part of
  // their own, opened on the first question that holds their words.
  var rarer = null;
  function rarerForm(name) {
    return function (p, env) {
      if (!rarer) {
        W.lengths();
        rarer = Calc.rarerTimeForms;
      }
      return rarer[name](p, env);
    };
  }

  // A unix time needs its words, a number long enough to be one, or a
  // number read "as date" ("-86400 as date").
  function mayBeUnix(tokens) {
    var k = tokens[0].t === "op" ? 1 : 0;
    var asDate = !!tokens[k + 1] && tokens[k].t === "num" && tokens[k + 1].t === "word" && Calc.hasOwn(AS, tokens[k + 1].v);
    for (var i = 0; i < tokens.length; i++) {
      var t = tokens[i];
      if (t.t === "num" && Math.abs(t.v) >= 1e8) return true;
      if (t.t === "word" && (Calc.hasOwn(UNIX_WORDS, t.v) || (asDate && Calc.hasOwn(DATE_WORDS, t.v)))) return true;
    }
    return false;
  }
  var UNIX_WORDS = { unix: 1, timestamp: 1, epoch: 1 };

  // The length of a period starts "how many" or with its unit before
  // "in": "how many days in 2027", "hours in february 2028".
  function mayBePeriod(tokens) {
    var first = tokens[0], second = tokens[1];
    if (first.t !== "word" || !second || second.t !== "word") return false;
    return first.v === "how" ? holds(tokens, MANY) : second.v === "in" && W.UNIT_WORDS[first.v] !== undefined;
  }
  var MANY = { many: 1 };
  var DATE_WORDS = { date: 1, time: 1, datetime: 1 };

  // The readings in order, each with what a question needs for it to be
  // tried at all: a word it must hold (or a test of its tokens), or its
  // first word. Without them the reading would answer nothing, and its code
  // is not even compiled. A skipped reading still reads what it would have
  // read before giving up (the fourth entry), so that a date it cannot hold
  // ("31 feb") fails the question as it did.
  var FORMS = [
    [rarerForm("unix"), mayBeUnix, null, function (p) { p.expr(); }],
    [nowInForm, { time: 1 }, null],
    [rarerForm("span"), { from: 1, between: 1, to: 1, until: 1, till: 1 }, null, function (p) {
      p.words("how", "many");
      if (!unitWord(p)) p.expr();
    }],
    [rarerForm("count"), { until: 1, till: 1, til: 1, to: 1, before: 1, since: 1 }, null],
    [rarerForm("weekday"), { day: 1, weekday: 1 }, { day: 1, weekday: 1, what: 1, which: 1 }],
    [rarerForm("period"), mayBePeriod, null],
    [mainForm, null, null],
  ];

  function holds(tokens, words) {
    for (var i = 0; i < tokens.length; i++) if (tokens[i].t === "word" && Calc.hasOwn(words, tokens[i].v)) return true;
    return false;
  }

  function worthReading(tokens) {
    for (var i = 0; i < tokens.length; i++) {
      var t = tokens[i];
      if (t.t === "clock" || t.t === "iso") return true;
      if (t.t === "num" && Math.abs(t.v) >= 1e8) return true;   // a timestamp
      if (t.t === "word" && G.isWord(t.v)) return true;
    }
    return false;
  }

  function reader(question, ctx) {
    if (typeof question !== "string" || question.length > MAX_LENGTH) return null;
    var text = question;
    if (ctx && typeof ctx.resolved === "function") {
      text = ctx.resolved();
      if (typeof text !== "string" || text.length > MAX_LENGTH) return null;
    }
    // The clock and the local zone are read only for a question worth
    // reading: most questions are not about time.
    var env = null;
    function read(t) {
      var tokens = W.tokenize(W.normalize(t));
      if (!tokens || !tokens.length || !worthReading(tokens)) return null;
      if (!env) env = makeEnv(ctx);
      return readForms(tokens, env);
    }
    try {
      var reply = read(text);
      // "what is 3pm tokyo in london", "convert 1 jan 2027 to unix": the
      // asking words go, as for any other question; "what time is it"
      // keeps them.
      var bare = typeof Calc.stripAsking === "function" ? Calc.stripAsking(text) : text;
      if (!reply && bare && bare !== text) reply = read(bare);
      return reply;
    } catch (e) {
      if (e instanceof Fail || e instanceof T.ZoneError) return { err: e.message };
      throw e;
    }
  }

  function readForms(tokens, env) {
    var p = new W.Parser(tokens, env);
    for (var i = 0; i < FORMS.length; i++) {
      var form = FORMS[i];
      p.i = 0;
      var needs = form[1];
      // The first word first: it costs less than looking through them all.
      if ((form[2] && !(tokens[0].t === "word" && Calc.hasOwn(form[2], tokens[0].v))) ||
          (needs && !(typeof needs === "function" ? needs(tokens) : holds(tokens, needs)))) {
        if (form[3]) form[3](p);
        continue;
      }
      var reply = form[0](p, env);
      if (reply) return reply;
    }
    return null;
  }

  // Words read here, which therefore can't name values: a name "today"
  // would change what "today + 3 days" means.
  var OWN_WORDS = Object.create(null);
  ("today tomorrow yesterday now time noon midday midnight am pm christmas xmas halloween valentines nye " +
    "unix timestamp epoch ago until till since weekday").split(" ").forEach(function (w) { OWN_WORDS[w] = true; });

  // For the date readings and the rarer ones.
  Calc.timeAnswers = {
    AS: AS, DIFF_UNITS: DIFF_UNITS, unitWord: unitWord, targetUnit: targetUnit, side: side, dayNote: dayNote,
  };

  Calc.timeReading = {
    read: reader,
    isOwnWord: function (word) {
      return OWN_WORDS[word] === true || W.isOwnWord(word) || G.places().has(word);
    },
    ownWords: OWN_WORDS,
  };
})(Calc);

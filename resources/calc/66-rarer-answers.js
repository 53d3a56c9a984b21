// SPDX-License-Identifier: MIT
// The rarer readings of time: unix time, spans between two dates or times,
// counts until or since one, the weekday of a date, and the length of a
// year or a month of the calendar. The joined script
// keeps them apart from the other readings (63-answers.js), which open them
// on the first question that holds their words, with the lengths of time
// (65-lengths.js).
(function (Calc) {
  "use strict";

  var T = Calc.time;
  var W = Calc.when;
  var A = Calc.timeAnswers;
  var L = Calc.timeLengths;
  var DAY = T.DAY;
  var Fail = W.Fail;
  var D = W.dates();
  var AS = A.AS, unitWord = A.unitWord, targetUnit = A.targetUnit, diffAnswer = D.diffAnswer, side = A.side;

  var UNTIL = { until: 1, till: 1, til: 1 };

  function unixAnswer(v, env) {
    var m = W.resolve(v, env);
    var seconds = Math.floor(m.ms / 1000);
    var here = side(m.zone, m.ms, env, true);
    return { head: String(seconds), detail: here.text + " = " + seconds + " seconds since 1 Jan 1970 UTC" };
  }

  function fromUnixAnswer(value, text, zone, env) {
    // Twelve digits and more are milliseconds: in seconds they would be
    // more than 3,000 years away.
    var inMs = Math.abs(value) >= 1e11;
    var ms = inMs ? value : value * 1000;
    if (Math.abs(ms) > 8e15) throw new Fail("That timestamp is out of range");
    var here = side(zone, ms, env, true);
    var utc = side(T.fixedZone(0), ms, env, true);
    var head = T.dayText(here.day) + " " + T.clockText(here.wall, true);
    var unit = inMs ? " milliseconds" : " seconds";
    var detail = text + unit + " since 1 Jan 1970 UTC = " + (here.text === utc.text ? here.text : utc.text + " = " + here.text);
    return { head: head, detail: detail };
  }

  function unixForm(p, env) {
    p.word("current");
    if (p.words("unix", "time") || p.words("unix", "timestamp") || p.words("epoch", "time") || p.words("unix", "now")) {
      return p.atEnd() ? unixAnswer(W.nowValue(env), env) : null;
    }
    p.i = 0;
    // "-86400 as date": a moment before 1970.
    var minus = p.peek() && p.peek().t === "op" && p.peek().v === "-" && p.peek(1) && !p.peek(1).gap ? 1 : 0;
    p.i = minus;
    var t = p.peek();
    if (t && t.t === "num" && p.isWord(AS, 1)) {
      p.i += 2;
      p.word("a");
      var zone = null;
      if (p.word("date") || p.word("time") || p.word("datetime") || p.words("local", "time")) zone = T.localZone();
      // "1700000000 in tokyo"; "2024 in tokyo" is no timestamp.
      else if (Math.abs(t.v) >= 1e8) zone = p.place();
      if (zone && p.atEnd()) return fromUnixAnswer(minus ? -t.v : t.v, (minus ? "-" : "") + t.text, zone, env);
      return null;
    }
    p.i = 0;
    var v = p.expr();
    if (!v || !W.isWhen(v) || !p.isWord(AS)) return null;
    p.i++;
    if (p.words("unix", "timestamp") || p.words("unix", "time") || p.word("unix") || p.word("timestamp") ||
        p.words("epoch", "time") || p.word("epoch")) {
      return p.atEnd() ? unixAnswer(v, env) : null;
    }
    return null;
  }

  function spanLabel(a, b) { return "from " + a.desc + " to " + b.desc; }

  // "from 1 jan to christmas", "between 9am and 5pm", "9am to 5pm",
  // "days from 1 jan to 1 mar"
  function spanForm(p, env) {
    p.words("how", "many");
    var unit = unitWord(p);
    var a, b;
    if (p.word("from")) {
      a = p.expr();
      if (!a || !(p.word("to") || p.word("until") || p.word("till") || p.word("through") || p.word("thru"))) return null;
    } else if (p.word("between")) {
      a = p.expr();
      if (!a || !p.word("and")) return null;
    } else {
      if (unit) return null;
      a = p.expr();
      if (!a || !(p.word("to") || p.word("until") || p.word("till"))) return null;
    }
    b = p.expr();
    if (!b || !W.isWhen(a) || !W.isWhen(b)) return null;
    // "from christmas to 1 jan": a date without a year comes after the first.
    if (a.k === "day" && b.k === "day" && b.recur && b.n < a.n) b = W.day(L.nextOf(b, a.n), b.recur);
    unit = targetUnit(p) || unit;
    if (!p.atEnd()) return null;
    return diffAnswer(W.difference(b, a, env, true), unit, spanLabel(a, b), env);
  }

  // "days until christmas", "how long until 5pm", "weeks since 1 jan"
  function countForm(p, env) {
    var howLong = p.words("how", "many") ? false : p.words("how", "long") || p.word("time");
    var unit = howLong ? null : unitWord(p);
    var since;
    if (p.isWord(UNTIL) || (p.isWord("to") && (unit || howLong)) || (p.isWord("before") && unit)) since = false;
    else if (p.isWord("since")) since = true;
    else return null;
    p.i++;
    var v = p.expr();
    if (!v || !W.isWhen(v)) return null;
    unit = targetUnit(p) || unit;
    if (!p.atEnd()) return null;
    var now = W.nowValue(env);
    var d;
    if (v.k === "day" && !(unit && unit.ms < DAY)) {
      var n = since ? L.lastOf(v, env.today) : L.nextOf(v, env.today);
      var target = W.day(n);
      d = since ? W.difference(W.day(env.today), target, env) : W.difference(target, W.day(env.today), env);
      return diffAnswer(d, unit, since ? "from " + target.desc + " to today" : "from today to " + target.desc, env);
    }
    if (v.k === "day") {
      var at = W.day(since ? L.lastOf(v, env.today) : L.nextOf(v, env.today));
      d = since ? W.difference(now, at, env) : W.difference(at, now, env);
      return diffAnswer(d, unit, since ? "from " + at.desc + " to now" : "from now to " + at.desc, env);
    }
    d = since ? W.difference(now, v, env, v.k === "clock") : W.difference(v, now, env, v.k === "clock");
    if (v.k === "clock" && v.day === null && d.ms < 0) {
      // A time of day without a date is its next one ("until midnight"),
      // or its last one ("since 9pm").
      var other = Object.assign({}, v, { carry: (v.carry || 0) + (since ? -1 : 1) });
      d = since ? W.difference(now, other, env) : W.difference(other, now, env);
    }
    if (v.k === "clock") d.clocks = true;
    return diffAnswer(d, unit, since ? "from " + v.desc + " to now" : "from now to " + v.desc, env);
  }

  // "weekday of 1 jan 2027", "what day is christmas"
  function weekdayForm(p, env) {
    var asked = p.words("day", "of", "the", "week", "of") || p.words("day", "of", "week", "of") ||
      p.words("weekday", "of") || p.words("day", "of");
    if (!asked) {
      p.i = 0;
      if (!(p.word("what") || p.word("which"))) return null;
      if (!(p.words("day", "of", "the", "week") || p.word("weekday") || p.word("day"))) return null;
      if (!(p.word("is") || p.word("was") || p.words("will", "be"))) return null;
    }
    var v = p.expr();
    if (!v || !p.atEnd()) return null;
    var n;
    if (v.k === "day") n = v.n;
    else if (v.k === "clock" || v.k === "moment") n = Math.floor(T.wallAt(W.resolve(v, env).zone, W.resolve(v, env).ms) / DAY);
    else return null;
    return { head: T.WEEKDAYS[T.weekday(n)], detail: D.longDay(n) + ", " + D.relativeText(n, env.today) };
  }

  // "how many days in 2027", "how many hours in february 2028", "how many
  // days does february have", or without "how many", "days in february
  // 2028": the length of a year of the calendar or of a month of one; a
  // month without a year is one of this year.
  function periodForm(p, env) {
    var asked = p.words("how", "many");
    var t = p.peek();
    var unit = t && t.t === "word" ? W.UNIT_WORDS[t.v] : null;
    if (!unit || t.v.length < 3) return null;
    p.i++;
    var has = asked && p.word(HAS);
    if (!has) {
      if (asked && !p.word("are")) p.word("is");
      if (!p.word("in")) return null;
    }
    p.word("the");
    var y, m = null;
    if (p.word("year")) {
      y = p.year();
    } else {
      p.words("month", "of");
      if (p.isWord(W.MONTH_WORDS)) {
        m = W.MONTH_WORDS[p.peek().v];
        p.i++;
        p.word("of");
      }
      y = p.year();
      if (m && y === null) y = T.civilFromDays(env.today).y;
    }
    if (y === null || (has && !p.word("have")) || !p.atEnd()) return null;
    var label = m ? T.MONTH_NAMES[m - 1] + " " + y : String(y);
    if (unit.name === "month" || unit.name === "year") return monthsAnswer(m ? 1 : 12, unit.name, label, env);
    var days = m ? T.monthLength(y, m) : T.monthLength(y, 2) === 29 ? 366 : 365;
    var u = A.DIFF_UNITS[unit.name];
    return u ? diffAnswer({ k: "diff", days: days, ms: days * DAY }, u, label, env) : null;
  }
  var HAS = { does: 1, do: 1, did: 1, will: 1 };

  // "12 months", "1 year": n months of the calendar, which have no fixed
  // length in days, in months or years.
  function monthsAnswer(n, unit, label, env) {
    var v = unit === "year" ? n / 12 : n;
    var head = env.ctx && typeof env.ctx.durationHead === "function" ? env.ctx.durationHead(n * 2629746, unit) : null;
    head = head || Calc.format(v) + " " + unit + (v === 1 ? "" : "s");
    return { head: head, detail: label + " = " + head };
  }

  Calc.rarerTimeForms = { unix: unixForm, span: spanForm, count: countForm, weekday: weekdayForm, period: periodForm };
})(Calc);

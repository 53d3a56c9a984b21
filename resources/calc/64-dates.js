// SPDX-License-Identifier: MIT
// Calendar dates ("25 dec 2026", "next friday", "today"), differences
// between dates and times, and the answers that show them. The readings
// (62-when.js, 63-answers.js) open them on the first question that may
// hold a date or asks for one of these answers, so that a time of day in a
// place ("3pm tokyo in london") neither parses nor compiles them.
(function (Calc) {
  "use strict";

  var T = Calc.time;
  var W = Calc.when;
  var A = Calc.timeAnswers;
  var DAY = T.DAY, HOUR = T.HOUR, MINUTE = T.MINUTE;
  var Fail = W.Fail;
  var DIFF_UNITS = A.DIFF_UNITS, side = A.side, dayNote = A.dayNote;
  var MONTH_WORDS = W.MONTH_WORDS, WEEKDAY_WORDS = W.WEEKDAY_WORDS;
  var resolve = W.resolve;
  var P = W.Parser.prototype;

  // ---- the rest of the calendar (60-clock.js), on day numbers; years 1 to
  // 9999 are the ones a sheet can name.
  function daysFromCivil(y, m, d) {
    y -= m <= 2 ? 1 : 0;
    var era = Math.floor(y / 400);
    var yoe = y - era * 400;
    var doy = Math.floor((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5) + d - 1;
    var doe = yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy;
    return era * 146097 + doe - 719468;
  }

  function isLeap(y) { return (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0; }

  function monthLength(y, m) {
    return [31, isLeap(y) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1];
  }

  var MIN_DAY = daysFromCivil(1, 1, 1);
  var MAX_DAY = daysFromCivil(9999, 12, 31);
  function inRange(n) { return n >= MIN_DAY && n <= MAX_DAY; }

  // Calendar months: 31 Jan + 1 month is the last day of February.
  function addMonths(n, months) {
    var c = T.civilFromDays(n);
    var total = c.y * 12 + (c.m - 1) + months;
    var y = Math.floor(total / 12);
    var m = total - y * 12 + 1;
    return daysFromCivil(y, m, Math.min(c.d, monthLength(y, m)));
  }

  var MONTH_NAMES = ["January", "February", "March", "April", "May", "June", "July", "August",
    "September", "October", "November", "December"];

  Object.assign(T, {
    daysFromCivil: daysFromCivil, monthLength: monthLength, inRange: inRange, addMonths: addMonths,
    MONTH_NAMES: MONTH_NAMES,
  });

  function day(n, recur) {
    if (!T.inRange(n)) throw new Fail("That date is out of range");
    return { k: "day", n: n, recur: recur || null, desc: T.dayText(n) };
  }

  // ---- dates
  P.year = function () {
    var t = this.peek();
    if (t && t.t === "num" && /^\d{4}$/.test(t.text) && t.v >= 1) { this.i++; return t.v; }
    return null;
  };

  P.dayOfMonth = function () {
    var t = this.peek();
    if (!t || t.t !== "num" || !/^\d{1,2}$/.test(t.text) || t.v < 1 || t.v > 31) return null;
    this.i++;
    var s = this.peek();
    if (s && !s.gap && s.t === "word" && /^(st|nd|rd|th)$/.test(s.v)) this.i++;
    return t.v;
  };

  function calendarDay(y, m, d) {
    if (d > T.monthLength(y, m)) {
      throw new Fail(T.MONTH_NAMES[m - 1] + " " + y + " has " + T.monthLength(y, m) + " days");
    }
    return T.daysFromCivil(y, m, d);
  }

  // A date with a month and day, and a year when given.
  P.monthDay = function (m, d) {
    var y = this.year();
    var today = this.env.today;
    if (y !== null) return day(calendarDay(y, m, d));
    var thisYear = T.civilFromDays(today).y;
    // Without a year, 29 February is the next one there is.
    var year = m === 2 && d === 29 ? nextLeap(thisYear) : thisYear;
    return day(calendarDay(year, m, d), { m: m, d: d });
  };

  function nextLeap(y) {
    while (T.monthLength(y, 2) !== 29) y++;
    return y;
  }

  function dayAtom() {
    return this.attempt(function () {
      var env = this.env;
      var t = this.peek();
      if (!t) return null;
      if (t.t === "iso") {
        if (t.time || t.m < 1 || t.m > 12 || t.d < 1) return null;
        this.i++;
        return day(calendarDay(t.y, t.m, t.d));
      }
      if (t.t === "num") {
        var start = this.i;
        var d = this.dayOfMonth();
        if (d !== null) {
          this.word("of");
          if (this.isWord(MONTH_WORDS)) {
            var m = MONTH_WORDS[this.peek().v];
            this.i++;
            return this.monthDay(m, d);
          }
        }
        this.i = start;
        return this.relative();
      }
      if (t.t !== "word") return null;
      if (this.word("the")) {
        if (this.isWord("day")) return this.dayAtom();
        var dd = this.dayOfMonth();
        if (dd === null) return null;
        this.word("of");
        if (!this.isWord(MONTH_WORDS)) return null;
        var mm = MONTH_WORDS[this.peek().v];
        this.i++;
        return this.monthDay(mm, dd);
      }
      if (this.word("today")) return day(env.today);
      if (this.word("tomorrow")) return day(env.today + 1);
      if (this.word("yesterday")) return day(env.today - 1);
      if (this.words("day", "after", "tomorrow")) return day(env.today + 2);
      if (this.words("day", "before", "yesterday")) return day(env.today - 2);
      if (this.isWord(MONTH_WORDS)) {
        var month = MONTH_WORDS[t.v];
        this.i++;
        var md = this.dayOfMonth();
        if (md === null) return null;
        return this.monthDay(month, md);
      }
      // "next friday", "last monday", "this sunday"
      if (this.isWord({ next: 1, last: 1, this: 1, coming: 1, previous: 1 }) && this.isWord(WEEKDAY_WORDS, 1)) {
        var which = t.v;
        var wd = WEEKDAY_WORDS[this.peek(1).v];
        this.i += 2;
        var ahead = (wd - T.weekday(env.today) + 7) % 7;
        if (which === "next" || which === "coming") return day(env.today + (ahead || 7));
        if (which === "this") return day(env.today + ahead);
        var back = (T.weekday(env.today) - wd + 7) % 7;
        return day(env.today - (back || 7));
      }
      if (this.isWord(WEEKDAY_WORDS)) {
        var w = WEEKDAY_WORDS[t.v];
        this.i++;
        // "friday 25 dec 2026": the weekday must fit.
        var dated = this.attempt(function () { return this.dayAtom(); });
        if (dated) {
          if (T.weekday(dated.n) !== w) {
            throw new Fail(T.dayText(dated.n).slice(4) + " is a " + T.WEEKDAYS[T.weekday(dated.n)] + ", not a " + T.WEEKDAYS[w]);
          }
          return dated;
        }
        var v = day(env.today + ((w - T.weekday(env.today) + 7) % 7), { wd: w });
        v.bare = true;
        return v;
      }
      var named = this.named();
      if (named) return named;
      if (t.v === "in" || t.v === "a" || t.v === "an" || t.v === "one" || t.v === "half") return this.relative();
      return null;
    });
  }

  // a - b for two dates or times.
  function difference(a, b, env, wrap) {
    if (a.k === "day" && b.k === "day") return { k: "diff", days: a.n - b.n, ms: (a.n - b.n) * DAY };
    if (a.k === "clock" && b.k === "clock" && a.day === null && b.day === null && !a.zoned && !b.zoned) {
      var s = (a.sec + a.carry * 86400) - (b.sec + b.carry * 86400);
      if (wrap && s < 0) s += 86400;
      return { k: "diff", days: null, ms: s * 1000, clocks: true };
    }
    var ms = resolve(a, env).ms - resolve(b, env).ms;
    if (wrap && a.k === "clock" && b.k === "clock" && ms < 0 && a.day === null) ms += DAY;
    return { k: "diff", days: null, ms: ms, clocks: a.k === "clock" && b.k === "clock" };
  }

  // ---- answers
  // A length of time as a numeric answer: "358 days", "8 h", "1 week".
  function amount(value, unit, ctx) {
    if (ctx && typeof ctx.durationHead === "function" && unit.shared) {
      var head = ctx.durationHead(value * unit.ms / 1000, unit.shared);
      if (typeof head === "string" && head) return head;
    }
    var shown = Calc.format(value);
    if (shown === null) throw new Fail("That length of time is too large");
    return shown + " " + (Math.abs(value) === 1 ? unit.one : unit.many);
  }

  // "51 weeks 1 day", "8 h 20 min"
  function breakdown(ms, days) {
    var neg = ms < 0 ? "-" : "";
    var a = Math.abs(ms);
    var parts = [];
    if (days !== null && days !== undefined) {
      var d = Math.abs(days);
      if (d >= 7) parts.push(Calc.format(Math.floor(d / 7)) + (Math.floor(d / 7) === 1 ? " week" : " weeks"));
      if (d % 7) parts.push((d % 7) + (d % 7 === 1 ? " day" : " days"));
    } else {
      var wholeDays = Math.floor(a / DAY);
      var h = Math.floor((a % DAY) / HOUR);
      var m = Math.floor((a % HOUR) / MINUTE);
      var s = Math.round((a % MINUTE) / 1000);
      if (wholeDays) parts.push(Calc.format(wholeDays) + (wholeDays === 1 ? " day" : " days"));
      if (h) parts.push(h + " h");
      if (m) parts.push(m + " min");
      if (s) parts.push(s + " s");
    }
    // "2 weeks 1 day earlier": a sign before the first part alone would
    // read as "-2 weeks + 1 day".
    if (neg && parts.length > 1) return parts.join(" ") + " earlier";
    return parts.length ? neg + parts.join(" ") : "";
  }

  function relativeText(n, today) {
    var d = n - today;
    if (d === 0) return "today";
    if (d === 1) return "tomorrow";
    if (d === -1) return "yesterday";
    return d > 0 ? "in " + amount(d, DIFF_UNITS.day) : amount(-d, DIFF_UNITS.day) + " ago";
  }

  function longDay(n) {
    var c = T.civilFromDays(n);
    return T.WEEKDAYS[T.weekday(n)] + " " + c.d + " " + T.MONTH_NAMES[c.m - 1] + " " + c.y;
  }

  function dateAnswer(v, env) {
    var head = T.dayText(v.n);
    var detail = longDay(v.n) + ", " + relativeText(v.n, env.today);
    if (v.steps) detail = v.steps + " = " + head + "\n" + detail;
    return { head: head, detail: detail };
  }

  function momentAnswer(m, env) {
    var here = side(m.zone, m.ms, env);
    var head;
    if (m.timeish) {
      var ref = m.refDay !== undefined ? m.refDay : Math.floor(T.wallAt(m.zone, env.now) / DAY);
      head = T.clockText(here.wall) + dayNote(here.day - ref);
    } else {
      head = T.dayText(here.day) + " " + T.clockText(here.wall);
    }
    return { head: head, detail: m.steps ? m.steps + " = " + here.text : here.text };
  }

  function clockAnswer(c) {
    var head = T.clockText(c.sec * 1000, c.sec % 60 !== 0) + dayNote(c.carry);
    return { head: head, detail: c.steps + " = " + head };
  }

  function diffAnswer(d, unit, label, env) {
    var value, u;
    if (unit) {
      u = unit;
      value = d.ms / unit.ms;
    } else if (d.days !== null && d.days !== undefined) {
      u = DIFF_UNITS.day;
      value = d.days;
    } else if (Math.abs(d.ms) >= DAY && !d.clocks) {
      u = DIFF_UNITS.day;
      value = d.ms / DAY;
    } else if (Math.abs(d.ms) >= HOUR) {
      u = DIFF_UNITS.hour;
      value = d.ms / HOUR;
    } else {
      u = DIFF_UNITS.minute;
      value = d.ms / MINUTE;
    }
    var head = amount(value, u, env.ctx);
    var more = breakdown(d.ms, d.days);
    var detail = label + " = " + head + (more && more !== head ? " (" + more + ")" : "");
    return { head: head, detail: detail };
  }

  // "3pm tokyo in london on 1 july 2025": a date after the target belongs
  // to the time of day before it, as in "3pm tokyo on 1 july 2025 in london".
  function datedAfter(p, v) {
    if (v.k !== "clock" || v.day !== null || v.steps) return null;
    var d = p.attempt(function () {
      this.word("on");
      return this.dayAtom();
    });
    // "in 2 hours" reads as a moment, not a day.
    if (!d || d.k !== "day") return null;
    if (d.recur && d.recur.wd !== undefined && d.bare) d = day(d.n);
    var dated = Object.assign({}, v, { day: d.n });
    dated.desc = W.clockDesc(dated);
    return dated;
  }

  Calc.dates = {
    day: day, calendarDay: calendarDay, dayAtom: dayAtom, difference: difference,
    dateAnswer: dateAnswer, momentAnswer: momentAnswer, clockAnswer: clockAnswer, diffAnswer: diffAnswer,
    datedAfter: datedAfter, longDay: longDay, relativeText: relativeText,
  };
})(Calc);

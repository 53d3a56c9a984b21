// SPDX-License-Identifier: MIT
// Lengths of time ("3 weeks", "2h30m"), named days ("christmas"), and dates
// and times moved by a length ("in 3 days", "christmas + 1 week"): the
// date parser (62-when.js) opens them on the first question that holds
// their words.
(function (Calc) {
  "use strict";

  var T = Calc.time;
  var W = Calc.when;
  var DAY = T.DAY;
  var Fail = W.Fail;
  var UNIT_WORDS = W.UNIT_WORDS;
  var day = W.day, resolve = W.resolve, clockDesc = W.clockDesc, nowValue = W.nowValue;
  // Dates are read with the date readings' parser steps (this.year()).
  W.dates();

  // Named days: month, day; `coming` ones mean the next one when no year
  // is given (the new year is always ahead).
  var NAMED_DAYS = Calc.table({
    "christmas": [12, 25], "christmas day": [12, 25], "xmas": [12, 25], "xmas day": [12, 25],
    "christmas eve": [12, 24], "xmas eve": [12, 24],
    "new year": [1, 1, true], "new years": [1, 1, true], "new years day": [1, 1, true], "new year day": [1, 1, true],
    "new years eve": [12, 31], "new year eve": [12, 31], "nye": [12, 31],
    "halloween": [10, 31],
    "valentines": [2, 14], "valentines day": [2, 14], "valentine day": [2, 14], "saint valentines day": [2, 14],
    "st valentines day": [2, 14],
  });

  // The next (or last) day with a recurring date, counting today.
  function nextOf(v, today) {
    var r = v.recur;
    if (!r) return v.n;
    if (r.wd !== undefined) return today + ((r.wd - T.weekday(today) + 7) % 7);
    var y = T.civilFromDays(today).y;
    for (var k = 0; k < 9; k++) {
      if (r.d <= T.monthLength(y + k, r.m)) {
        var n = T.daysFromCivil(y + k, r.m, r.d);
        if (n >= today) return n;
      }
    }
    return v.n;
  }

  function lastOf(v, today) {
    var r = v.recur;
    if (!r) return v.n;
    if (r.wd !== undefined) return today - ((T.weekday(today) - r.wd + 7) % 7);
    var y = T.civilFromDays(today).y;
    for (var k = 0; k < 9; k++) {
      if (r.d <= T.monthLength(y - k, r.m)) {
        var n = T.daysFromCivil(y - k, r.m, r.d);
        if (n <= today) return n;
      }
    }
    return v.n;
  }

  // ---- lengths of time: "3 weeks", "2 hours 30 minutes", "2h30m", "a day"
  function duration() {
    return this.attempt(function () {
      var out = { k: "dur", months: 0, days: 0, ms: 0, text: "" };
      var parts = [];
      var last = null;
      for (;;) {
        var part = this.attempt(function () {
          var t = this.peek();
          var n;
          if (t && t.t === "num") n = t.v;
          else if (t && t.t === "word" && (t.v === "a" || t.v === "an" || t.v === "one")) n = 1;
          // "half an hour", "half a day"
          else if (t && t.t === "word" && t.v === "half" && this.peek(1) && (this.peek(1).v === "a" || this.peek(1).v === "an")) {
            n = 0.5;
            this.i++;
          }
          else return null;
          this.i++;
          var u = this.peek();
          if (!u || u.t !== "word") return null;
          var unit = UNIT_WORDS[u.v];
          // After hours, "m" is minutes: "2h30m".
          if (!unit && u.v === "m" && last === "hour") unit = UNIT_WORDS.min;
          // "a day", "an hour", but not "a d" or "a min".
          if (!unit || (t.t === "word" && u.v.length < 4 && u.v !== "day")) return null;
          this.i++;
          return { n: n, unit: unit };
        });
        if (!part) break;
        // "1.5 months" has no calendar meaning; lengths in other words may.
        if (part.unit.value.months && part.n !== Math.floor(part.n)) return null;
        out.months += (part.unit.value.months || 0) * part.n;
        out.days += (part.unit.value.days || 0) * part.n;
        out.ms += (part.unit.value.ms || 0) * part.n;
        parts.push(Calc.format(part.n) + " " + part.unit.name + (part.n === 1 ? "" : "s"));
        last = part.unit.name;
        if (this.isWord("and") && this.attempt(function () { this.i++; return this.peek() && this.peek().t === "num" ? true : null; })) continue;
      }
      if (!parts.length) return null;
      // Fractions of days are exact lengths.
      if (out.days !== Math.floor(out.days)) {
        out.ms += (out.days - Math.floor(out.days)) * DAY;
        out.days = Math.floor(out.days);
      }
      out.text = out.desc = parts.join(" ");
      return out;
    });
  }

  function named() {
    return this.attempt(function () {
      var words = [];
      for (var k = 0; k < 4; k++) {
        var w = this.peek(k);
        if (!w || w.t !== "word") break;
        words.push(w.v);
      }
      for (var len = words.length; len > 0; len--) {
        var name = words.slice(0, len).join(" ");
        if (!Calc.hasOwn(NAMED_DAYS, name)) continue;
        var md = NAMED_DAYS[name];
        this.i += len;
        var y = this.year();
        if (y !== null) return day(T.daysFromCivil(y, md[0], md[1]));
        var today = this.env.today;
        var thisYear = T.civilFromDays(today).y;
        var v = day(T.daysFromCivil(thisYear, md[0], md[1]), { m: md[0], d: md[1] });
        if (md[2]) v = day(nextOf(v, today), v.recur);
        return v;
      }
      return null;
    });
  }

  // "in 3 days", "3 days ago", "2 weeks from now", "3 days after christmas"
  function relative() {
    return this.attempt(function () {
      var env = this.env;
      if (this.word("in")) {
        var ahead = duration.call(this);
        if (!ahead) return null;
        return shift(nowOrToday(ahead, env), ahead, 1, env);
      }
      var dur = duration.call(this);
      if (!dur) return null;
      if (this.word("ago")) return shift(nowOrToday(dur, env), dur, -1, env);
      if (this.words("from", "now") || this.word("later") || this.word("hence")) {
        return shift(nowOrToday(dur, env), dur, 1, env);
      }
      var how = this.word("after") ? "after" : this.word("from") ? "from" : this.word("before") ? "before" : null;
      if (!how) return null;
      var base = when.call(this);
      if (!base) return null;
      var moved = shift(base, dur, how === "before" ? -1 : 1, env);
      // "20 minutes before 8am" is a time of day worked out, as "8am - 20
      // minutes" is.
      if (moved.k === "clock") moved.steps = dur.desc + " " + how + " " + base.desc;
      return moved;
    });
  }

  // "in 2 hours" is a time of day, "in 1.5 days" a date and time.
  function nowOrToday(dur, env) {
    if (!dur.ms) return day(env.today);
    var timeish = !dur.months && !dur.days && dur.ms < DAY;
    return { k: "moment", ms: env.now, zone: T.localZone(), timeish: timeish };
  }

  // A date or a moment: the left side of "3 days after ...".
  function when() {
    var c = this.clock();
    if (c) return c;
    if (this.word("now")) return nowValue(this.env);
    return this.dayAtom();
  }

  // "Thu 17 Dec 2026 15:00"
  function momentDesc(m) {
    var wall = T.wallAt(m.zone, m.ms);
    return T.dayText(Math.floor(wall / DAY)) + " " + T.clockText(wall);
  }

  // Date or time `v` moved by `sign` times the length `dur`.
  function shift(v, dur, sign, env) {
    var out;
    if (v.k === "day" && !dur.ms) {
      out = day(T.addMonths(v.n, sign * dur.months) + sign * dur.days);
    } else if (v.k === "clock" && !dur.months && !dur.days && v.day === null) {
      var total = v.sec + sign * Math.round(dur.ms / 1000);
      var carry = Math.floor(total / 86400);
      // Days on from a time of day, as many as a date can move.
      if (!(Math.abs(v.carry + carry) * DAY <= 8e15)) throw new Fail("That date is out of range");
      out = { k: "clock", sec: total - carry * 86400, zone: v.zone, day: null, carry: v.carry + carry, zoned: v.zoned };
      out.desc = clockDesc(out);
    } else {
      var m = resolve(v, env);
      var zone = m.zone;
      var ms = m.ms;
      if (dur.months || dur.days) {
        var wall = T.wallAt(zone, ms);
        var n = Math.floor(wall / DAY);
        var within = wall - n * DAY;
        var moved = T.addMonths(n, sign * dur.months) + sign * dur.days;
        if (!T.inRange(moved)) throw new Fail("That date is out of range");
        ms = T.instantOf(zone, moved * DAY + within);
      }
      ms += sign * dur.ms;
      if (!isFinite(ms) || Math.abs(ms) > 8e15) throw new Fail("That date is out of range");
      out = { k: "moment", ms: ms, zone: zone, timeish: m.timeish, refDay: m.refDay };
      out.desc = momentDesc(out);
    }
    return out;
  }

  Calc.timeLengths = {
    duration: duration, named: named, relative: relative, shift: shift, nextOf: nextOf, lastOf: lastOf,
    NAMED_DAYS: NAMED_DAYS,
  };
})(Calc);

// SPDX-License-Identifier: MIT
// Ages: "born in 1984", "born on 3 march 1990", "age of someone born 12 may
// 1975", "how old is someone born 1990-03-03". The age today in whole years:
// before this year's birthday it is one less (born on 29 February, the
// birthday of a common year is 1 March). A year alone gives the age reached
// on this year's birthday. Read through the gate in 59-everyday-gate.js.
(function (Calc) {
  "use strict";

  // The words that may stand before "born".
  var BEFORE = Calc.table({
    age: 1, of: 1, for: 1, someone: 1, somebody: 1, a: 1, an: 1, person: 1, child: 1, baby: 1, me: 1, i: 1, im: 1,
    you: 1, he: 1, she: 1, they: 1, we: 1, him: 1, her: 1, them: 1, if: 1, was: 1, were: 1, is: 1, am: 1, are: 1, who: 1,
    how: 1, old: 1, be: 1, would: 1, will: 1, the: 1, what: 1, whats: 1, when: 1, my: 1, your: 1,
  });
  var BORN = /^(.*?)\bborn\s+(?:(?:on|in)\s+)?(.+?)\s*\??$/i;
  var YEAR = /^(\d{4})$/;
  var YEAR_SECONDS = 31556952;

  function yearsHead(years, ctx) {
    return ctx.durationHead(years * YEAR_SECONDS, "year") || years + (years === 1 ? " year" : " years");
  }

  // The readings of time, opened, with today's day number.
  function calendar(ctx) {
    Calc.timeGate.load();
    var T = Calc.time;
    var now = ctx.now();
    return { T: T, now: now, today: Math.floor(T.wallAt(T.localZone(), now) / T.DAY) };
  }

  // The day number of a date as the date readings read it, {err} when they
  // refuse it, or null when it is no date.
  function dayOf(text, ctx, c) {
    var env = { now: c.now, today: c.today, depth: 0, nameValue: null, ctx: ctx };
    var v;
    try {
      v = Calc.when.read(text, env, function (p) { return p.dayAtom(); });
    } catch (f) {
      if (f instanceof Calc.when.Fail) return { err: f.message };
      throw f;
    }
    return v && v.k === "day" ? { n: v.n } : null;
  }

  Calc.everyday = Calc.everyday || {};
  Calc.everyday.age = function (question, ctx) {
    var m = BORN.exec(Calc.stripAsking(question).trim());
    if (!m) return null;
    var before = m[1].toLowerCase().replace(/['’]/g, "").split(/\s+/);
    for (var i = 0; i < before.length; i++) if (before[i] && !BEFORE[before[i]]) return null;
    var when = m[2];
    var c = calendar(ctx);
    var T = c.T;
    var t = T.civilFromDays(c.today);

    var y = YEAR.exec(when);
    if (y) {
      var born = Number(y[1]);
      if (born > t.y) return Calc.error("That birth year is still to come");
      var reached = t.y - born;
      var note = reached ? "born in " + born + ": " + (reached - 1) + " until the birthday in " + t.y + ", " +
        reached + " from it" : "born in " + born + ": 0 this year";
      return Calc.answer(yearsHead(reached, ctx), note);
    }

    var day = dayOf(when, ctx, c);
    if (!day) return null;
    if (day.err) return Calc.error(day.err);
    var dates = Calc.when.dates();
    if (day.n > c.today) return Calc.error("That birth date is still to come", "born " + dates.longDay(day.n));
    var b = T.civilFromDays(day.n);
    var beforeBirthday = t.m < b.m || (t.m === b.m && t.d < b.d);
    var age = t.y - b.y - (beforeBirthday ? 1 : 0);
    // The next birthday, counting today; 29 February in a common year falls
    // on 1 March.
    var ny = beforeBirthday || (t.m === b.m && t.d === b.d) ? t.y : t.y + 1;
    var next = b.m === 2 && b.d === 29 && T.monthLength(ny, 2) < 29 ? T.daysFromCivil(ny, 3, 1) : T.daysFromCivil(ny, b.m, b.d);
    var turns = ny - b.y;
    var coming = next === c.today ? turns + " today" : turns + " on " + dates.longDay(next);
    return Calc.answer(yearsHead(age, ctx), "born " + dates.longDay(day.n) + "; " + coming);
  };
})(Calc);

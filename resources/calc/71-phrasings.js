// SPDX-License-Identifier: MIT
// The phrasings of a whole question that 70-phrases.js lets through: "how
// many cm in an inch", and percentages asked backwards ("25 is what % of
// 200", "20% of what is 30", "from 40 to 50 is what %", "110 is 10% on
// what").
(function (Calc) {
  "use strict";

  var PCT = "(?:%|percent|per cent|pct|percentage)";
  // A change up or down to a base: "10% on", "10% off", "20% more than".
  var UP = "on|more\\s+than|above|over|greater\\s+than|higher\\s+than|plus|\\+|increased\\s+by";
  var DOWN = "off(?:\\s+of)?|less\\s+than|below|under|lower\\s+than|minus|-|less|decreased\\s+by|reduced\\s+by|discounted\\s+by";
  var CHANGE = "(" + UP + "|" + DOWN + ")";
  var IS_UP = new RegExp("^(?:" + UP + ")$", "i");
  var MORE = "more|greater|higher|bigger|larger|above|over";
  var MORE_OR_LESS = "(" + MORE + "|less|lower|smaller|fewer|below|under)";
  var IS_MORE = new RegExp("^(?:" + MORE + ")$", "i");

  // Each phrasing with a word it can't do without (lowercase), so that a
  // question without that word skips it; 70-phrases.js lets a question
  // through only with one of these words.
  var PHRASES = [
    // 25 is what % of 200
    { word: "what", re: new RegExp("^(.+?)\\s+is\\s+what\\s*" + PCT + "\\s+of\\s+(.+)$", "i"), read: ratio(1, 2) },
    // what % of 80 is 20
    { word: "what", re: new RegExp("^what\\s*" + PCT + "\\s+of\\s+(.+?)\\s+is\\s+(.+)$", "i"), read: ratio(2, 1) },
    // what percentage is 45 of 180
    { word: "what", re: new RegExp("^what\\s*" + PCT + "\\s+is\\s+(.+?)\\s+of\\s+(.+)$", "i"), read: ratio(1, 2) },
    // 115 is what % more than 100, 60 is what % less than 80
    { word: "what", re: new RegExp("^(.+?)\\s+is\\s+what\\s*" + PCT + "\\s+" + MORE_OR_LESS + "(?:\\s+than)?\\s+(.+)$", "i"), read: changeTo },
    // 25 as % of 200, 50 as a percentage of 200
    { word: "of", re: new RegExp("^(.+?)\\s+(?:as|in)\\s+(?:a\\s+)?" + PCT + "\\s+of\\s+(.+)$", "i"), read: ratio(1, 2) },
    // The base of a change: 110 is 10% on what, 90 is 10% off what
    { word: "what", re: new RegExp("^(.+?)\\s+is\\s+(.+?)\\s*" + CHANGE + "\\s*what$", "i"), read: base(1, 2, 3) },
    // 10% on what is 110, 20% off what is 80
    { word: "what", re: new RegExp("^(.+?)\\s*" + CHANGE + "\\s*what\\s+is\\s+(.+)$", "i"), read: base(3, 1, 2) },
    // what plus 10% is 110, what - 20% is 80
    { word: "what", re: new RegExp("^what\\s*" + CHANGE + "\\s*(.+?)\\s+is\\s+(.+)$", "i"), read: base(3, 2, 1) },
    // 110 is what plus 10%
    { word: "what", re: new RegExp("^(.+?)\\s+is\\s+what\\s*" + CHANGE + "\\s*(.+)$", "i"), read: base(1, 3, 2) },
    // 20% of what is 30
    { word: "what", re: /^(.+?)\s+of\s+what\s+is\s+(.+)$/i, read: whole(2, 1) },
    // 30 is 20% of what
    { word: "what", re: /^(.+?)\s+is\s+(.+?)\s+of\s+what$/i, read: whole(1, 2) },
    // percent change from 40 to 50
    { word: "from", re: new RegExp("^(?:the\\s+)?" + PCT + "\\s+(?:change|increase|decrease|difference)\\s+from\\s+(.+?)\\s+to\\s+(.+)$", "i"), read: change },
    // from 40 to 50 is what %
    { word: "what", re: new RegExp("^(?:from\\s+)?(.+?)\\s+to\\s+(.+?)\\s+is\\s+(?:a\\s+|an\\s+)?what\\s*" + PCT + "(?:\\s+(?:change|increase|decrease))?$", "i"), read: change },
    // 10% more than 50, 5 less than 20
    { word: "than", re: /^(.+?)\s+(more|greater|higher|bigger|larger|less|lower|fewer|smaller)\s+than\s+(.+)$/i, read: comparedTo },
    // add 10% to 50, subtract 5 from 20
    { word: "to", re: /^(?:add|plus)\s+(.+?)\s+to\s+(.+)$/i, read: operation(2, 1, "+") },
    { word: "", re: /^(?:subtract|take|deduct|minus)\s+(.+?)\s+(?:from|off)\s+(.+)$/i, read: operation(2, 1, "-") },
    // increase 50 by 10%, reduce 80 by 25%
    { word: "by", re: /^(?:increase|raise)\s+(.+?)\s+by\s+(.+)$/i, read: operation(1, 2, "+") },
    { word: "by", re: /^(?:decrease|reduce|lower|discount)\s+(.+?)\s+by\s+(.+)$/i, read: operation(1, 2, "-") },
    { word: "by", re: /^multiply\s+(.+?)\s+by\s+(.+)$/i, read: operation(1, 2, "*") },
    { word: "by", re: /^divide\s+(.+?)\s+by\s+(.+)$/i, read: operation(1, 2, "/") },
    // how many cm in an inch
    { word: "many", re: /^how\s+many\s+(.+?)\s+(?:are\s+|is\s+|go\s+|fit\s+)?(?:in|into|to|per)\s+(.+)$/i, read: howMany },
    // hours in a week, days in 2 weeks: "how many" left out where an
    // amount follows ("cm in inch" stays a question of its own)
    { word: "in", re: /^([a-z][a-z. ]*?)\s+in\s+((?:an?|one)\s+.+|\.?\d.*)$/i, read: unitsIn }
  ];

  function ratio(a, b) {
    return function (m, env) {
      var x = Calc.readValue(m[a], env);
      var y = Calc.readValue(m[b], env);
      if (x.pct || y.pct || x.head || y.head) Calc.fail("syntax");
      var q = new Calc.Parser("", env).multiply(x, y, "/");
      if (q.u) Calc.oops("Can't compare " + Calc.units.symbol(x.u || [], 2) + " with " + Calc.units.symbol(y.u || [], 2));
      return { v: q.v, u: null, pct: true, s: x.s + " / " + y.s };
    };
  }

  // The whole that a percentage is part of: part / percentage.
  function whole(part, share) {
    return function (m, env) {
      var p = Calc.readValue(m[share], env);
      var x = Calc.readValue(m[part], env);
      if (!p.pct || x.pct || x.head) Calc.fail("syntax");
      if (p.v === 0) Calc.oops("Can't divide by zero");
      return { v: x.v / p.v, u: x.u, pct: false, s: x.s + " / " + Calc.headOf(p) };
    };
  }

  // The base that a change made into the result: result / (1 + percentage)
  // or / (1 - percentage), or result - amount or + amount.
  function base(result, by, direction) {
    return function (m, env) {
      var x = Calc.readValue(m[result], env);
      var d = Calc.readValue(m[by], env);
      if (x.pct || x.head || d.head) Calc.fail("syntax");
      var up = IS_UP.test(m[direction].replace(/\s+/g, " "));
      if (!d.pct) return new Calc.Parser("", env).add(x, d, up ? "-" : "+");
      var f = up ? 1 + d.v : 1 - d.v;
      if (f <= 0) Calc.oops("Nothing is left after " + Calc.headOf(d) + " off to work back from");
      return { v: x.v / f, u: x.u, pct: false, s: x.s + " / (1 " + (up ? "+ " : "- ") + Calc.headOf(d) + ")", z: undefined };
    };
  }

  function change(m, env) {
    var from = Calc.readValue(m[1], env);
    var to = Calc.readValue(m[2], env);
    if (from.pct || to.pct || from.head || to.head) Calc.fail("syntax");
    var p = new Calc.Parser("", env);
    var diff = p.add(to, from, "-");
    if (from.v === 0) Calc.oops("Can't work out a change from zero");
    var q = p.multiply(diff, from, "/");
    if (q.u) Calc.fail("syntax");
    return { v: q.v, u: null, pct: true, s: "(" + to.s + " - " + from.s + ") / " + from.s };
  }

  // How much more or less the first value is than the second, as a
  // percentage of the second: "115 is what % more than 100" is 15%.
  function changeTo(m, env) {
    var x = Calc.readValue(m[1], env);
    var base = Calc.readValue(m[3], env);
    if (x.pct || base.pct || x.head || base.head) Calc.fail("syntax");
    if (base.v === 0) Calc.oops("Can't work out a change from zero");
    var p = new Calc.Parser("", env);
    var more = IS_MORE.test(m[2]);
    var q = p.multiply(more ? p.add(x, base, "-") : p.add(base, x, "-"), base, "/");
    if (q.u) Calc.fail("syntax");
    var diff = more ? x.s + " - " + base.s : base.s + " - " + x.s;
    return { v: q.v, u: null, pct: true, s: "(" + diff + ") / " + base.s };
  }

  function comparedTo(m, env) {
    var by = Calc.readValue(m[1], env);
    var base = Calc.readValue(m[3], env);
    var op = /^(?:more|greater|higher|bigger|larger)$/i.test(m[2]) ? "+" : "-";
    return new Calc.Parser("", env).add(base, by, op);
  }

  function operation(left, right, op) {
    return function (m, env) {
      var a = Calc.readValue(m[left], env);
      var b = Calc.readValue(m[right], env);
      var p = new Calc.Parser("", env);
      return op === "+" || op === "-" ? p.add(a, b, op) : p.multiply(a, b, op);
    };
  }

  function howMany(m, env) {
    return Calc.readValue(m[2] + " in " + m[1], env);
  }

  // Without "how many" the words may be no unit at all ("a holiday in 2
  // weeks"): where this reading fails, the question is read as written.
  // It reads in an environment of its own, so a failed try leaves nothing
  // behind; the currencies it converted go with its answer.
  function unitsIn(m, env) {
    var own = new Calc.Env();
    own.question = env.question;
    var x;
    try {
      x = howMany(m, own);
    } catch (f) {
      if (f instanceof Calc.Fail) return null;
      throw f;
    }
    Array.prototype.push.apply(env.codes, own.codes);
    env.exchange = own.exchange || env.exchange;
    env.extra = own.extra || env.extra;
    return x;
  }

  // The value of a question that 70-phrases.js let through (lower is it
  // lowercased), or null when none of the phrasings fits.
  Calc.phrasings.read = function (text, lower, env) {
    var list = PHRASES;
    for (var i = 0; i < list.length; i++) {
      var word = list[i].word;
      if (word && lower.indexOf(word) < 0) continue;
      var m = list[i].re.exec(text);
      if (m) return list[i].read(m, env);
    }
    return null;
  };
})(Calc);

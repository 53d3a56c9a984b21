// SPDX-License-Identifier: MIT
// The script's own reading of a question and the ctx handed to readers
// (see 00-base.js). What few questions need (names and the last answer put
// in, which words the script reads itself, the reply to a question it
// can't read, quantities for readers, the view of the names the engine
// hands over) is 81-read-more.js, a part run on first need.
(function (Calc) {
  "use strict";

  var money = Calc.money;
  var state = Calc.state;

  // The script's own reading of units, words, values and amounts
  // (20-units.js, 40-lexer.js, 45-values.js, 50-* to 53-*) is a sixth of
  // the script, and a time of day in a place needs none of it: the joined
  // script holds it as Calc.readingParts, run by the first call of this.
  Calc.loadReading = function () {
    if (!Calc.readValue) Calc.readingParts();
  };

  // ---- the environment of one reading: names, last answer, money notes

  function Env() {
    this.names = state.names;
    // The currencies converted between (rates used).
    this.codes = [];
    this.exchange = null;
    this.extra = null;
    this.memo = null;
    this.stack = null;
    // The text being read, where it is a question of its own.
    this.question = null;
  }

  // A question with no digit and no currency sign is prose to the reply:
  // whatever word its reading stops at, it gets none.
  var FIGURE = /[0-9$€£¥₹₩₽₪₫₦฿₴₱]/;
  Calc.hasFigure = function (text) { return FIGURE.test(text); };

  Env.prototype.isProse = function () {
    return this.question !== null && !FIGURE.test(this.question);
  };

  // ---- ctx

  var DURATIONS = { s: 1, min: 60, h: 3600, day: 86400, week: 604800, month: 2629746, year: 31556952 };

  var RATES = { rate: money.rate, date: money.date };

  function Ctx(text) {
    this.text = text;
    this.lower = text.toLowerCase();
    this.sign = state.sign;
    this.rates = RATES;
    this.format = Calc.format;
    this.durations = DURATIONS;
    this._now = undefined;
    this._resolved = undefined;
    this._resolveError = null;
  }

  Ctx.prototype.now = function () {
    state.reads |= 2;
    if (this._now === undefined) this._now = typeof state.now === "number" ? state.now : Date.now();
    return this._now;
  };

  Ctx.prototype.resolved = function () {
    // Most questions name nothing: no need to look at their words.
    if (this._resolved === undefined && !namedIn(this.text) && !MENTIONS_ANSWER.test(this.text)) this._resolved = this.text;
    if (this._resolved === undefined) {
      try {
        this._resolved = Calc.reading.resolve(this.text);
      } catch (f) {
        if (!(f instanceof Calc.Fail)) throw f;
        this._resolved = null;
        this._resolveError = Calc.error(f.kind === "noans" ? "There is no answer above yet" : f.message);
      }
    }
    return this._resolved;
  };

  // Whether a name of the sheet may stand in the text: one of its words,
  // found as resolve() finds them, is in the table. Each word is looked
  // up, so a question costs its length however many names the sheet has.
  function namedIn(text) {
    var names = state.names;
    if (!names) return false;
    for (var i = 0, n = text.length; i < n;) {
      var c = text.charCodeAt(i);
      if (!((c >= 97 && c <= 122) || (c >= 65 && c <= 90) || c === 95)) { i++; continue; }
      var at = i;
      var upper = false;
      do {
        if (c <= 90) upper = true;
        c = text.charCodeAt(++i);
      } while ((c >= 97 && c <= 122) || (c >= 65 && c <= 90) || c === 95);
      var word = text.slice(at, i);
      // Nothing a table inherits is a string.
      if (typeof names[upper ? word.toLowerCase() : word] === "string") return true;
    }
    return false;
  }

  Ctx.prototype.resolveError = function () {
    this.resolved();
    return this._resolveError;
  };

  Ctx.prototype.isWordRead = function (w) { return Calc.isWordRead(w); };

  Calc.Ctx = Ctx;

  // ---- the reply

  var FRAGMENT = /^(?:[+*\/^×÷·]|-\s|(?:in|to|into|as)(?:\s|$))/i;
  var AT_REF = /(^|[^A-Za-z0-9_])@([1-9]\d*)\b/;
  var WORD_REF = /\bline([1-9]\d*)\b/i;

  Calc.read = function (question, ctx) {
    // A fragment waits for the line above: "in eur", "* 2", "- 5".
    if (FRAGMENT.test(question)) return null;
    var ref = question.indexOf("@") >= 0 ? AT_REF.exec(question) : null;
    if (ref) return Calc.error("Line " + ref[2] + " has no value above", "Refer to a line above that has a number");
    ref = ctx.lower.indexOf("line") >= 0 ? WORD_REF.exec(question) : null;
    if (ref) return Calc.error("Line " + ref[1] + " has no value above", "Refer to a line above that has a number");

    var text = Calc.stripAsking(question);
    if (!text) return null;
    Calc.loadReading();
    var env = new Env();
    env.question = text;
    var x;
    try {
      x = Calc.phrase(text, env) || Calc.readValue(text, env);
    } catch (f) {
      if (!(f instanceof Calc.Fail)) throw f;
      return Calc.reading.failure(f, text, ctx);
    }
    return reply(x, env);
  };

  function reply(x, env) {
    var head = Calc.headOf(x);
    if (head === null) {
      if (isNaN(x.v)) return Calc.error("That has no numeric answer");
      return Calc.error("That number is too large");
    }
    var shown = x.s || "";
    if (shown.length > 160) shown = shown.slice(0, 157) + "…";
    // A number as typed needs no explanation: "1200$" is "1,200.00 USD".
    var detail = shown && shown !== head && !x.leaf ? shown + " = " + head : "";
    if (env.extra) detail = withLine(detail, env.extra);
    var r = env.codes.length ? withRateNote(head, detail, env) : Calc.answer(head, detail);
    var value = Calc.fullValue(x, head);
    if (value !== null) r.value = value;
    return r;
  }

  // The explanation of a conversion between currencies names the rates it
  // used. The terminal never reads it, so it is made when first read.
  function withRateNote(head, detail, env) {
    var noted = null;
    return {
      head: head,
      get detail() {
        if (noted === null) noted = withLine(detail, rateNote(env, detail));
        return noted;
      }
    };
  }

  // "1 USD = 0.9 EUR, rates of 2026-12-01" for the currencies converted.
  function rateNote(env, detail) {
    var rates = money.note(env.codes);
    var rate = env.exchange ? money.exchange(env.exchange[0], env.exchange[1]) : "";
    // "1 BTC = 90,000.00 EUR" already says what one is worth.
    if (rate && detail.startsWith("1 " + env.exchange[0] + " = ")) rate = "";
    return rate ? rate + ", " + rates : rates;
  }

  function withLine(text, line) {
    return text ? text + "\n" + line : line;
  }

  // Most questions name nothing and are read: the joined script holds the
  // rest as Calc.readMoreParts, run by the first call of one of these.
  Calc.reading = {};
  Calc.later("the rest of the reading", function () {
    Calc.loadReading();
    Calc.readMoreParts();
  },
    [Calc, ["isWordRead"], Calc.reading, ["resolve", "failure", "acceptedView"], Env.prototype, ["nameValue", "ansValue"],
      Ctx.prototype, ["quantity", "durationHead"]]);

  // The question with names and the last answer put in by value.
  var MENTIONS_ANSWER = /ans|prev/i;

  Calc.Env = Env;
})(Calc);

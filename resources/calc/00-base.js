// SPDX-License-Identifier: MIT
// The calculation script: reads one question at a time and answers it.
// Contract with the engine: a global Tallyvane with evaluate(text) returning
// {head, detail?, value?} for an answer (value: the number behind a rounded
// head in full, which later lines read), {err, detail?} for an error, or
// null when the line is not a calculation; _varSign, _vars, _ans and _rates
// keep the little state the script has between questions; _reads says
// whether the last question read the last answer or the clock.
//
// The script is several files joined in name order; they share the one
// namespace object Calc. Files 6x-* read times, dates and zones; the others
// read numbers, units, money and words.
//
// ---- Readers: how other parts plug in
// Calc.readers holds functions (question, ctx) -> reply | null, tried in
// order on every question before the script's own reading. A reply is
// {head, detail?} or {err, detail?}; null hands the question on. A reader
// must give the same reply to the same question and state, and read the
// last answer and the clock only through ctx (replies are kept: see
// Calc.state); a Calc.Fail it
// throws counts as null, and any other exception is a fault that ends the
// question and is logged by the engine.
//
// ctx, made once per question (cheap: every member is computed on demand):
//   ctx.text            the question, trimmed, exactly as the engine sent it
//   ctx.lower           ctx.text lowercased
//   ctx.sign            the naming sign: ":=", ":" or "="
//   ctx.resolved()      the question with every defined name and "ans",
//                       "answer", "prev" put in by value. A value that holds
//                       a space or an operator goes in brackets ("(20 kg)",
//                       "(today + 3 days)"); a single word or number goes in
//                       as it is ("2400", "3pm"). null when that fails (a
//                       name defined through itself, no answer above yet);
//                       ctx.resolveError() then gives the error reply.
//   ctx.now()           the current time in ms since 1970, read once per
//                       question; tests pin it with Tallyvane._now(ms)
//   ctx.rates           the currency rates in use (30-money.js):
//                       rate(code) units per 1 USD or null, date(code)
//   ctx.format(x)       a number as answers show it: "1,234.5", "0.3333"
//   ctx.quantity(t)     reads the text t as a number with a unit through the
//                       script's own reading (names resolved, readers not
//                       asked): null when t is no quantity, {err} when it
//                       fails, else {value, unit, seconds}: value in the unit
//                       it was written in, unit its display text ("" for a
//                       plain number), seconds set only for a duration
//                       ("3 weeks" -> {value: 3, unit: "weeks", seconds:
//                       1814400})
//   ctx.durations       seconds per duration unit: s, min, h, day, week,
//                       month and year (both Gregorian averages)
//   ctx.durationHead(seconds, unit)
//                       the answer text of a duration in one of those units,
//                       numeric so that it sums and converts: "358 days",
//                       "2.5 h", "1 week"
//   ctx.isWordRead(w)   whether the script reads the lowercase word w itself
//                       (a unit, a currency, a keyword, a function)
//
// Calc.wordCheckers: functions (lowercase word) -> true for the words a
// reader reads itself ("today", city names), so they can't become names.
// Calc.api: extra members copied onto Tallyvane at load (for example _now).
var Calc = {
  readers: [],
  wordCheckers: [],
  api: {},
  // What survives between questions: the naming sign, the names table the
  // engine hands over (kept, never copied), the last answer, the rates, and
  // a pinned clock for tests. A question that reads the last answer or the
  // clock notes it in `reads` (1 the answer, 2 the clock), cleared by each
  // question: the engine keeps the replies of questions that read neither,
  // and gives them again while the sign, the names and the rates stay the
  // same.
  state: { sign: ":=", names: null, ans: null, now: null, reads: 0 }
};

(function (Calc) {
  "use strict";

  // ---- numbers as shown: "," groups, up to 4 decimals, never an exponent,
  // and never more than the 15 significant digits a double knows: past them
  // the digits are binary noise ("1 J in eV"), so a number is rounded there
  // and padded with zeros. Whole numbers known exactly show every digit
  // (formatWhole).

  function group(intDigits) {
    var n = intDigits.length;
    if (n <= 3) return intDigits;
    var head = n % 3 || 3;
    var out = intDigits.slice(0, head);
    for (var i = head; i < n; i += 3) out += "," + intDigits.slice(i, i + 3);
    return out;
  }

  // Fixed notation of a non-negative finite double without exponent, with
  // up to `decimals` decimals, trailing zeros trimmed.
  function fixed(a, decimals) {
    if (a >= 1e15) return known(a);
    // Whole numbers (most answers) have no decimals to trim.
    if (Number.isSafeInteger(a)) return String(a);
    if (a >= 1) decimals = Math.max(0, Math.min(decimals, 14 - Math.floor(Math.log10(a))));
    var text = a.toFixed(decimals);
    if (text.indexOf(".") < 0) return text;
    var end = text.length;
    while (text.charCodeAt(end - 1) === 48) end--;       // trailing "0"
    if (text.charCodeAt(end - 1) === 46) end--;          // a bare "."
    return text.slice(0, end);
  }

  // A double of 1e15 or more: its first 15 significant digits, rounded,
  // then zeros (toPrecision writes it with an exponent).
  function known(a) {
    var m = /^(\d)(?:\.(\d+))?e\+(\d+)$/.exec(a.toPrecision(15));
    var digits = m[1] + (m[2] || "");
    return digits + "0".repeat(parseInt(m[3], 10) - digits.length + 1);
  }

  function withGroups(text) {
    var dot = text.indexOf(".");
    return dot >= 0 ? group(text.slice(0, dot)) + text.slice(dot) : group(text);
  }

  function signed(neg, text) {
    return neg && /[1-9]/.test(text) ? "-" + text : text;
  }

  // Up to 4 decimals; below 0.1 enough decimals for 4 significant digits,
  // so small values don't collapse to 0.
  function format(x) {
    if (typeof x !== "number" || !isFinite(x)) return null;
    var a = Math.abs(x);
    var decimals = 4;
    if (a >= 1e15) decimals = 0;
    else if (a > 0 && a < 0.1) decimals = Math.min(40, 3 - Math.floor(Math.log10(a)));
    return signed(x < 0, withGroups(decimals === 4 ? shortFixed(a) : fixed(a, decimals)));
  }

  // fixed(a, 4) for 0.1 <= a < 1e15. Below 1e9 a double lies within 1e-7 of
  // its shortest digits, so when those have at most 4 decimals they are
  // what rounding to 4 decimals gives; the script engine keeps recent
  // ones, so the sheet's own numbers come back at once.
  function shortFixed(a) {
    if (a < 1e9) {
      var shortest = String(a);
      var dot = shortest.indexOf(".");
      if (dot < 0 || shortest.length - dot <= 5) return shortest;
      return fixed(a, 4);
    }
    // "3,000,000,000,000", not "3,000,000,000,000.0005" for 0.1 × 3 × 1e13.
    return fixed(a, 4);
  }

  // Exactly `decimals` decimals, grouped: money. Where they would go past
  // 15 significant digits, whole units.
  function formatFixed(x, decimals) {
    if (typeof x !== "number" || !isFinite(x)) return null;
    var a = Math.abs(x);
    var text = a >= 1e15 ? known(a) : a.toFixed(a * Math.pow(10, decimals) >= 1e15 ? 0 : decimals);
    return signed(x < 0, withGroups(text));
  }

  // A whole number known exactly, a Number or a BigInt, with all its
  // digits; null past what a double can hold.
  function formatWhole(z) {
    if (typeof z === "bigint" && !isFinite(Number(z))) return null;
    var neg = z < 0;
    return signed(neg, group(String(neg ? -z : z)));
  }

  // Up to `sig` significant decimals below 1 and `sig` decimals above it,
  // trailing zeros trimmed: crypto-currencies.
  function formatFine(x, sig) {
    if (typeof x !== "number" || !isFinite(x)) return null;
    var a = Math.abs(x);
    var decimals = sig;
    if (a > 0 && a < 1) decimals = Math.min(40, sig - 1 - Math.floor(Math.log10(a)));
    return signed(x < 0, withGroups(fixed(a, decimals)));
  }

  Calc.format = format;
  Calc.formatFixed = formatFixed;
  Calc.formatFine = formatFine;
  Calc.formatWhole = formatWhole;
  Calc.group = group;

  // ---- replies and failures

  Calc.answer = function (head, detail) {
    var r = { head: head };
    if (detail) r.detail = detail;
    return r;
  };
  Calc.error = function (message, detail) {
    var r = { err: message };
    if (detail) r.detail = detail;
    return r;
  };

  // A failed reading, thrown inside the reader and caught at its top.
  // kind: "end" the question stops where more is needed (a dangling
  // phrase: no answer), "syntax" not a calculation (no answer), "word" an
  // unknown word (an error only where the line looks like a calculation),
  // "err" a calculation that went wrong (always an error).
  function Fail(kind, message, at) {
    this.kind = kind;
    this.message = message || "";
    this.at = at;
  }
  Calc.Fail = Fail;
  Calc.fail = function (kind, message, at) { throw new Fail(kind, message, at); };
  Calc.oops = function (message) { throw new Fail("err", message); };

  var hasOwn = Object.prototype.hasOwnProperty;
  Calc.hasOwn = function (object, key) { return object != null && hasOwn.call(object, key); };
  // Stands in for methods of the script until the first call of any of
  // them: that runs `load`, a part of the script most questions never need
  // (kept as text, run on demand), which defines them; the call is then
  // handed on. `methods` pairs each object with the names of its methods
  // that the part defines: [object, [name, ...], ...]. A part that leaves a
  // stand-in in place is a fault of the script, never of the question.
  Calc.later = function (what, load, methods) {
    var loaded = false;
    function standIn(object, name) {
      var self = function () {
        if (!loaded) {
          loaded = true;
          load();
        }
        var method = object[name];
        if (method === self) throw new Error(what + " did not load");
        return method.apply(this, arguments);
      };
      object[name] = self;
    }
    for (var i = 0; i < methods.length; i += 2) {
      for (var k = 0; k < methods[i + 1].length; k++) standIn(methods[i], methods[i + 1][k]);
    }
  };

  // A lookup table keyed by the user's words: without a prototype, so that
  // "toString" or "constructor" is never found in it by accident. The
  // entries (an object literal of its own) become the table: copying them
  // would build every key a second time at load.
  Calc.table = function (entries) {
    return Object.setPrototypeOf(entries, null);
  };
})(Calc);

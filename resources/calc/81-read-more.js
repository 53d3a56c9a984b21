// SPDX-License-Identifier: MIT
// What few questions need of the script's own reading (80-read.js): names
// and the last answer put in, which words the script reads itself, the
// reply to a question it can't read, quantities read for readers, and the
// view of the names the engine hands over (99-api.js). The
// joined script holds this part as Calc.readMoreParts, run by the first
// call of one of the stand-ins in 80-read.js, which it replaces.
(function (Calc) {
  "use strict";

  var units = Calc.units;
  var money = Calc.money;
  var state = Calc.state;
  var Env = Calc.Env, Ctx = Calc.Ctx;

  // ---- words the script reads, which can't be names

  var OWN_WORDS = Object.create(null);
  [Calc.keywords, Calc.functions, Calc.constants, Calc.numberWords, Calc.multipliers].forEach(function (table) {
    // "sum" and "average" stay free to name values of the sheet.
    for (var w in table) if (!(table[w] && table[w].nameable)) OWN_WORDS[w] = true;
  });
  ["ans", "answer", "prev", "hex", "hexadecimal", "binary", "bin", "octal", "oct", "decimal", "dec",
    "percentage", "third", "thirds", "quarter", "quarters", "halves", "fifth", "tenth", "mod", "sqrt"]
    .forEach(function (w) { OWN_WORDS[w] = true; });
  // Single letters people use as names, read by the script only between
  // numbers ("3 x 4") or before a fraction ("a third of 90").
  ["x", "a", "an"].forEach(function (w) { delete OWN_WORDS[w]; });

  // The answers so far, per lowercase word: a sheet asks about every name
  // on every line, often more than once. Rates that arrive can make a word
  // a currency code, so the answers go with the rates they were given for.
  var wordsRead = Object.create(null);
  var wordsReadCount = 0;
  var wordsReadFor = -1;
  var wordsReadCheckers = -1;
  var MOST_WORDS_READ = 10000;

  Calc.isWordRead = function (word) {
    var lo = String(word).toLowerCase();
    if (wordsReadFor !== money.version() || wordsReadCheckers !== Calc.wordCheckers.length) {
      wordsRead = Object.create(null);
      wordsReadCount = 0;
      wordsReadFor = money.version();
      wordsReadCheckers = Calc.wordCheckers.length;
    }
    var known = wordsRead[lo];
    if (known !== undefined) return known;
    known = isWordRead(lo);
    if (wordsReadCount < MOST_WORDS_READ) {
      wordsRead[lo] = known;
      wordsReadCount++;
    }
    return known;
  };

  function isWordRead(lo) {
    if (OWN_WORDS[lo] || units.isWord(lo) || money.isWordRead(lo)) return true;
    for (var i = 0; i < Calc.wordCheckers.length; i++) {
      try {
        if (Calc.wordCheckers[i](lo)) return true;
      } catch (e) {
        if (!(e instanceof Calc.Fail)) throw e;
      }
    }
    return false;
  }

  function isName(lo) {
    var names = state.names;
    // The lookup first: most words are no name, and nothing a table
    // inherits is a string.
    return !!names && typeof names[lo] === "string" && Calc.hasOwn(names, lo) && !Calc.isWordRead(lo);
  }

  function reread(text, env, label) {
    try {
      var x = Calc.readValue(text, env);
      x.s = Calc.headOf(x) || label;
      x.lit = false;
      return x;
    } catch (f) {
      if (f instanceof Calc.Fail && f.kind === "err") throw f;
      // A value the script can't read (a time, a date) makes the question
      // one for another reader.
      throw new Calc.Fail("syntax");
    }
  }

  Env.prototype.nameValue = function (lo) {
    if (this.memo && lo in this.memo) return copy(this.memo[lo]);
    if (this.stack && this.stack[lo]) Calc.oops("“" + lo + "” is defined through itself");
    if (!this.stack) this.stack = Object.create(null);
    this.stack[lo] = true;
    var x = reread(this.names[lo], this, lo);
    delete this.stack[lo];
    if (!this.memo) this.memo = Object.create(null);
    this.memo[lo] = x;
    return copy(x);
  };

  Env.prototype.ansValue = function () {
    state.reads |= 1;
    if (state.ans === null) throw new Calc.Fail("noans");
    return reread(state.ans, this, "ans");
  };

  function copy(x) {
    return { v: x.v, u: x.u, pct: x.pct, s: x.s, head: x.head, z: x.z };
  }

  Ctx.prototype.quantity = function (text) {
    var x;
    try {
      x = Calc.readValue(String(text), new Env());
    } catch (f) {
      if (!(f instanceof Calc.Fail)) throw f;
      if (f.kind === "err" || f.kind === "unit") return { err: f.message };
      return null;
    }
    if (x.head || x.pct) return null;
    x = Calc.values.shown(x);
    var out = { value: x.v, unit: x.u ? units.symbol(x.u, Math.abs(x.v)) : "", seconds: undefined };
    if (x.u) {
      var s = units.convert(x.v, x.u, units.seconds);
      if (s !== null && !units.isTemperature(x.u)) out.seconds = s;
    }
    return out;
  };

  Ctx.prototype.durationHead = function (seconds, unit) {
    var b = units.durations[unit];
    if (!b || typeof seconds !== "number") return null;
    return Calc.headOf({ v: seconds / b.f, u: b.unit, pct: false });
  };

  // The question with names and the last answer put in by value.
  Calc.reading.resolve = function (text) { return resolveText(text, null, 0); };

  var ANS_WORDS = { ans: true, answer: true, prev: true };

  function isDigitAt(text, i) {
    var c = text.charCodeAt(i);
    return c >= 48 && c <= 57;
  }

  function resolveText(text, seen, depth) {
    if (depth > 50) Calc.oops("Names refer to each other too deeply");
    var names = state.names;
    var out = "";
    var copied = 0;
    // Every question with names about is walked here: the character tests
    // are written out rather than called.
    for (var i = 0, n = text.length; i < n;) {
      var c = text.charCodeAt(i);
      if (!((c >= 97 && c <= 122) || (c >= 65 && c <= 90) || c === 95)) { i++; continue; }
      var at = i;
      var upper = false;
      do {
        if (c <= 90) upper = true;
        c = text.charCodeAt(++i);
      } while ((c >= 97 && c <= 122) || (c >= 65 && c <= 90) || c === 95);
      // A word glued to a digit is a unit or a multiplier ("5k"), not a name.
      if ((c >= 48 && c <= 57) || isDigitAt(text, at - 1)) continue;
      var word = text.slice(at, i);
      var lo = upper ? word.toLowerCase() : word;
      var value = null;
      if (names && isName(lo)) {
        // The names being put in.
        if (!seen) seen = Object.create(null);
        if (seen[lo]) Calc.oops("“" + lo + "” is defined through itself");
        seen[lo] = true;
        value = resolveText(names[lo], seen, depth + 1);
        delete seen[lo];
      } else if (ANS_WORDS[lo]) {
        state.reads |= 1;
        if (state.ans === null) throw new Calc.Fail("noans");
        value = state.ans;
      }
      if (value === null) continue;
      out += text.slice(copied, at) + wrapped(value);
      copied = at + word.length;
    }
    return copied ? out + text.slice(copied) : text;
  }

  function wrapped(value) {
    return /^[A-Za-z0-9_.,:]+$/.test(value) ? value : "(" + value + ")";
  }

  // ---- the names the engine hands over

  var NAME = /^[a-z][a-z_]{0,23}$/;

  function accepts(names, key) {
    return typeof key === "string" && NAME.test(key) && Calc.hasOwn(names, key) &&
      typeof names[key] === "string" && !Calc.isWordRead(key);
  }

  // The names the script accepts, as a view of the engine's own table: the
  // engine changes one name at a time and hands the same table over again,
  // so copying it on every call would cost the square of the names.
  Calc.reading.acceptedView = function (names) {
    return new Proxy(Object.create(null), {
      get: function (target, key) { return accepts(names, key) ? names[key] : undefined; },
      has: function (target, key) { return accepts(names, key); },
      getOwnPropertyDescriptor: function (target, key) {
        if (!accepts(names, key)) return undefined;
        return { value: names[key], writable: true, enumerable: true, configurable: true };
      },
      ownKeys: function () { return Object.keys(names).filter(function (k) { return accepts(names, k); }); },
      set: function () { return true; },
      defineProperty: function () { return true; },
      deleteProperty: function () { return true; }
    });
  };

  // ---- the reply to a question the script can't read

  // The reply to a question the reading failed on.
  Calc.reading.failure = function (f, text, ctx) {
    var spelled = OTHER_LETTER.test(text) ? unreadableNaming(text, ctx) : null;
    if (spelled) return spelled;
    switch (f.kind) {
      case "err":
      case "unit":
        return Calc.error(f.message);
      case "word":
      case "noans":
        if (!looksLikeCalculation(f, text)) return null;
        if (f.kind === "noans") return Calc.error("There is no answer above yet");
        var prev = f.toks && f.toks[f.at - 1];
        if (prev && (prev.t === "n" || prev.t === "c")) return Calc.error("Unknown unit “" + f.message + "”");
        // A name with other letters than a to z can't be given a value.
        if (OTHER_LETTER.test(f.message)) return misspelledUse(f.message, text);
        var name = f.message.toLowerCase();
        var example = ctx.sign === ":" ? name + ": 100" : name + " " + ctx.sign + " 100";
        return Calc.error("Unknown name “" + f.message + "”", "Give it a value on a line above, as in " + example);
    }
    return null;
  };

  // ---- names and labels with other letters than a to z: the engine reads
  // neither ("señal := 4", "Zürich: 3 + 4"), so the line comes here whole

  var OTHER_LETTER = /[^\x00-\x7f]/;
  // The parts of a name and of a label, as the engine reads them.
  var NAME_PART = /[A-Za-z_]/;
  var LABEL_PART = /[A-Za-z0-9 '&.\-]/;
  var ASCII_NAME = /^[A-Za-z][A-Za-z_]{0,23}$/;
  var ASCII_LABEL = /^[A-Za-z][A-Za-z0-9 '&.\-]{0,30}$/;
  // A naming line under each sign, and a labelled line, with any letters.
  var NAMING = {
    ":=": /^([\p{L}\p{M}_]+)(\s*:=\s*)(.*)$/u,
    ":": /^([\p{L}\p{M}_]+)(\s*:(?!=)\s*)(.*)$/u,
    "=": /^([\p{L}\p{M}_]+)(\s*=(?!=)\s*)(.*)$/u
  };
  var LABELLED = /^(\p{L}[\p{L}\p{M}0-9 '&.\-]*)(:\s+)(.*)$/u;

  // The error of a naming or labelled line whose name or label holds a
  // letter the engine can't read, when the rest of the line is a
  // calculation; else null, and prose such as "Café: open at 9" stays text.
  function unreadableNaming(text, ctx) {
    text = text.normalize("NFC");
    var m = NAMING[ctx.sign] && NAMING[ctx.sign].exec(text);
    var kind = "name", part = NAME_PART, plain = null;
    if (m && OTHER_LETTER.test(m[1])) {
      plain = plainSpelling(m[1]);
      if (!ASCII_NAME.test(plain)) plain = null;
    } else {
      m = LABELLED.exec(text);
      if (!m || !OTHER_LETTER.test(m[1])) return null;
      kind = "label";
      part = LABEL_PART;
      plain = plainSpelling(m[1]);
      if (!ASCII_LABEL.test(plain)) plain = null;
    }
    if (!m[3] || !answers(m[3])) return null;
    return misspelled(part, kind, m[1], plain && plain + m[2] + (m[3].length <= 30 ? m[3] : "…"));
  }

  // Whether the script answers the text, the question that asked it
  // keeping what it read of the answer and the clock.
  function answers(text) {
    var reads = state.reads;
    var reply = globalThis.Tallyvane.evaluate(text);
    state.reads |= reads;
    return !!(reply && reply.head);
  }

  // "A name can't hold “ñ”", and the line spelt so that it works ("Try
  // senal := 4"), where there is such a spelling.
  function misspelled(part, kind, written, fixed) {
    var letter = Array.from(written).find(function (c) { return !part.test(c); });
    var how = kind === "name" ? "Use the letters a to z" : "Use the letters a to z, digits and spaces";
    return Calc.error("A " + kind + " can't hold “" + letter + "”", fixed ? "Try " + fixed : how);
  }

  // The same for a name used in a calculation ("señal * 2").
  function misspelledUse(word, text) {
    var plain = plainSpelling(word);
    if (!ASCII_NAME.test(plain)) return misspelled(NAME_PART, "name", word, null);
    var fixed = text.split(word).join(plain);
    return misspelled(NAME_PART, "name", word, fixed.length <= 40 ? fixed : plain);
  }

  // The word in the letters a to z: marks dropped, and the letters that
  // have no marks to drop spelled out.
  var SPELLED = Calc.table({
    "ß": "ss", "æ": "ae", "Æ": "Ae", "œ": "oe", "Œ": "Oe", "ø": "o", "Ø": "O", "ł": "l", "Ł": "L",
    "đ": "d", "Đ": "D", "ð": "d", "Ð": "D", "þ": "th", "Þ": "Th", "ı": "i"
  });
  function plainSpelling(word) {
    return word.normalize("NFD").replace(/[\u0300-\u036f]/g, "").replace(/[^\x00-\x7f]/g, function (c) {
      return SPELLED[c] || c;
    });
  }

  // An unknown word in a line with a number is a calculation that failed
  // when an operator stands next to it, or a conversion to a known unit
  // follows it ("10 apples in kg"); anywhere else it is prose. A dash with
  // spaces beside a capitalised word is punctuation: "Lisbon - 3 days".
  function looksLikeCalculation(f, text) {
    if (!Calc.hasFigure(text)) return false;
    var toks = f.toks;
    if (!toks) return false;
    var word = toks[f.at];
    var capital = word && word.t === "w" && word.s[0] !== word.lo[0];
    var near = [toks[f.at - 1], toks[f.at + 1]];
    for (var i = 0; i < near.length; i++) {
      var t = near[i];
      if (!t || t.t !== "o" || "+-*/^()".indexOf(t.v) < 0) continue;
      var beyond = toks[f.at + (i ? 2 : 0)];
      var dash = t.v === "-" && t.sp && beyond && beyond.sp;
      // A hyphen with no space on either side joins a word: "covid-19".
      var hyphen = t.v === "-" && !t.sp && beyond && !beyond.sp;
      if (!(dash && capital) && !hyphen) return true;
    }
    var next = toks[f.at + 1], target = toks[f.at + 2];
    if (next && next.t === "w" && /^(?:in|to|into|as)$/.test(next.lo) && target) {
      if (target.t === "c" || (target.t === "w" && (units.lookup(target.s) || money.codeOf(target.s)))) return true;
    }
    return false;
  }
})(Calc);

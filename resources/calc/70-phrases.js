// SPDX-License-Identifier: MIT
// Whole-question phrasings that the operator grammar doesn't cover: asking
// words ("what is", "how much is"), and the gate in front of the others
// (71-phrasings.js): "how many cm in an inch" (or "hours in a week"), and
// percentages asked backwards ("25 is what % of 200", "20% of what is 30", "from 40 to 50 is
// what %", "110 is 10% on what").
(function (Calc) {
  "use strict";

  var ASKING = /^(?:what(?:'s|’s|s|\s+is|\s+are)|how\s+much(?:\s+(?:is|are|does|do))?|calculate|compute|convert|evaluate|work\s+out)\s+/i;
  // The question without asking words and a final "?", "=" or ".".
  Calc.stripAsking = function (text) {
    var end = text.length;
    while (end > 0 && isFinalMark(text, end - 1)) end--;
    // One full stop ends a sentence: "20 kg in lb." ("..." is no full stop,
    // and a lone "1." or "e." is the mark of an item in a list).
    if (end > 1 && text.charCodeAt(end - 1) === 46 && text.charCodeAt(end - 2) !== 46 && /\s/.test(text.slice(0, end))) {
      end--;
      while (end > 0 && isFinalMark(text, end - 1)) end--;
    }
    var out = end < text.length ? text.slice(0, end) : text;
    // Asking words start with w, h, c or e.
    var first = out.charCodeAt(0) | 32;
    if (first !== 119 && first !== 104 && first !== 99 && first !== 101) return out;
    var m = ASKING.exec(out);
    if (m && m[0].length < out.length) out = out.slice(m[0].length);
    return out;
  };

  // A space, "?" or "=" at text[i]; most questions end in a letter or a digit.
  function isFinalMark(text, i) {
    var c = text.charCodeAt(i);
    if ((c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122)) return false;
    return /[\s?=]/.test(text[i]);
  }

  // Each phrasing has a word it can't do without, so that a question
  // without one of these fits none: most questions. The one without a word
  // of its own needs "from" or "off", which holds "of"; "to" is needed as a
  // word of its own ("tokyo" or "tons" fits nothing).
  var PHRASE_WORDS = /what|of|from|than|\bto\b|by|many/;
  // "how many" left out: "hours in a week", "days in 2 weeks".
  var UNITS_IN = /^[a-z][a-z. ]*\sin\s+(?:an?\s|one\s|\.?\d)/;

  // The phrasings themselves are a part of their own, which the joined
  // script holds as Calc.phrasingParts: its stand-in runs it on the first
  // question that might be phrased.
  Calc.phrasings = {};
  Calc.later("the phrasings", function () { Calc.phrasingParts(); }, [Calc.phrasings, ["read"]]);

  // The value of a phrased question, or null when none of the phrasings
  // fits.
  Calc.phrase = function (text, env) {
    if (text.length > 300) return null;
    var lower = text.toLowerCase();
    if (!PHRASE_WORDS.test(lower) && !UNITS_IN.test(lower)) return null;
    return Calc.phrasings.read(text, lower, env);
  };
})(Calc);

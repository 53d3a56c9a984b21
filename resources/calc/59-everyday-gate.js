// SPDX-License-Identifier: MIT
// The gate before three kinds of everyday question: speeds and paces ("10
// km in 52 min", 72-speeds.js), ages ("born in 1984", 73-ages.js) and
// public holidays ("next holiday in pl", "easter 2027", 74-holidays.js,
// with the rules and data of 75-holiday-library.js). The three are one part
// (Calc.everydayParts), run on the first question that may be one of them;
// each reads the question itself and may give it up. The gate comes before
// the readings of time, as "christmas 2027" is a holiday here and only a
// date there; without a year, "next" or "when is", a day those readings
// know ("christmas") stays theirs.
//
// Every question passes here, and the script engine reads this at every
// start: it is short, and looks at a few characters of most questions.
(function (Calc) {
  "use strict";

  var names = null;

  function parts() {
    if (!Calc.everyday) Calc.everydayParts();
    return Calc.everyday;
  }

  // A holiday's name, its first word one of a name's first words, after
  // "when is", "next", "last" or "this" and before a year: "when is good
  // friday 2027?". Most questions that start with a letter hold a character
  // no such question does, or a digit before a letter ("today + 3 weeks",
  // "from 1 jan to christmas"), found at less cost than the whole pattern.
  var NOT_NAMED = /[^a-z'’. \s\d?-]|\d[^?]*[^\d?]/;
  function named(question, ctx, lower) {
    if (NOT_NAMED.test(lower)) return null;
    var m = /^(?:(when(?:'s|\s+is)(?:\s+the)?|next|last|this)\s+)?([a-z]+)[a-z'’. -]*?(\s\d{4})?\??$/.exec(lower);
    if (!m) return null;
    if (names === null) names = Calc.holidayNames().toLowerCase();
    if (names.indexOf("|" + m[2]) < 0 && names.indexOf("(" + m[2]) < 0) return null;
    return m[1] || m[3] || !Calc.timeGate.isWord(m[2]) ? parts().holiday(question, ctx) : null;
  }

  Calc.readers.push(function (question, ctx) {
    var lower = ctx.lower;
    if (lower.length > 80) return null;
    if (lower.indexOf("holiday") >= 0) return parts().holiday(question, ctx);
    if (lower.indexOf("born") >= 0) return parts().age(question, ctx);
    // A distance in a time: a number after "in".
    var at = lower.indexOf(" in ");
    var c = at > 0 ? lower.charCodeAt(at + 4) : 0;
    if (c >= 48 && c <= 57) return parts().speed(question, ctx);
    c = lower.charCodeAt(0);
    return c >= 97 && c <= 122 ? named(question, ctx, lower) : null;
  });
})(Calc);

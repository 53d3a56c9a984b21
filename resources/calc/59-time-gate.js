// SPDX-License-Identifier: MIT
// The gate before the readings of dates, times of day, time zones and unix
// time (60-clock.js to 66-rarer-answers.js). They are a third of the script and
// most questions are not about time, so they run only on the first question
// that may be about time, or the first check of whether a word of this
// gate's list can name a value (their words and place names can't). The
// joined script holds them as Calc.timeParts, and the place names
// (58-places.js) as Calc.placeParts; once run, they leave Calc.timeReading:
//   read(question, ctx)   the reader, asked only past this gate
//   isOwnWord(word)       whether they read the lowercase word themselves
//   ownWords              the words they read besides months and weekdays
// and the readings ask Calc.timeGate.places() for the place names.
(function (Calc) {
  "use strict";

  // Questions about dates and times are short; a long line is a sum.
  var LONGEST = 160;

  // Every word the readings look for in a question: a test checks that the
  // words of their tables (months, weekdays, lengths of time) are all here.
  var WORDS = Object.create(null);
  // Per first letter a-z, the lengths of these words as bits: a word of
  // the question is cut out to be looked up only where one may fit.
  var LENGTHS = [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0];
  ("today tomorrow yesterday now noon midday midnight am pm time date datetime unix timestamp epoch ago until " +
    "till til since weekday day days week weeks fortnight fortnights month months year years hour hours minute " +
    "minutes second seconds christmas xmas halloween valentines valentine nye new " +
    "jan january feb february mar march apr april may jun june jul july aug august sep sept september " +
    "oct october nov november dec december " +
    "mon monday tue tues tuesday wed weds wednesday thu thur thurs thursday fri friday sat saturday sun sunday " +
    "s sec secs min mins h hr hrs d w wk wks mo mos y yr yrs").split(" ").forEach(function (w) {
    WORDS[w] = true;
    LENGTHS[w.charCodeAt(0) - 97] |= 1 << w.length;
  });

  function isWord(w) {
    return WORDS[w] === true;
  }

  function placeNames() {
    if (!Calc.places) Calc.placeParts();
    return Calc.places;
  }

  // The readings open the place names only when they look for a place:
  // "today" or "christmas" needs none.
  var reading = null;
  function load() {
    if (!reading) {
      Calc.timeParts();
      reading = Calc.timeReading;
    }
    return reading;
  }

  // Whether a question may be about time, decided in one pass over its
  // lowercase text without cutting it into tokens: most lines of a sheet
  // are not and must cost next to nothing here. It may say yes too often,
  // never too rarely: a time of day needs a ":", a date "-" between digits,
  // a timestamp nine digits in a row before any decimal point (a value in
  // full, "0.6666666666666666", is none), "a.m." a dot; a word with
  // accents, apostrophes or marks is let through for the readings to
  // normalize.
  // Every character of every question passes here, so a run of plain
  // letters is read by a loop of its own.
  function mayBeAboutTime(lower) {
    var digits = 0;       // digits of the number being read
    var fraction = false; // they are past its decimal point
    var word = "";        // the word that ended last
    for (var i = 0, n = lower.length; i < n; i++) {
      var c = lower.charCodeAt(i);
      if (c >= 97 && c <= 122) {
        var start = i;
        do c = lower.charCodeAt(++i); while (c >= 97 && c <= 122);
        // Other letters or marks in the word: the readings normalize it.
        if (c === 39 || c === 96 || (c >= 65 && c <= 90) || (c >= 128 && charKind(c, lower, i) !== OTHER)) return true;
        // Past here only "a" and "p" matter.
        var length = i - start;
        word = length === 1 ? lower[start] : (LENGTHS[lower.charCodeAt(start) - 97] >> length) & 1 ? lower.slice(start, i) : "";
        if (WORDS[word] === true) return true;
        if (i >= n) return false;
        digits = 0;
        fraction = false;
      }
      if (c >= 48 && c <= 57) {
        word = "";
        if (++digits >= 9 && !fraction) return true;
        continue;
      }
      // Marks and apostrophes are dropped; other letters start a word to
      // normalize.
      if (c === 39 || c === 96) continue;
      if (c >= 65 && c <= 90) return true;
      if (c >= 128) {
        var kind = charKind(c, lower, i);
        if (kind === NEUTRAL) continue;
        if (kind === LETTER) return true;
        if (kind === DIGIT) {
          word = "";
          if (++digits >= 9 && !fraction) return true;
          continue;
        }
      }
      if (c === 58) return true;                                                          // "15:00"
      if (c === 45 && digits && i + 1 < n && charKind(lower.charCodeAt(i + 1), lower, i + 1) <= NEUTRAL) return true;   // "2026-12"
      if (c === 46 && (word === "a" || word === "p") && mFollows(lower, i + 1)) return true;              // "a.m."
      if (c === 44) continue;                                                             // "1,000,000,000"
      fraction = c === 46 && digits > 0 && !fraction;                                     // "0.6666666666666666"
      digits = 0;
      word = "";
    }
    return false;
  }

  var DIGIT = 0, NEUTRAL = 1, LETTER = 2, OTHER = 3;

  // How the readings treat the character c at text[i]: a digit; dropped
  // (marks and apostrophes); a letter, accented ones included; else other.
  function charKind(c, text, i) {
    if (c >= 48 && c <= 57) return DIGIT;
    if ((c >= 97 && c <= 122) || (c >= 65 && c <= 90)) return LETTER;
    if (c < 128) return c === 39 || c === 96 ? NEUTRAL : OTHER;
    if ((c >= 0x300 && c <= 0x36f) || c === 0x2018 || c === 0x2019 || c === 0xb4) return NEUTRAL;
    var base = text[i].normalize("NFD").charCodeAt(0);
    return base === c ? OTHER : charKind(base, String.fromCharCode(base), 0);
  }

  // "a.m", "p. m": an "m" after the dot, past spaces and dropped marks.
  function mFollows(text, i) {
    while (i < text.length && (/\s/.test(text[i]) || charKind(text.charCodeAt(i), text, i) === NEUTRAL)) i++;
    return text[i] === "m";
  }

  Calc.readers.push(function (question, ctx) {
    if (typeof question !== "string" || question.length > LONGEST) return null;
    var text = question;
    if (ctx && typeof ctx.resolved === "function") {
      text = ctx.resolved();
      if (typeof text !== "string" || text.length > LONGEST) return null;
    }
    var lower = ctx && ctx.text === text && typeof ctx.lower === "string" ? ctx.lower : text.toLowerCase();
    return mayBeAboutTime(lower) ? load().read(question, ctx) : null;
  });

  // A name such as "rent" is checked against the place names alone: past
  // them, the readings claim only words of this list. The host knows the
  // one-word places, so a sheet's names leave the place names shut.
  Calc.wordCheckers.push(function (word) {
    if (reading || isWord(word)) return load().isOwnWord(word);
    var known = !Calc.places && typeof placeWord === "function" ? placeWord(word) : null;
    return known !== null ? known : placeNames().has(word);
  });

  Calc.timeGate = { longest: LONGEST, isWord: isWord, load: load, places: placeNames };
})(Calc);

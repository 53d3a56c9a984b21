// SPDX-License-Identifier: MIT
// Cuts a question into tokens: numbers, words, currency signs, operators.
// Every token records whether white space stood before it, which tells
// "5k" (five thousand) from "5 K" (five kelvin).
(function (Calc) {
  "use strict";

  var NUMBER = /0[xX][0-9a-fA-F]+(?![0-9a-zA-Z])|0[bB][01]+(?![0-9a-zA-Z])|0[oO][0-7]+(?![0-9a-zA-Z])|(?:\d{1,3}(?:[,'’]\d{3})+(?!\d)|\d+)(?:\.\d+)?(?:[eE][+-]?\d+(?![A-Za-z\d]))?|\.\d+(?:[eE][+-]?\d+(?![A-Za-z\d]))?/y;
  // U+2126 is the Ohm sign ("kΩ" is typed with it too).
  var WORD = /[A-Za-zµÀ-ÖØ-öø-ɏͰ-Ͽℓ℃℉Å\u2126][A-Za-z_µÀ-ÖØ-öø-ɏͰ-Ͽ\u2126]*/y;
  var DEGREE = /°\s?([CFRcfr])(?![A-Za-z])/y;
  var SPACE = /[\s\u00a0\u2000-\u200b\u202f\u205f\u3000]+/y;

  var OPERATORS = Calc.table({
    "+": "+", "-": "-", "−": "-", "–": "-", "*": "*", "×": "*", "·": "*", "⋅": "*", "/": "/", "÷": "/", "∕": "/",
    "^": "^", "(": "(", ")": ")", "[": "(", "]": ")", ",": ",", "%": "%", "!": "!", "²": "²", "³": "³"
  });

  // "0x1f", "0b101", "0o17"
  var BASES = { x: 16, X: 16, b: 2, B: 2, o: 8, O: 8 };
  var GROUPED = /[,'’]/;
  var GROUPING = /[,'’]/g;

  // The unit written with a slash and a number: "L/100km".
  var PER_100KM = /[lL]\s?\/\s?100\s?km(?![A-Za-z])/y;

  // The digits at text[i] when they are the whole number (no grouping,
  // decimals, exponent or base letter follows), as NUMBER would read them;
  // else null. Their value is left in plainValue: up to 15 digits are
  // counted exactly as they are read, more are left to parseFloat, which
  // rounds them.
  var plainValue = 0;
  function plainDigits(text, i) {
    var end = i;
    var value = 0;
    for (var c = text.charCodeAt(end); c >= 48 && c <= 57; c = text.charCodeAt(++end)) value = value * 10 + (c - 48);
    if (end === i) return null;
    // . , ' ’ e E x X b B o O
    if (c === 46 || c === 44 || c === 39 || c === 8217 || c === 101 || c === 69 || c === 120 || c === 88 ||
        c === 98 || c === 66 || c === 111 || c === 79) return null;
    var raw = text.slice(i, end);
    plainValue = end - i <= 15 ? value : parseFloat(raw);
    return raw;
  }

  // The word at text[i] as WORD would read it, without running it where
  // ASCII settles the matter: null when no word starts here, undefined when
  // only WORD can tell (other letters start or continue it).
  function asciiWord(text, i) {
    var c = text.charCodeAt(i);
    if (c >= 128) return undefined;
    if (!((c >= 65 && c <= 90) || (c >= 97 && c <= 122))) return null;
    var end = i + 1;
    for (;;) {
      c = text.charCodeAt(end);
      if ((c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 95) end++;
      else break;
    }
    if (c >= 128) return undefined;
    return text.slice(i, end);
  }

  // t: "n" number, "w" word, "c" currency sign, "o" operator, "x" other;
  // v: the value (number, currency code, operator); s: as written; lo: a
  // word in lowercase; sp: white space before; i: where it starts. Every
  // token has every field, so that reading them stays fast.
  function token(t, v, s, lo, sp, i) {
    return { t: t, v: v, s: s, lo: lo, sp: sp, i: i };
  }

  function tokenize(text) {
    var tokens = [];
    var signs = Calc.money.signs;
    var i = 0;
    var n = text.length;
    var space = false;
    while (i < n) {
      var c = text[i];
      var code = text.charCodeAt(i);
      if (code === 32 || (code >= 9 && code <= 13)) { i++; space = true; continue; }
      if (code >= 128) {
        SPACE.lastIndex = i;
        var ms = SPACE.exec(text);
        if (ms) { i += ms[0].length; space = true; continue; }
      }

      if ((code >= 48 && code <= 57) || (c === "." && i + 1 < n && text.charCodeAt(i + 1) >= 48 && text.charCodeAt(i + 1) <= 57)) {
        var raw = plainDigits(text, i);
        var value;
        if (raw !== null) {
          value = plainValue;
        } else {
          NUMBER.lastIndex = i;
          raw = NUMBER.exec(text)[0];
          var base = raw.length > 2 && code === 48 ? BASES[raw[1]] : undefined;
          if (base) value = parseInt(raw.slice(2), base);
          else value = parseFloat(GROUPED.test(raw) ? raw.replace(GROUPING, "") : raw);
        }
        tokens.push(token("n", value, raw, undefined, space, i));
        i += raw.length;
        space = false;
        // 6'2": feet and inches written with marks.
        var mark = text[i];
        if (mark === "'" || mark === "’" || mark === "′" || mark === "\"" || mark === "”" || mark === "″") {
          var foot = mark === "'" || mark === "’" || mark === "′";
          tokens.push(token("w", undefined, foot ? "ft" : "in", foot ? "ft" : "in", false, i));
          i += 1;
        }
        continue;
      }

      if (c === "l" || c === "L") {
        PER_100KM.lastIndex = i;
        var mf = PER_100KM.exec(text);
        if (mf) {
          tokens.push(token("w", undefined, "L/100km", "l/100km", space, i));
          i += mf[0].length;
          space = false;
          continue;
        }
      }

      var word = asciiWord(text, i);
      if (word === undefined) {
        WORD.lastIndex = i;
        var mw = WORD.exec(text);
        word = mw ? mw[0] : null;
      }
      if (word !== null) {
        i = wordTokens(text, i, word, space, tokens);
        space = false;
        continue;
      }

      if (c in signs) {
        tokens.push(token("c", signs[c], c, undefined, space, i));
        i += 1;
        space = false;
        continue;
      }

      if (c === "*" && text[i + 1] === "*") {
        tokens.push(token("o", "^", "**", undefined, space, i));
        i += 2;
        space = false;
        continue;
      }
      if (c in OPERATORS) {
        tokens.push(token("o", OPERATORS[c], c, undefined, space, i));
        i += 1;
        space = false;
        continue;
      }
      i = otherToken(text, i, space, tokens);
      space = false;
    }
    return tokens;
  }

  // The tokens of the word at text[i]; where they end. Apart from the
  // loop above, like the rarer characters below, so that a question of
  // digits and operators compiles less.
  function wordTokens(text, i, word, space, tokens) {
    // "log2", "log10": a function whose name ends in digits.
    var next = text.charCodeAt(i + word.length);
    if (next >= 48 && next <= 57) {
      var digits = /^\d+/.exec(text.slice(i + word.length, i + word.length + 3));
      if (Calc.functions && Calc.functions[(word + digits[0]).toLowerCase()]) word += digits[0];
    }
    var after = text[i + word.length];
    var prefixes = Calc.money.signPrefixes;
    if ((after === "$" || after === "¥") && prefixes[word + after]) {
      tokens.push(token("c", prefixes[word + after], word + after, undefined, space, i));
      return i + word.length + 1;
    }
    tokens.push(token("w", undefined, word, word.toLowerCase(), space, i));
    i += word.length;
    // "m2", "cm3": a unit with its power glued on.
    if ((after === "2" || after === "3") && !/\d/.test(text[i + 1] || "") && Calc.units.lookup(word)) {
      tokens.push(token("o", after === "2" ? "²" : "³", after, undefined, false, i));
      i += 1;
    }
    return i;
  }

  var ORDINAL_DEGREE = /º\s?([CFRcfr])(?![A-Za-z])/y;

  // The token of a character that is no space, digit, word, currency sign
  // or operator; where it ends.
  function otherToken(text, i, space, tokens) {
    var c = text[i];
    // A full stop, or a fraction of one character ("½", "⅜"): see
    // 56-amounts-written.js.
    var end = /[.¼-¾⅐-⅞]/.test(c) ? Calc.amounts.rarest().token(text, i, space, tokens) : i;
    if (end > i) return end;
    // "√16", "∛27": the root signs are their functions.
    if (c === "√" || c === "∛") {
      tokens.push(token("w", undefined, c, c === "√" ? "sqrt" : "cbrt", space, i));
      return i + 1;
    }
    // The ordinal sign some keyboards give for a degree. Read in place: a
    // copy of the text for each sign costs the square of a long line's length.
    if (c === "°" || c === "º") {
      var degree = c === "°" ? DEGREE : ORDINAL_DEGREE;
      degree.lastIndex = i;
      var md = degree.exec(text);
      var deg = md ? "°" + md[1].toUpperCase() : "°";
      tokens.push(token("w", undefined, deg, deg.toLowerCase(), space, i));
      return i + (md ? md[0].length : 1);
    }
    // Any other character: the parser will not read past it.
    var ch = String.fromCodePoint(text.codePointAt(i));
    tokens.push(token("x", undefined, ch, undefined, space, i));
    return i + ch.length;
  }

  Calc.tokenize = tokenize;
})(Calc);

// SPDX-License-Identifier: MIT
// Currency names past the everyday ones: those of the built-in list
// ("bahraini dinars"), and the most words of a name that starts with a
// word. A part run on first need (see 30-money.js).
(function (Calc) {
  "use strict";

  // Made afresh for each set of names: m holds what 30-money.js shares,
  // its everyday names (everyday), builtIn(), builtInRate(code), isRate,
  // isListed, mainCrypto and odd (characters no name holds).
  Calc.moneyNames = function (m) {
    var EVERYDAY = m.everyday;

    // Once made: lowercase name -> code, and first word -> the most words
    // of a name that starts with it.
    var names = Object.create(null);
    var phrases = Object.create(null);
    var named = false;

    function addName(name, code) {
      var lo = name.toLowerCase();
      if (lo in names) return;
      names[lo] = code;
      var ws = lo.split(" ");
      if (ws.length > 1 && (!(ws[0] in phrases) || phrases[ws[0]] < ws.length)) phrases[ws[0]] = ws.length;
    }

    // Every name: the everyday ones first, so that they win over built-in
    // ones, then those of the national currencies the built-in rates price
    // ("bahraini dinars"). They depend on these lists alone, never on the
    // rates in use, so that a name reads the same on the first line as
    // after any other.
    function makeNames() {
      named = true;
      EVERYDAY.split("\n").forEach(function (line) {
        var parts = line.split("|");
        for (var i = 1; i < parts.length - 1; i++) addName(parts[i], parts[0]);
      });
      var b = m.builtIn();
      var all = JSON.parse(b.names);
      var rates = JSON.parse(b.rates);
      var order = b.current.split(" ").concat(Object.keys(all));
      for (var k = 0; k < order.length; k++) {
        var c = order[k];
        var n = Calc.hasOwn(all, c) ? all[c] : null;
        if (typeof n !== "string" || m.isListed(b.fine, c) || m.mainCrypto.indexOf(c) >= 0 ||
          !Calc.hasOwn(rates, c) || !m.isRate(rates[c]) || / or |\(/.test(n)) continue;
        var lo = n.toLowerCase();
        addName(lo, c);
        if (!/s$/.test(lo)) addName(lo + "s", c);
      }
    }

    // The built-in names in lowercase, as JSON text: a name n stands in it
    // as :"n", so a word it lacks names no built-in currency.
    var builtInText = null;
    function builtInNames() {
      // Without the rest of builtIn(), which a unit word need not compile.
      if (builtInText === null) {
        var x = (Calc.fallbackRates || {}).names;
        builtInText = (typeof x === "string" ? x : "{}").toLowerCase();
      }
      return builtInText;
    }

    function mayBeBuiltIn(lo) {
      var text = builtInNames();
      if (text.indexOf(":\"" + lo + "\"") >= 0) return true;
      // "dinars" for "dinar"
      var stem = lo.slice(0, -1);
      return lo === stem + "s" && !/s$/.test(stem) && text.indexOf(":\"" + stem + "\"") >= 0;
    }

    // The built-in names are found in their texts without making every
    // name, as makeNames would take them: fn(code, name as written, where
    // the code stands) is called for each currency that it takes whose
    // lowercase name follows `opening` in the lowercase text. false where
    // the texts leave a doubt, for makeNames to settle.
    function eachBuiltIn(opening, fn) {
      var b = m.builtIn();
      var text = builtInNames();
      for (var at = text.indexOf(opening); at >= 0; at = text.indexOf(opening, at + 1)) {
        // {"code":"name",...}: the code ends just before the colon.
        var from = text.lastIndexOf("\"", at - 2) + 1;
        var c = text.slice(from, at - 1).toUpperCase();
        var key = "\"" + c + "\":\"";
        var start = b.names.indexOf(key);
        // A code written twice, or as digits (ordered first by JSON.parse).
        if (text.charCodeAt(at - 1) !== 34 || start < 0 || b.names.indexOf(key, start + 1) >= 0 || /^\d+$/.test(c))
          return false;
        var end = b.names.indexOf("\"", start + key.length);
        var n = b.names.slice(start + key.length, end);
        if (n.indexOf("\\") >= 0 || n.toLowerCase() !== text.slice(at + 2, text.indexOf("\"", at + 2))) return false;
        if (m.isListed(b.fine, c) || m.mainCrypto.indexOf(c) >= 0 || !m.isRate(m.builtInRate(c)) || / or |\(/.test(n)) continue;
        fn(c, n, from);
      }
      return true;
    }

    // The code of the built-in name lo, or of the plural lo of one: of the
    // first currency in the order makeNames adds them, the current ones
    // first. undefined where the texts leave a doubt.
    function builtInCode(lo) {
      var current = m.builtIn().current;
      var best = null, first = Infinity;
      function take(c, n, at) {
        var rank = current.indexOf(" " + c + " ");
        if (rank < 0) rank = current.length + at;
        if (rank < first) { first = rank; best = c; }
      }
      var stem = lo.slice(0, -1);
      if (!eachBuiltIn(":\"" + lo + "\"", take)) return undefined;
      if (lo === stem + "s" && !/s$/.test(stem) && !eachBuiltIn(":\"" + stem + "\"", take)) return undefined;
      return best;
    }

    // The code of the name lo (lowercase), which the built-in names text
    // holds (mayBeBuiltIn).
    var found = Object.create(null);
    function code(lo) {
      if (!named) {
        if (lo in found) return found[lo];
        var c = builtInCode(lo);
        if (c !== undefined) return (found[lo] = c);
        makeNames();
      }
      return lo in names ? names[lo] : null;
    }

    // How many words the longest name starting with the word lo has. Every
    // unit word followed by a word is asked this; the built-in names are
    // looked at only when one of them that starts with lo is longer than
    // the everyday ones.
    var lengths = Object.create(null);
    function phraseLength(lo) {
      if (!named) {
        if (lo in lengths) return lengths[lo];
        if (m.odd.test(lo) || lo.indexOf(" ") >= 0) return 1;
        var longest = mostWords(EVERYDAY, "|" + lo + " ", 1, "|");
        if (mostWords(builtInNames(), ":\"" + lo + " ", 2, "\"") <= longest) return (lengths[lo] = longest || 1);
        var most = longest;
        var sure = eachBuiltIn(":\"" + lo + " ", function (c, n) { most = Math.max(most, n.split(" ").length); });
        if (sure) return (lengths[lo] = most || 1);
        makeNames();
      }
      return phrases[lo] || 1;
    }

    // The most words of a name in text that starts with `opening` (after
    // `skip` characters of it) and ends before `close`; 0 for none.
    function mostWords(text, opening, skip, close) {
      var most = 0;
      for (var at = text.indexOf(opening); at >= 0; at = text.indexOf(opening, at + 1)) {
        var words = text.slice(at + skip, text.indexOf(close, at + skip)).split(" ").length;
        if (words > most) most = words;
      }
      return most;
    }

    return {
      made: function () { return named; },
      makeAll: function () { if (!named) makeNames(); },
      mayBeBuiltIn: mayBeBuiltIn,
      code: code,
      phraseLength: phraseLength
    };
  };
})(Calc);

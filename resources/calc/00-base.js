// SPDX-License-Identifier: MIT
// The calculation script: reads one question at a time and answers it.
// Contract with the engine: a global Tallyvane with evaluate(text) returning
// {head, detail?} for an answer, {err, detail?} for an error, or null when
// the line is not a calculation; _varSign, _vars, _ans and _rates keep the
// little state the script has between questions.
// The script is several files joined in name order; they share the one
// namespace object Calc. Readers (Calc.readers) are tried in order on every
// question before the arithmetic reading; each returns a reply or null.
var Calc = { readers: [], state: { sign: ":=", names: null, ans: null, rates: null } };

(function (Calc) {
  "use strict";

  // ---- numbers as shown: "," groups, up to 4 decimals, never an exponent
  function group(intDigits) {
    var out = "";
    for (var i = 0; i < intDigits.length; i++) {
      if (i > 0 && (intDigits.length - i) % 3 === 0) out += ",";
      out += intDigits[i];
    }
    return out;
  }

  // Fixed notation for any finite double, without exponent.
  function plainDigits(a, decimals) {
    if (a >= 1e21) return BigInt(Math.round(a)).toString();
    return a.toFixed(decimals);
  }

  function format(x) {
    if (!isFinite(x)) return null;
    if (Object.is(x, -0)) x = 0;
    var neg = x < 0;
    var a = Math.abs(x);
    var text;
    if (a !== 0 && a < 0.0001) {
      // Very small values keep four significant digits.
      var digits = Math.max(4, Math.min(20, 3 - Math.floor(Math.log10(a))));
      text = a.toFixed(digits).replace(/0+$/, "").replace(/\.$/, "");
    } else {
      text = plainDigits(a, a >= 1e15 ? 0 : 4);
      if (text.indexOf(".") >= 0) text = text.replace(/0+$/, "").replace(/\.$/, "");
    }
    var dot = text.indexOf(".");
    var intPart = dot >= 0 ? text.slice(0, dot) : text;
    var rest = dot >= 0 ? text.slice(dot) : "";
    var shown = group(intPart) + rest;
    if (shown === "0" || /^0(\.0*)?$/.test(shown)) neg = false;
    return (neg ? "-" : "") + shown;
  }

  Calc.format = format;
})(Calc);

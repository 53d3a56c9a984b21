// SPDX-License-Identifier: MIT
// Functions: "sqrt(2)", "round 3.14159 to 2 decimals", "max(3, 4)",
// "5 factorial", "sum of 3, 4 and 5". Their words, which every question's
// reading consults; what they do is in 54-function-calls.js, a part run on
// the first call of a function.
(function (Calc) {
  "use strict";

  var P = Calc.Parser.prototype;

  // bracket: read as a function only right before "(" ("min" alone is
  // minutes); list: also before "of" and a list ("sum of 3, 4 and 5");
  // nameable: the word may also name a value of the sheet (the sheet's own
  // "sum" and "average" lines are no calls).
  var FUNCTIONS = Calc.table({
    sqrt: {}, cbrt: {}, abs: {}, floor: {}, ceil: {}, trunc: {}, round: {},
    log: {}, ln: {}, log2: {}, log10: {}, exp: {},
    sin: {}, cos: {}, tan: {}, asin: {}, acos: {}, atan: {},
    min: { bracket: true },
    max: {},
    factorial: {},
    sum: { bracket: true, list: true, nameable: true },
    average: { bracket: true, list: true, nameable: true },
    avg: { bracket: true, list: true, nameable: true },
    mean: { bracket: true, list: true, nameable: true }
  });

  // Whether the word at the current token starts a call.
  P.callsFunction = function (w) {
    var f = FUNCTIONS[w];
    return !!f && (!f.bracket || this.isOp("(", 1) || (!!f.list && this.word(1) === "of"));
  };

  Calc.later("the functions", function () { Calc.functionCallParts(); },
    [P, ["call", "list", "applyFunction", "factorial"]]);

  Calc.functions = FUNCTIONS;
})(Calc);

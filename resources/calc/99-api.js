// SPDX-License-Identifier: MIT
// The object the engine calls. Nothing here may throw: an exception is only
// logged and the line gets no answer.
(function (Calc, global) {
  "use strict";

  function evaluate(text) {
    if (typeof text !== "string") return null;
    var q = text.trim();
    if (q === "") return null;
    for (var i = 0; i < Calc.readers.length; i++) {
      var reply = Calc.readers[i](q);
      if (reply) return reply;
    }
    return Calc.arithmetic(q);
  }

  var state = Calc.state;
  global.Tallyvane = {
    evaluate: function (text) {
      try { return evaluate(text); } catch (e) { return null; }
    },
    _varSign: function (sign) { state.sign = String(sign); },
    _vars: function (names) {
      state.names = names;
      var accepted = Object.create(null);
      if (names) for (var k in names) accepted[k] = names[k];
      return accepted;
    },
    _ans: function (value) { state.ans = value; },
    _rates: function (payload) { state.rates = payload; },
  };
})(Calc, globalThis);

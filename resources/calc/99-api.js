// SPDX-License-Identifier: MIT
// The object the engine calls. A question the script can't read (a Calc.Fail
// from a reader) gets no answer; any other exception is a fault of the
// script: it leaves here, the engine logs it and the line gets no answer.
(function (Calc, global) {
  "use strict";

  var state = Calc.state;

  function evaluate(text) {
    if (typeof text !== "string") return null;
    state.reads = 0;
    var q = text.trim();
    if (q === "") return null;
    var ctx = new Calc.Ctx(q);
    for (var i = 0; i < Calc.readers.length; i++) {
      var reply = null;
      try {
        reply = Calc.readers[i](q, ctx);
      } catch (e) {
        if (!(e instanceof Calc.Fail)) throw e;
        reply = null;
      }
      if (reply && (reply.head || reply.err)) return reply;
    }
    return Calc.read(q, ctx);
  }

  var api = {
    evaluate: evaluate,
    _varSign: function (sign) {
      state.sign = sign === ":" || sign === "=" ? sign : ":=";
    },
    _vars: function (names) {
      if (!names || typeof names !== "object") {
        state.names = null;
        return Object.create(null);
      }
      state.names = names;
      return Calc.reading.acceptedView(names);
    },
    _ans: function (value) {
      if (typeof value === "number" && isFinite(value)) value = String(value);
      state.ans = typeof value === "string" && value.trim() ? value.trim() : null;
    },
    _rates: function (payload) {
      Calc.money.setPayload(payload);
    },
    // What the last question read of the answer and the clock (00-base.js).
    _reads: function () {
      return state.reads;
    },
    // Pins the clock for tests: ms since 1970, or null for the real time.
    _now: function (ms) {
      state.now = typeof ms === "number" && isFinite(ms) ? ms : null;
    }
  };
  for (var k in Calc.api) {
    if (Calc.hasOwn(Calc.api, k) && typeof Calc.api[k] === "function" && !(k in api)) api[k] = Calc.api[k];
  }
  global.Tallyvane = api;
})(Calc, globalThis);

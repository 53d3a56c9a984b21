// SPDX-License-Identifier: MIT
// The calculation script: reads one question at a time and answers it.
// Contract with the engine: a global Tallyvane with evaluate(text) returning
// {head, detail?} for an answer, {err, detail?} for an error, or null when
// the line is not a calculation; _varSign, _vars, _ans and _rates keep the
// little state the script has between questions.
(function (global) {
  "use strict";

  var state = { sign: ":=", names: null, ans: null, rates: null };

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

  // ---- tokens
  function tokenize(text) {
    var tokens = [];
    var i = 0;
    var n = text.length;
    while (i < n) {
      var c = text[i];
      if (c === " " || c === "\t") { i++; continue; }
      var m = /^(?:\d{1,3}(?:,\d{3})+|\d+)?(?:\.\d+)?(?:e[+-]?\d+)?/i.exec(text.slice(i, i + 64));
      if (m && m[0] !== "" && /\d/.test(m[0]) && !/^e/i.test(m[0])) {
        tokens.push({ t: "num", v: parseFloat(m[0].replace(/,/g, "")) });
        i += m[0].length;
        continue;
      }
      if (c === "*" && text[i + 1] === "*") { tokens.push({ t: "op", v: "^" }); i += 2; continue; }
      if ("+-*/^()".indexOf(c) >= 0) { tokens.push({ t: "op", v: c }); i++; continue; }
      return null;
    }
    return tokens;
  }

  var precedence = { "+": 1, "-": 1, "*": 2, "/": 2, "neg": 3, "^": 4 };
  var rightAssoc = { "^": true, "neg": true };

  // Shunting-yard, iterative: long sums must not recurse once per term.
  function compute(tokens) {
    var out = [];
    var ops = [];
    var expectOperand = true;
    function apply(op) {
      if (op === "neg") {
        if (out.length < 1) throw new Error("syntax");
        out.push(-out.pop());
        return;
      }
      if (out.length < 2) throw new Error("syntax");
      var b = out.pop(), a = out.pop();
      switch (op) {
        case "+": out.push(a + b); break;
        case "-": out.push(a - b); break;
        case "*": out.push(a * b); break;
        case "/":
          if (b === 0) throw new Error("zero");
          out.push(a / b);
          break;
        case "^": out.push(Math.pow(a, b)); break;
      }
    }
    for (var k = 0; k < tokens.length; k++) {
      var tok = tokens[k];
      if (tok.t === "num") {
        if (!expectOperand) throw new Error("syntax");
        out.push(tok.v);
        expectOperand = false;
        continue;
      }
      var v = tok.v;
      if (v === "(") {
        if (!expectOperand) throw new Error("syntax");
        ops.push(v);
        continue;
      }
      if (v === ")") {
        if (expectOperand) throw new Error("syntax");
        while (ops.length && ops[ops.length - 1] !== "(") apply(ops.pop());
        if (!ops.length) throw new Error("syntax");
        ops.pop();
        continue;
      }
      if (expectOperand) {
        if (v === "-") { ops.push("neg"); continue; }
        if (v === "+") continue;
        throw new Error("syntax");
      }
      while (ops.length) {
        var top = ops[ops.length - 1];
        if (top === "(") break;
        if (precedence[top] > precedence[v] || (precedence[top] === precedence[v] && !rightAssoc[v])) apply(ops.pop());
        else break;
      }
      ops.push(v);
      expectOperand = true;
    }
    if (expectOperand) throw new Error("syntax");
    while (ops.length) {
      var op = ops.pop();
      if (op === "(") throw new Error("syntax");
      apply(op);
    }
    if (out.length !== 1) throw new Error("syntax");
    return out[0];
  }

  function evaluate(text) {
    if (typeof text !== "string") return null;
    var q = text.trim();
    if (q === "") return null;
    var tokens = tokenize(q);
    if (!tokens || tokens.length === 0) return null;
    var value;
    try {
      value = compute(tokens);
    } catch (e) {
      if (e.message === "zero") return { err: "Can't divide by zero" };
      return null;
    }
    var head = format(value);
    if (head === null) return { err: "That number is too large" };
    return { head: head, detail: q + " = " + head };
  }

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
})(globalThis);

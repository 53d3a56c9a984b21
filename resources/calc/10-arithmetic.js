// SPDX-License-Identifier: MIT
// Plain arithmetic: numbers with "," groups, + - * / ^, parentheses.
(function (Calc) {
  "use strict";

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

  Calc.arithmetic = function (q) {
    var tokens = tokenize(q);
    if (!tokens || tokens.length === 0) return null;
    var value;
    try {
      value = compute(tokens);
    } catch (e) {
      if (e.message === "zero") return { err: "Can't divide by zero" };
      return null;
    }
    var head = Calc.format(value);
    if (head === null) return { err: "That number is too large" };
    return { head: head, detail: q + " = " + head };
  };
})(Calc);

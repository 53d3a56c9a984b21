// SPDX-License-Identifier: MIT
// A block's running sum. The engine wants the sum of a block's values at
// every "sum" line, every subtotal and every "total" inside a line; asked
// as the one question "v1 + v2 + … + vn" each time, a long block costs the
// square of its length. Here each value is handed over once and the sum
// goes on from where it stopped, giving the answer evaluate() gives to that
// question.
//
// Why it is the same answer: a question longer than any reader or phrase
// reads (LONG) goes to the parser alone, and the parser reads a sum from
// left to right, one term at a time, adding each to what it has with
// P.add. A term that is a number, maybe signed, maybe followed by one unit
// or currency word, reads the same beside "+" as it does here, after the
// same "… + ". So past LONG the running total is the parser's own, and a
// term it can't add fails the whole question just as it fails here, since
// the parser never gets past it. Every other case (a shorter question, a
// term of another form) asks the whole question, as it always was.
(function (Calc, global) {
  "use strict";

  // Past what the readers (160) and the phrases (300) read.
  var LONG = 300;
  var PLUS = " + ";

  var chain = null;

  function Chain() {
    this.texts = [];
    this.length = -PLUS.length;   // of the question "v1 + v2 + … + vn"
    this.env = new Calc.Env();
    this.x = null;                // the parser's sum of the terms read
    this.read = 0;                // how many terms that is
    this.failed = false;          // the parser stopped at a term
    this.whole = false;           // ask the whole question from now on
  }

  // A signed number and at most one unit or currency word: nothing the
  // parser reads differently at the end of a question than before a "+".
  function plainTerm(toks, from, env) {
    var i = from;
    if (i < toks.length && toks[i].t === "o" && toks[i].v === "-") i++;
    if (i >= toks.length || toks[i].t !== "n") return false;
    i++;
    if (i === toks.length) return true;
    var t = toks[i];
    if (i + 1 !== toks.length || t.t !== "w" || !t.sp || Calc.keywords[t.lo]) return false;
    if (env.names && Calc.hasOwn(env.names, t.lo)) return false;
    return !!(Calc.units.lookup(t.s) || Calc.money.codeOf(t.s));
  }

  Chain.prototype.add = function (text) {
    this.texts.push(text);
    this.length += PLUS.length + text.length;
  };

  // Terms are read only once the question is long: a short one is asked
  // whole anyway, and most blocks are short.
  Chain.prototype.readTerms = function () {
    while (this.read < this.texts.length && !this.whole && !this.failed) this.readTerm(this.texts[this.read++]);
  };

  Chain.prototype.readTerm = function (text) {
    try {
      // After "0 + ", the term is read as it is inside the whole question.
      var p = new Calc.Parser("0" + PLUS + text, this.env);
      if (p.n < 3 || p.toks[1].t !== "o" || p.toks[1].v !== "+" || !plainTerm(p.toks, 2, this.env)) {
        this.whole = true;
        return;
      }
      p.i = 2;
      var y = p.product();
      if (p.i !== p.n) {
        this.whole = true;
        return;
      }
      this.x = this.x === null ? y : p.add(this.x, y, "+");
      // How the sum was read only explains an answer, which is not asked
      // for here; kept, it would grow with every term.
      this.x.s = "";
    } catch (e) {
      this.failed = true;
    }
  };

  // The head, or {head, value} when the head is rounded (80-read.js).
  Chain.prototype.answer = function () {
    if (this.length > LONG) this.readTerms();
    if (!this.whole && this.length > LONG) {
      if (this.failed || this.x === null) return null;
      var head = Calc.headOf(this.x);
      var value = head === null ? null : Calc.fullValue(this.x, head);
      return value === null ? head : { head: head, value: value };
    }
    var reply = global.Tallyvane.evaluate(this.texts.join(PLUS));
    if (!reply || reply.err || !reply.head) return null;
    return reply.value ? { head: String(reply.head), value: String(reply.value) } : String(reply.head);
  };

  // added: the values (grouping removed) since the last call; fresh: they
  // start a new block.
  Calc.api._sum = function (added, fresh) {
    if (fresh || !chain) chain = new Chain();
    for (var i = 0; i < added.length; i++) chain.add(String(added[i]));
    return chain.answer();
  };
})(Calc, globalThis);

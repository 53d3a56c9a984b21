// SPDX-License-Identifier: MIT
// The launcher's side of the bridge. handle(line) answers one question with
// the calculation script and returns one line of JSON in a launcher's
// result-list form: one item whose title is the answer, whose subtitle says
// how it was reached, and whose arg (what Enter hands on) and copy text are
// the answer itself. Lines without an answer give an item that can't be
// chosen, so Enter never copies a message.
(function (global) {
  "use strict";

  var EXAMPLES = "20 kg in lb · 3pm tokyo in london · 31% tip on 197.50";

  function oneLine(text) {
    return String(text).split("\n").filter(function (part) { return part.trim() !== ""; }).join(" · ");
  }

  function answer(value, subtitle) {
    return {
      title: value,
      subtitle: subtitle,
      arg: value,
      text: { copy: value, largetype: value },
      valid: true
    };
  }

  function note(title, subtitle) {
    return { title: title, subtitle: subtitle, valid: false };
  }

  function itemFor(question) {
    if (question === "") return note("Ask reckonette", EXAMPLES);
    var reply = global.Tallyvane ? global.Tallyvane.evaluate(question) : null;
    if (reply && reply.head) {
      var head = String(reply.head);
      return answer(head, reply.detail ? oneLine(reply.detail) : question);
    }
    if (reply && reply.err) return note(oneLine(reply.err), question);
    return note("reckonette can't read that yet", question);
  }

  global.handle = function (line) {
    var question = typeof line === "string" ? line.trim() : "";
    return JSON.stringify({ items: [itemFor(question)] });
  };
})(globalThis);

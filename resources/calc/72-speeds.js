// SPDX-License-Identifier: MIT
// Speeds and paces: a distance covered in a length of time. "10 km in 52
// min" is a speed, in km/h or, for a distance in miles, yards or feet, in
// mph, with the pace in its explanation; "pace of 10 km in 52 min" is the
// pace, the time per km or mile ("5:12 /km"). Read through the gate in
// 59-everyday-gate.js.
(function (Calc) {
  "use strict";

  var PACE = /^(?:(?:the|my|your|a|an)\s+)?(?:average\s+)?(pace|speed)\s+(?:of|for|at|over)\s+(.+)$/i;
  var TRAILING = /^(.+?)\s+(pace|speed)$/i;
  var COVERED = /^(.+?)\s+in\s+(.+)$/i;
  // A time as a watch shows it: "0:52:00", "3:29:59".
  var WATCH = /^(\d+):([0-5]\d):([0-5]\d)$/;
  var IMPERIAL = { mi: true, yd: true, ft: true, in: true };
  var METRES = { km: 1000, mi: 1609.344 };

  // "5:12", "1:02:03"
  function watchText(seconds) {
    var s = Math.round(seconds);
    var h = Math.floor(s / 3600);
    var m = Math.floor(s / 60) % 60;
    var two = function (n) { return (n < 10 ? "0" : "") + n; };
    return h ? h + ":" + two(m) + ":" + two(s % 60) : m + ":" + two(s % 60);
  }

  function seconds(text, ctx) {
    var w = WATCH.exec(text);
    if (w) return Number(w[1]) * 3600 + Number(w[2]) * 60 + Number(w[3]);
    var q = ctx.quantity(text);
    return q && !q.err && q.seconds !== undefined ? q.seconds : null;
  }

  Calc.everyday = Calc.everyday || {};
  Calc.everyday.speed = function (question, ctx) {
    var text = Calc.stripAsking(question).trim();
    var want = "speed";
    var m = PACE.exec(text);
    if (m) {
      want = m[1].toLowerCase();
      text = m[2];
    } else if ((m = TRAILING.exec(text))) {
      want = m[2].toLowerCase();
      text = m[1];
    }
    var c = COVERED.exec(text);
    if (!c) return null;
    var distance = c[1].trim();
    var time = c[2].trim();
    var d = ctx.quantity(distance);
    if (!d || d.err || d.seconds !== undefined || !d.unit) return null;
    var metres = ctx.quantity("(" + distance + ") in m");
    if (!metres || metres.err || metres.unit !== "m") return null;
    var s = seconds(time, ctx);
    if (s === null) return null;
    if (!(metres.value > 0)) return Calc.error("The distance must be more than zero");
    if (!(s > 0)) return Calc.error("The time must be more than zero");
    var per = IMPERIAL[d.unit] ? "mi" : "km";
    var speed = (metres.value / METRES[per]) / (s / 3600);
    var pace = s / (metres.value / METRES[per]);
    // A pace is shown to the second, as a watch shows it.
    if (!isFinite(metres.value) || !isFinite(s) || !isFinite(speed) || !(pace < Number.MAX_SAFE_INTEGER)) {
      return Calc.error("That number is too large");
    }
    var speedText = ctx.format(speed) + (per === "mi" ? " mph" : " km/h");
    var paceText = watchText(pace) + " /" + per;
    var asked = distance + " in " + time;
    if (want === "pace") return Calc.answer(paceText, asked + " = " + paceText + ", a speed of " + speedText);
    return Calc.answer(speedText, asked + " = " + speedText + ", a pace of " + paceText);
  };
})(Calc);

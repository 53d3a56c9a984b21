// SPDX-License-Identifier: MIT
// Stands in for the running sums (85-sums.js) until the engine first asks
// for one: only sheets with "sum" or "total" lines do, and a single answer
// never. The joined script holds them as Calc.sumParts, a text run on that
// first call; loaded part by part, 85-sums.js replaces this stand-in before
// the engine can call it.
(function (Calc) {
  "use strict";

  var sum = null;
  function firstSum(added, fresh) {
    if (!sum) {
      Calc.loadReading();
      Calc.sumParts();
      if (Calc.api._sum === firstSum) throw new Error("the running sums did not load");
      sum = Calc.api._sum;
    }
    return sum(added, fresh);
  }
  Calc.api._sum = firstSum;
})(Calc);

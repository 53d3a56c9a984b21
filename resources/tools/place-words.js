// SPDX-License-Identifier: MIT
// Build step: the one-word names that the place tables, the special names
// and the older zone names give, and the zone cities that are no place on
// their own, as a C++ header. A sheet's name that names a place is refused;
// for a one-word name the host answers that from these lists and the
// system's zone list, and the script's place names stay shut.
Calc.placeWordsHeader = function () {
  "use strict";
  var src = Calc.places.sources();
  var candidates = Object.keys(src.special);
  src.rows.split("\n").forEach(function (row) {
    var bar = row.indexOf("|");
    if (bar > 0) candidates = candidates.concat(row.slice(bar + 1).split(","));
  });
  Object.keys(src.renamed).concat(Object.values(src.renamed), src.folded).forEach(function (zone) {
    candidates.push(zone.slice(zone.lastIndexOf("/") + 1));
  });
  var words = Object.create(null);
  candidates.forEach(function (name) {
    var w = name.toLowerCase();
    if (/^[a-z]+$/.test(w) && Calc.places.has(w)) words[w] = true;
  });
  function list(keys) {
    return keys.sort().map(function (w) { return '"' + w + '"'; }).join(",\n    ");
  }
  return "// Made by the build from the script's place names.\n#pragma once\n\nnamespace PlaceWords {\n\n" +
    "inline constexpr const char* words[] = {\n    " + list(Object.keys(words)) + ",\n};\n\n" +
    "inline constexpr const char* notAlone[] = {\n    " + list(Object.keys(src.notAlone)) + ",\n};\n\n" +
    "} // namespace PlaceWords\n";
};

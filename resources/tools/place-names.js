// SPDX-License-Identifier: MIT
// Build step: what the host needs to find places as the script's place
// names do, as a C++ header: the tables as written and where their
// abbreviations begin, the older zone names and what they became, the zone
// cities that are no place on their own, and the one-word names of all but
// the system's zones (a sheet's name that names a place is refused; the
// host answers that for a one-word name).
Calc.placeNamesHeader = function () {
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
  function text(t) {
    if (t.indexOf(")places\"") >= 0) throw new Error("the place names hold the raw string's end");
    return 'R"places(' + t + ')places"';
  }
  var renamed = Object.keys(src.renamed).map(function (old) {
    return '{"' + old + '", "' + src.renamed[old] + '"}';
  });
  var older = Object.keys(src.renamed).concat(Object.values(src.renamed), src.folded).join("\n");
  return "// Made by the build from the script's place names.\n#pragma once\n\n#include <cstddef>\n\n" +
    "namespace PlaceNames {\n\n" +
    "inline constexpr const char* words[] = {\n    " + list(Object.keys(words)) + ",\n};\n\n" +
    "inline constexpr const char* notAlone[] = {\n    " + list(Object.keys(src.notAlone)) + ",\n};\n\n" +
    "inline constexpr const char rows[] = " + text(src.rows) + ";\n\n" +
    "inline constexpr std::size_t abbrFrom = " + src.abbrFrom + ";\n\n" +
    "inline constexpr const char older[] = " + text(older) + ";\n\n" +
    "inline constexpr const char* renamed[][2] = {\n    " + renamed.join(",\n    ") + ",\n};\n\n" +
    "} // namespace PlaceNames\n";
};

// SPDX-License-Identifier: MIT
// Build step: what the host needs to find places as the script's place
// names do, as a C++ header: the tables as written and where their
// abbreviations begin, the older zone names and what they became, the zone
// cities that are no place on their own, and the special names of one word
// ("utc", "here"), which the script finds itself but a check of a sheet's
// one-word name asks the host about.
Calc.placeNamesHeader = function () {
  "use strict";
  var src = Calc.places.sources();
  var special = Object.keys(src.special).filter(function (k) { return /^[a-z]+$/.test(k); });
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
    "inline constexpr const char* special[] = {\n    " + list(special) + ",\n};\n\n" +
    "inline constexpr const char* notAlone[] = {\n    " + list(Object.keys(src.notAlone)) + ",\n};\n\n" +
    "inline constexpr const char rows[] = " + text(src.rows) + ";\n\n" +
    "inline constexpr std::size_t abbrFrom = " + src.abbrFrom + ";\n\n" +
    "inline constexpr const char older[] = " + text(older) + ";\n\n" +
    "inline constexpr const char* renamed[][2] = {\n    " + renamed.join(",\n    ") + ",\n};\n\n" +
    "} // namespace PlaceNames\n";
};

// SPDX-License-Identifier: MIT
// The script's own search of the place names (58-places.js) in the tables
// of 57-place-tables.js and the zones the system lists: asked where the host
// has no search of its own, and run by the build, which takes the host's
// data from it. A part of its own, run on first need.
(function (Calc) {
  "use strict";

  // Older names of zones that the database has renamed: places too.
  var RENAMED = Calc.table({
    "Africa/Asmera": "Africa/Asmara", "America/Buenos_Aires": "America/Argentina/Buenos_Aires",
    "America/Catamarca": "America/Argentina/Catamarca", "America/Cordoba": "America/Argentina/Cordoba",
    "America/Jujuy": "America/Argentina/Jujuy", "America/Mendoza": "America/Argentina/Mendoza",
    "America/Coral_Harbour": "America/Atikokan", "America/Godthab": "America/Nuuk",
    "America/Indianapolis": "America/Indiana/Indianapolis", "America/Louisville": "America/Kentucky/Louisville",
    "America/Montreal": "America/Toronto", "Asia/Calcutta": "Asia/Kolkata", "Asia/Katmandu": "Asia/Kathmandu",
    "Asia/Rangoon": "Asia/Yangon", "Asia/Saigon": "Asia/Ho_Chi_Minh", "Atlantic/Faeroe": "Atlantic/Faroe",
    "Europe/Kiev": "Europe/Kyiv", "Pacific/Enderbury": "Pacific/Kanton", "Pacific/Ponape": "Pacific/Pohnpei",
    "Pacific/Truk": "Pacific/Chuuk",
  });

  // Zone cities that are everyday words, or a holiday, on their own.
  var NOT_ALONE = Calc.table({ center: true, christmas: true, easter: true, wake: true });

  // Zones that the database has since folded into a neighbour: their names
  // still read as before.
  var FOLDED = "America/Nipigon\nAmerica/Pangnirtung\nAmerica/Rainy_River\nAmerica/Santa_Isabel\n" +
    "America/Thunder_Bay\nAmerica/Yellowknife\nAsia/Choibalsan\nAustralia/Currie\nEurope/Uzhgorod\n" +
    "Europe/Zaporozhye\nPacific/Johnston";

  // A question names a place or two, so a name is found by searching the
  // text of the tables and of the zone list, never by making a table of
  // thousands of names. Made on first use:
  //   rows, rowsLower   the tables as written, and in lower case with "|"
  //                     and line ends as "," so that ",name," finds a place
  //   abbrFrom          where the abbreviations begin in them
  //   zones, zonesLower "\nArea/City\n...": the database's places, then
  //                     older names, as listed and as keys ("_" and "-" as
  //                     spaces); where two share a city, the first wins
  var rows = null, rowsLower, abbrFrom, zones, zonesLower;

  function prepare() {
    var t = Calc.placeTables();
    var head = t.cities + t.regions + t.countries + t.mainZones;
    abbrFrom = head.length;
    rows = head + t.abbreviations;
    rowsLower = rows.toLowerCase().replace(/[|\n]/g, ",");
    var listed = null;
    try {
      listed = typeof zoneNames === "function" ? zoneNames() : null;
    } catch (e) {
      listed = null;
    }
    if (!listed) {
      try {
        listed = Intl.supportedValuesOf("timeZone").filter(function (z) {
          return z.indexOf("/") > 0 && !z.startsWith("Etc/");
        }).join("\n");
      } catch (e) {
        listed = "";
      }
    }
    zones = "\n" + listed + "\n" + Object.keys(RENAMED).join("\n") + "\n" + Object.values(RENAMED).join("\n") +
      "\n" + FOLDED + "\n";
    zonesLower = zones.toLowerCase().replace(/[_-]/g, " ");
  }

  // {id, label, kind} of a key that names no special place, or null.
  function find(k) {
    if (rows === null) prepare();
    var slash = k.indexOf("/") >= 0;
    var at = slash ? -1 : rowsLower.indexOf("," + k + ",");
    if (at >= 0) {
      var start = rows.lastIndexOf("\n", at) + 1;
      return { id: rows.slice(start, rows.indexOf("|", start)), label: rows.substr(at + 1, k.length),
        kind: at >= abbrFrom ? "abbr" : "city" };
    }
    var listed = slash ? zoneLine("\n" + k + "\n") : zoneCity(k);
    if (listed === null) return null;
    var zone = RENAMED[listed] || listed;
    return { id: zone, label: zone.slice(zone.lastIndexOf("/") + 1).replace(/_/g, " "), kind: "city" };
  }

  // The zone on the first line of the list that holds `needle`, which
  // starts with the "/" or the line end before the key.
  function zoneLine(needle) {
    var at = zonesLower.indexOf(needle);
    if (at < 0) return null;
    var start = zones.lastIndexOf("\n", at) + 1;
    return zones.slice(start, zones.indexOf("\n", at + 1));
  }

  // The first zone whose city, or older name's city, has the key `k`:
  // "kolkata", "calcutta". A city written "St ..." has the key "saint ...".
  function zoneCity(k) {
    if (NOT_ALONE[k] || k.startsWith("st ")) return null;
    var needle = "/" + k + "\n";
    if (k.startsWith("saint ")) {
      var short = "/st " + k.slice(6) + "\n";
      var at = zonesLower.indexOf(short);
      var full = zonesLower.indexOf(needle);
      if (at >= 0 && (full < 0 || at < full)) needle = short;
    }
    return zoneLine(needle);
  }

  Calc.placeSearch = {
    find: find,
    // What names are found in, for checking a search against a plain
    // table of every name, and for the host's search.
    sources: function () {
      if (rows === null) prepare();
      return { rows: rows, abbrFrom: abbrFrom, zones: zones.slice(1, -1).split("\n"), renamed: RENAMED,
        notAlone: NOT_ALONE, folded: FOLDED.split("\n") };
    },
  };
})(Calc);

// SPDX-License-Identifier: MIT
// The clock, the calendar and time zones, shared by the date and time
// readings. Zone offsets come from the native zoneAt(zone, ms), which reads
// the system's time-zone database; Intl's built-in rules are years out of
// date for some places, so they are never used for offsets.
(function (Calc, global) {
  "use strict";

  var DAY = 86400000;
  var HOUR = 3600000;
  var MINUTE = 60000;

  // ---- the clock: read once per question; tests pin it.
  var pinned = null;
  var clock = {
    now: function () {
      if (Calc.state) Calc.state.reads |= 2;
      if (pinned !== null) return pinned;
      var shared = Calc.state && Calc.state.now;
      return typeof shared === "number" && isFinite(shared) ? shared : Date.now();
    },
    // Milliseconds since 1970 UTC, or null for the real clock.
    pin: function (ms) { pinned = typeof ms === "number" && isFinite(ms) ? ms : null; },
  };

  // ---- the calendar, on day numbers (days since 1 Jan 1970), proleptic
  // Gregorian: what showing a day needs; the date readings (64-dates.js)
  // add the rest.
  function civilFromDays(n) {
    n += 719468;
    var era = Math.floor(n / 146097);
    var doe = n - era * 146097;
    var yoe = Math.floor((doe - Math.floor(doe / 1460) + Math.floor(doe / 36524) - Math.floor(doe / 146096)) / 365);
    var doy = doe - (365 * yoe + Math.floor(yoe / 4) - Math.floor(yoe / 100));
    var mp = Math.floor((5 * doy + 2) / 153);
    var d = doy - Math.floor((153 * mp + 2) / 5) + 1;
    var m = mp + (mp < 10 ? 3 : -9);
    return { y: era * 400 + yoe + (m <= 2 ? 1 : 0), m: m, d: d };
  }

  // 0 = Monday ... 6 = Sunday; 1 Jan 1970 was a Thursday.
  function weekday(n) { return ((n % 7) + 10) % 7; }

  // ---- zones. A zone is {id, label, kind}: kind "local" (the computer's
  // own), "city" (a database name), "abbr" (shown by its current
  // abbreviation, such as PST/PDT) or "fixed" (a plain offset, `fixed`
  // seconds east of UTC).
  var native = typeof global.zoneAt === "function" ? global.zoneAt : null;

  function ZoneError(message) { this.message = message; }

  function localZone() { return { id: "", label: null, kind: "local" }; }

  function fixedZone(seconds) {
    return { id: null, label: offsetText(seconds), kind: "fixed", fixed: seconds };
  }

  // {offset (seconds east of UTC), abbr, zone (its database name)} of a
  // zone at an instant.
  function infoAt(zone, ms) {
    if (zone.kind === "fixed") return { offset: zone.fixed, abbr: zone.label, zone: null };
    if (!native) {
      if (zone.kind === "local") return { offset: -new Date(ms).getTimezoneOffset() * 60, abbr: "", zone: "" };
      throw new ZoneError("Time zones are not available here");
    }
    // The system's zones know the instants a date can hold.
    if (!(Math.abs(ms) <= 8.64e15)) throw new ZoneError("That date is out of range");
    var info = native(zone.id, ms);
    if (!info) {
      throw new ZoneError(zone.id ? "The time zone " + zone.id + " is missing from this computer"
        : "This computer's time zone can't be read");
    }
    return info;
  }

  // Milliseconds of the wall clock (as if it were UTC) at an instant.
  function wallAt(zone, ms) { return ms + infoAt(zone, ms).offset * 1000; }

  // The instant a wall clock shows in a zone. A time skipped when clocks go
  // forward moves on by the gap; a time that happens twice is the first.
  function instantOf(zone, wall) {
    if (zone.kind === "fixed") return wall - zone.fixed * 1000;
    var before = infoAt(zone, wall - DAY).offset * 1000;
    var after = infoAt(zone, wall + DAY).offset * 1000;
    // No change of offset within a day either side: the usual case.
    if (before === after) return wall - before;
    var early = wall - before;
    var late = wall - after;
    var earlyOk = infoAt(zone, early).offset * 1000 === before;
    var lateOk = infoAt(zone, late).offset * 1000 === after;
    if (earlyOk && lateOk) return Math.min(early, late);
    if (earlyOk) return early;
    if (lateOk) return late;
    // In a gap: keep the offset from before the change.
    return early;
  }

  // ---- shown text
  var WEEKDAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"];
  var MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

  function two(n) { return (n < 10 ? "0" : "") + n; }

  // "Thu 17 Dec 2026"; the year is left out when `year` is false.
  function dayText(n, year) {
    var c = civilFromDays(n);
    return WEEKDAYS[weekday(n)].slice(0, 3) + " " + c.d + " " + MONTHS[c.m - 1] + (year === false ? "" : " " + c.y);
  }

  // "15:00", or "15:00:07" when asked for seconds.
  function clockText(ms, seconds) {
    var s = Math.floor((((ms % DAY) + DAY) % DAY) / 1000);
    var text = two(Math.floor(s / 3600)) + ":" + two(Math.floor(s / 60) % 60);
    return seconds ? text + ":" + two(s % 60) : text;
  }

  // "UTC+9", "UTC+5:30", "UTC-3"; "UTC" for none, or "UTC+0" with `plusZero`.
  function offsetText(seconds, plusZero) {
    if (seconds === 0) return plusZero ? "UTC+0" : "UTC";
    var a = Math.abs(seconds);
    var h = Math.floor(a / 3600);
    var m = Math.floor(a / 60) % 60;
    return "UTC" + (seconds < 0 ? "-" : "+") + h + (m ? ":" + two(m) : "");
  }

  function isWordAbbr(abbr) { return /^[A-Za-z]{2,6}$/.test(abbr || ""); }

  // The name a zone goes by at an instant, and the note that explains it:
  // "Tokyo", "(JST, UTC+9)".
  function zoneName(zone, info) {
    if (zone.kind === "fixed") return { name: zone.label, note: "" };
    var offset = offsetText(info.offset, true);
    var label = zone.label;
    if (zone.kind === "abbr" && isWordAbbr(info.abbr)) label = info.abbr.toUpperCase() === "UTC" ? "UTC" : info.abbr;
    if (!label) label = localLabel(info.zone);
    if (label === "UTC" && info.offset === 0) return { name: "UTC", note: "" };
    if (label === info.abbr || !isWordAbbr(info.abbr) || info.abbr === "UTC") return { name: label, note: "(" + offset + ")" };
    return { name: label, note: "(" + info.abbr + ", " + offset + ")" };
  }

  function localLabel(id) {
    if (!id || /^(Etc\/)?(UTC|UCT|Universal|Zulu|GMT)$/.test(id)) return "UTC";
    var parts = id.split("/");
    return parts[parts.length - 1].replace(/_/g, " ");
  }

  Calc.time = {
    DAY: DAY, HOUR: HOUR, MINUTE: MINUTE,
    clock: clock,
    civilFromDays: civilFromDays, weekday: weekday,
    WEEKDAYS: WEEKDAYS, MONTHS: MONTHS,
    ZoneError: ZoneError, localZone: localZone, fixedZone: fixedZone,
    infoAt: infoAt, wallAt: wallAt, instantOf: instantOf,
    dayText: dayText, clockText: clockText, offsetText: offsetText, zoneName: zoneName,
  };
})(Calc, globalThis);

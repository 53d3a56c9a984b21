// SPDX-License-Identifier: MIT
#pragma once

#include <JavaScriptCore/JavaScript.h>

// Native functions that every context running the calculation script gets
// before the script itself runs.
//
// zoneAt(zone, ms): the UTC offset of a time zone at an instant, from the
// operating system's time-zone database (kept current by the OS, unlike the
// rules built into Intl). `zone` is a database name such as "Asia/Tokyo", or
// null, undefined or "" for the computer's own zone; `ms` is milliseconds
// since 1970 UTC. Gives {zone, offset (seconds east of UTC), abbr, dst}, or
// null for a name the database does not know; throws a TypeError or a
// RangeError for arguments of the wrong kind.
//
// zoneNames(): the zones the database lists as places, one for each region
// of a country that keeps its own time, one a line ("Europe/Andorra\n
// Asia/Dubai..."); "" when the list can't be read. A line whose zone is not
// ASCII is left out, as no database name is.
//
// placeWord(word): whether a word of lowercase ASCII letters names a place
// (a city, a region, a zone's city, an abbreviation, "utc"...) as the
// script's place names would say; null for any other word, or when the
// system lists no zones, for the script to search itself. Throws a
// TypeError unless given a string.
//
// placeFind(key): the place a key names (lower case, "saint" for "st"),
// searched as the script's place names search it, in their tables and then
// in the zones the database lists and their older names: "kind\nzone\nlabel"
// (kind "city" or "abbr"), "" for no place, or null when the system lists
// no zones, for the script to search itself. The special names ("utc",
// "here") and keys with "," "|" or a line end are the script's to answer.
// Throws a TypeError unless given a string.
//
// localeRegion(): the country of the user's locale of messages, as two
// capital letters, or null when it names none. Read from the environment
// at each call as the C library picks that locale: LC_ALL, else
// LC_MESSAGES, else LANG, the first that is set and not empty;
// "de_DE.UTF-8@euro" gives "DE", and "C", "POSIX", "en" or a region of
// other than two letters ("es_419") null.
namespace ScriptNatives {

void install(JSGlobalContextRef context);

} // namespace ScriptNatives

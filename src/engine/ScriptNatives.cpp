// SPDX-License-Identifier: MIT
#include "engine/ScriptNatives.h"

#include "engine/PlaceNames.h"
#include "engine/ZoneFile.h"

#include <date/date.h>
#include <date/tz.h>
// ptz.h names hh_mm_ss unqualified under two using-directives, which C++20's
// <chrono> makes ambiguous; this declaration is found first.
namespace Posix {
using date::hh_mm_ss;
}
#include <date/ptz.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <unistd.h>

namespace ScriptNatives {

namespace {

using namespace std::chrono_literals;

// Where the system keeps its time-zone database.
constexpr std::string_view zoneFolder = "/usr/share/zoneinfo/";

// The widest instant a JavaScript Date holds.
constexpr double maxMilliseconds = 8.64e15;

// Longer than any database name.
constexpr size_t maxNameLength = 128;

// A zone as read from its file, with the rule its file gives for the time
// after the changes it lists. Files written in the "fat" form list changes
// only up to 2037, and would keep the 2037 offset forever after; the rule
// carries on with summer time.
struct Zone {
    std::string name;
    ZoneFile file;
    std::optional<Posix::time_zone> later;
};

// Zones by name, each read on first use.
class Zones {
public:
    // Nothing for a name that is no zone of the database.
    const Zone* find(std::string_view name)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_zones.find(name);
        if (it == m_zones.end())
            it = m_zones.emplace(std::string(name), read(name)).first;
        return it->second ? &*it->second : nullptr;
    }

private:
    static std::optional<Zone> read(std::string_view name)
    {
        auto file = ZoneFile::read(zoneFolder, name);
        if (!file)
            return std::nullopt;
        Zone zone{std::string(name), std::move(*file), std::nullopt};
        if (!zone.file.rule().empty()) {
            try {
                zone.later.emplace(zone.file.rule());
            } catch (const std::exception&) {
            }
        }
        return zone;
    }

    std::mutex m_mutex;
    std::map<std::string, std::optional<Zone>, std::less<>> m_zones;
};

Zones& zones()
{
    static Zones all;
    return all;
}

// The name of the zone the system is set to, found where date libraries
// look: the link /etc/localtime (or /etc/TZ) into the database, else the
// first line of /etc/timezone.
std::string systemZoneName()
{
    for (const char* link : {"/etc/localtime", "/etc/TZ"}) {
        char target[PATH_MAX + 1] = {};
        const ssize_t size = readlink(link, target, PATH_MAX);
        if (size > 0)
            return ZoneFile::nameInPath(std::string_view(target, static_cast<size_t>(size)));
    }
    std::ifstream file("/etc/timezone");
    std::string line;
    std::getline(file, line);
    return line;
}

// TZ when it names a zone of the database, else the zone the system is set
// to; UTC when neither can be read, as the C library does. Read on every
// call so that a test may set TZ for a while.
const Zone* localZone()
{
    const Zone* found = nullptr;
    if (const char* tz = std::getenv("TZ")) {
        std::string_view name(tz);
        if (name.starts_with(':'))
            name.remove_prefix(1);
        if (name.starts_with(zoneFolder))
            name.remove_prefix(zoneFolder.size());
        found = zones().find(name);
    } else {
        found = zones().find(systemZoneName());
    }
    return found ? found : zones().find("Etc/UTC");
}

struct ZoneOffset {
    std::string zone;     // the database name, e.g. "Asia/Tokyo"
    long long offset = 0; // seconds east of UTC
    std::string abbr;     // "JST", "CEST", or a number such as "+05"
    bool dst = false;
};

// Empty `zone` means the computer's own zone. Nothing for a zone the
// database does not know.
std::optional<ZoneOffset> zoneOffset(const std::string& zone, long long seconds)
{
    const Zone* found = zone.empty() ? localZone() : zones().find(zone);
    if (!found)
        return std::nullopt;
    const ZoneFile::Period period = found->file.at(seconds);
    if (period.last && found->later) {
        const date::sys_info info = found->later->get_info(date::sys_seconds{std::chrono::seconds{seconds}});
        // A rule without summer time leaves `save` unset.
        const bool summer = info.begin != date::sys_days{date::year::min() / date::January / 1} && info.save != 0min;
        return ZoneOffset{found->name, info.offset.count(), info.abbrev, summer};
    }
    return ZoneOffset{found->name, period.offset, period.abbr, period.dst};
}

// The text of a string value; nothing when it is longer than any zone name.
std::optional<std::string> zoneName(JSContextRef context, JSValueRef value, JSValueRef* exception)
{
    JSStringRef text = JSValueToStringCopy(context, value, exception);
    if (!text)
        return std::nullopt;
    std::optional<std::string> out;
    if (JSStringGetLength(text) <= maxNameLength) {
        std::string bytes(JSStringGetMaximumUTF8CStringSize(text), '\0');
        bytes.resize(JSStringGetUTF8CString(text, bytes.data(), bytes.size()) - 1);
        out = std::move(bytes);
    }
    JSStringRelease(text);
    return out;
}

JSValueRef string(JSContextRef context, const std::string& text)
{
    JSStringRef ref = JSStringCreateWithUTF8CString(text.c_str());
    JSValueRef value = JSValueMakeString(context, ref);
    JSStringRelease(ref);
    return value;
}

void setProperty(JSContextRef context, JSObjectRef object, const char* name, JSValueRef value)
{
    JSStringRef key = JSStringCreateWithUTF8CString(name);
    JSObjectSetProperty(context, object, key, value, kJSPropertyAttributeNone, nullptr);
    JSStringRelease(key);
}

// An error of the global constructor `kind` ("TypeError", "RangeError"),
// or a plain Error when that is not at hand.
JSValueRef makeError(JSContextRef context, const char* kind, const char* message)
{
    JSValueRef args[] = {string(context, message)};
    JSStringRef name = JSStringCreateWithUTF8CString(kind);
    JSValueRef constructor = JSObjectGetProperty(context, JSContextGetGlobalObject(context), name, nullptr);
    JSStringRelease(name);
    if (constructor && JSValueIsObject(context, constructor)) {
        JSObjectRef object = JSValueToObject(context, constructor, nullptr);
        if (object && JSObjectIsConstructor(context, object)) {
            JSValueRef ignored = nullptr;
            if (JSObjectRef error = JSObjectCallAsConstructor(context, object, 1, args, &ignored))
                return error;
        }
    }
    return JSObjectMakeError(context, 1, args, nullptr);
}

JSValueRef zoneAt(JSContextRef context, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                  JSValueRef* exception)
{
    std::string name;
    bool tooLong = false;
    if (count > 0 && JSValueIsString(context, args[0])) {
        const auto text = zoneName(context, args[0], exception);
        if (*exception)
            return nullptr;
        tooLong = !text;
        name = text.value_or(std::string());
    } else if (count > 0 && !JSValueIsUndefined(context, args[0]) && !JSValueIsNull(context, args[0])) {
        *exception = makeError(context, "TypeError", "zoneAt: the zone must be a name");
        return nullptr;
    }
    if (count < 2 || !JSValueIsNumber(context, args[1])) {
        *exception = makeError(context, "TypeError", "zoneAt: the instant must be a number of milliseconds");
        return nullptr;
    }
    const double ms = JSValueToNumber(context, args[1], exception);
    if (*exception)
        return nullptr;
    if (!std::isfinite(ms) || std::fabs(ms) > maxMilliseconds) {
        *exception = makeError(context, "RangeError", "zoneAt: the instant is out of range");
        return nullptr;
    }
    if (tooLong)
        return JSValueMakeNull(context);
    try {
        const auto found = zoneOffset(name, static_cast<long long>(std::floor(ms / 1000)));
        if (!found)
            return JSValueMakeNull(context);
        JSObjectRef result = JSObjectMake(context, nullptr, nullptr);
        setProperty(context, result, "zone", string(context, found->zone));
        setProperty(context, result, "offset", JSValueMakeNumber(context, static_cast<double>(found->offset)));
        setProperty(context, result, "abbr", string(context, found->abbr));
        setProperty(context, result, "dst", JSValueMakeBoolean(context, found->dst));
        return result;
    } catch (const std::exception& e) {
        // Nothing of the library's may unwind through the script engine.
        *exception = makeError(context, "Error", (std::string("zoneAt: ") + e.what()).c_str());
        return nullptr;
    } catch (...) {
        *exception = makeError(context, "Error", "zoneAt: the time-zone database failed");
        return nullptr;
    }
}

// Calls `each` with every zone that the database lists as a place, in the
// order listed, leaving out a name that is not ASCII (no database name is).
template <typename Each>
void forEachListedZone(Each each)
{
    std::string text;
    if (FILE* file = std::fopen((std::string(zoneFolder) + "zone.tab").c_str(), "rb")) {
        char block[16384];
        for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
            text.append(block, got);
        std::fclose(file);
    }
    // Lines are "country<TAB>coordinates<TAB>zone[<TAB>comment]".
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        const size_t first = line.find('\t');
        const size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string_view zone = line.substr(second + 1, line.find('\t', second + 1) - second - 1);
        if (zone.empty() || zone.size() > maxNameLength ||
            std::any_of(zone.begin(), zone.end(), [](char c) { return c == '\0' || static_cast<unsigned char>(c) >= 0x80; }))
            continue;
        each(zone);
    }
}

// The database's list of places, one zone per region of a country, one a
// line: "Europe/Andorra\nAsia/Dubai...". Read from the list itself rather
// than from Intl, whose enumeration costs milliseconds of canonical lookups.
JSValueRef zoneNames(JSContextRef context, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*)
{
    // Zone names are ASCII, so they are widened into the script's string as
    // they are: decoding them as UTF-8 cost more than reading and cutting
    // the whole file.
    std::u16string names;
    names.reserve(8192);
    forEachListedZone([&](std::string_view zone) {
        if (!names.empty())
            names += u'\n';
        // append(first, last) from chars would build a string for each name.
        const size_t at = names.size();
        names.resize(at + zone.size());
        std::copy(zone.begin(), zone.end(), names.begin() + static_cast<std::ptrdiff_t>(at));
    });
    JSStringRef ref = JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(names.data()), names.size());
    JSValueRef value = JSValueMakeString(context, ref);
    JSStringRelease(ref);
    return value;
}

// The texts places are searched in, as the script's place names make
// them: the tables as written and in lower case with "|" and line ends as
// ",", so that ",name," finds a place; and "\nArea/City\n...", the zones the
// database lists then the older names, as listed and as keys (lower case,
// "_" and "-" as spaces). All ASCII. Empty when the database lists no zones.
struct PlaceTexts {
    std::string rows, rowsLower, zones, zonesLower;
    std::unordered_map<std::string, std::string> renamed;
};

std::string lowered(const std::string& text, std::string_view marks, char mark)
{
    std::array<char, 128> to{};
    for (int c = 0; c < 128; ++c)
        to[size_t(c)] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    for (char c : marks)
        to[size_t(c)] = mark;
    std::string out = text;
    for (char& c : out)
        c = static_cast<unsigned char>(c) < 128 ? to[size_t(c)] : c;
    return out;
}

const PlaceTexts& placeTexts()
{
    static const PlaceTexts texts = [] {
        PlaceTexts t;
        std::string listed;
        forEachListedZone([&](std::string_view zone) {
            if (!listed.empty())
                listed += '\n';
            listed += zone;
        });
        if (listed.empty())
            return t;
        t.rows = PlaceNames::rows;
        t.rowsLower = lowered(t.rows, "|\n", ',');
        t.zones = "\n" + listed + "\n" + PlaceNames::older + "\n";
        t.zonesLower = lowered(t.zones, "_-", ' ');
        for (const auto& pair : PlaceNames::renamed)
            t.renamed.emplace(pair[0], pair[1]);
        return t;
    }();
    return texts;
}

// Where `needle` first stands in `text`, or npos. The needles start with a
// separator that stands every few characters in the texts, which a search
// by first character stops at each time.
size_t indexOf(const std::string& text, const std::string& needle)
{
    const void* at = ::memmem(text.data(), text.size(), needle.data(), needle.size());
    return at ? size_t(static_cast<const char*>(at) - text.data()) : std::string::npos;
}

// The zone on the first line of the list that holds `needle`, which starts
// with the "/" or the line end before the key; empty for none.
std::string zoneLine(const PlaceTexts& t, const std::string& needle)
{
    const size_t at = indexOf(t.zonesLower, needle);
    if (at == std::string::npos)
        return {};
    const size_t start = t.zones.rfind('\n', at) + 1;
    return t.zones.substr(start, t.zones.find('\n', at + 1) - start);
}

// The first zone whose city, or older name's city, has the key `k`. A city
// written "St ..." has the key "saint ...".
std::string zoneCity(const PlaceTexts& t, const std::string& k)
{
    if (k.starts_with("st ") || std::any_of(std::begin(PlaceNames::notAlone), std::end(PlaceNames::notAlone),
                                            [&](const char* word) { return k == word; }))
        return {};
    std::string needle = "/" + k + "\n";
    if (k.starts_with("saint ")) {
        const std::string shortened = "/st " + k.substr(6) + "\n";
        const size_t at = indexOf(t.zonesLower, shortened);
        const size_t full = indexOf(t.zonesLower, needle);
        if (at != std::string::npos && (full == std::string::npos || at < full))
            needle = shortened;
    }
    return zoneLine(t, needle);
}

// "kind\nzone\nlabel" of a key, or "" for no place.
std::string foundPlace(const PlaceTexts& t, const std::string& k)
{
    const bool slash = k.find('/') != std::string::npos;
    const size_t at = slash ? std::string::npos : indexOf(t.rowsLower, "," + k + ",");
    if (at != std::string::npos) {
        const size_t start = t.rows.rfind('\n', at) + 1;
        return std::string(at >= PlaceNames::abbrFrom ? "abbr" : "city") + "\n" +
               t.rows.substr(start, t.rows.find('|', start) - start) + "\n" + t.rows.substr(at + 1, k.size());
    }
    const std::string listed = slash ? zoneLine(t, "\n" + k + "\n") : zoneCity(t, k);
    if (listed.empty())
        return {};
    const auto renamed = t.renamed.find(listed);
    const std::string& zone = renamed == t.renamed.end() ? listed : renamed->second;
    std::string label = zone.substr(zone.rfind('/') + 1);
    std::replace(label.begin(), label.end(), '_', ' ');
    return "city\n" + zone + "\n" + label;
}

JSValueRef placeFind(JSContextRef context, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                     JSValueRef* exception)
{
    if (count < 1 || !JSValueIsString(context, args[0])) {
        *exception = makeError(context, "TypeError", "placeFind: the key must be a string");
        return nullptr;
    }
    const PlaceTexts& t = placeTexts();
    if (t.rows.empty())
        return JSValueMakeNull(context);
    JSStringRef ref = JSValueToStringCopy(context, args[0], nullptr);
    const JSChar* chars = JSStringGetCharactersPtr(ref);
    const size_t length = JSStringGetLength(ref);
    // The texts are ASCII: a key that is not, or holds what separates their
    // names, names nothing in them.
    std::string k;
    if (length > 0 && length <= maxNameLength &&
        std::all_of(chars, chars + length, [](JSChar c) { return c >= 0x20 && c < 0x80 && c != ',' && c != '|'; }))
        k.assign(chars, chars + length);
    JSStringRelease(ref);
    const std::string found = k.empty() ? std::string() : foundPlace(t, k);
    std::u16string wide(found.begin(), found.end());
    JSStringRef out = JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(wide.data()), wide.size());
    JSValueRef value = JSValueMakeString(context, out);
    JSStringRelease(out);
    return value;
}

JSValueRef placeWord(JSContextRef context, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                     JSValueRef* exception)
{
    if (count < 1 || !JSValueIsString(context, args[0])) {
        *exception = makeError(context, "TypeError", "placeWord: the word must be a string");
        return nullptr;
    }
    JSStringRef ref = JSValueToStringCopy(context, args[0], nullptr);
    const JSChar* chars = JSStringGetCharactersPtr(ref);
    const size_t length = JSStringGetLength(ref);
    std::string word;
    if (length <= maxNameLength && std::all_of(chars, chars + length, [](JSChar c) { return c >= u'a' && c <= u'z'; }))
        word.assign(chars, chars + length);
    JSStringRelease(ref);
    const PlaceTexts& t = placeTexts();
    if (word.empty() || t.rows.empty())
        return JSValueMakeNull(context);
    const bool special = std::any_of(std::begin(PlaceNames::special), std::end(PlaceNames::special),
                                     [&](const char* name) { return word == name; });
    return JSValueMakeBoolean(context, special || !foundPlace(t, word).empty());
}

// The country that the locale of messages names, or "".
std::string regionOfLocale(const char* all, const char* messages, const char* lang)
{
    const char* chosen = nullptr;
    for (const char* value : {all, messages, lang}) {
        if (value && *value) {
            chosen = value;
            break;
        }
    }
    if (!chosen)
        return {};
    std::string_view name(chosen);
    name = name.substr(0, name.find_first_of(".@"));
    const size_t bar = name.find('_');
    if (bar == std::string_view::npos)
        return {};
    const std::string_view region = name.substr(bar + 1);
    if (region.size() != 2 || !std::all_of(region.begin(), region.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        }))
        return {};
    std::string out(region);
    for (char& c : out)
        c = char(c >= 'a' ? c - 'a' + 'A' : c);
    return out;
}

JSValueRef localeRegion(JSContextRef context, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*)
{
    const std::string region =
        regionOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    if (region.empty())
        return JSValueMakeNull(context);
    JSStringRef text = JSStringCreateWithUTF8CString(region.c_str());
    JSValueRef value = JSValueMakeString(context, text);
    JSStringRelease(text);
    return value;
}

void define(JSGlobalContextRef context, const char* name, JSObjectCallAsFunctionCallback callback)
{
    JSStringRef key = JSStringCreateWithUTF8CString(name);
    JSObjectRef function = JSObjectMakeFunctionWithCallback(context, key, callback);
    JSObjectSetProperty(context, JSContextGetGlobalObject(context), key, function,
                        kJSPropertyAttributeDontEnum | kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete,
                        nullptr);
    JSStringRelease(key);
}

} // namespace

void install(JSGlobalContextRef context)
{
    define(context, "zoneAt", zoneAt);
    define(context, "zoneNames", zoneNames);
    define(context, "placeWord", placeWord);
    define(context, "placeFind", placeFind);
    define(context, "localeRegion", localeRegion);
}

} // namespace ScriptNatives

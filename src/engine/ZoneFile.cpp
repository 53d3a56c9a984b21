// SPDX-License-Identifier: MIT
#include "engine/ZoneFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace {

// Turns the bytes of a TZif file into a list of changes in time order, each naming a type (offset,
// abbreviation, summer time), plus the closing rule. read() checks the name, loads the file and
// hands out a zone only when parse() accepts all of it. parse() checks the counts and indices
// once, so at() looks up without checks of its own. It also puts an entry at the earliest possible
// time in front, which at() relies on when it steps back from the next change.
constexpr size_t headerSize = 44;

// Longer than any database name.
constexpr size_t maxNameLength = 128;

// The numbers of entries of one block of data, as its header gives them.
struct Counts {
    size_t utFlags = 0;
    size_t standardFlags = 0;
    size_t leaps = 0;
    size_t changes = 0;
    size_t types = 0;
    size_t chars = 0;

    // Bytes of the block after its header, with times of `width` bytes.
    size_t size(size_t width) const
    {
        // A change takes its time and one byte of type index, a type 6 bytes: offset (4), summer
        // time flag (1), abbreviation position (1). With 8-byte times, 2 changes, 2 types and 8
        // characters make 18 + 12 + 8 = 38 bytes.
        return changes * (width + 1) + types * 6 + chars + leaps * (width + 4) + standardFlags + utFlags;
    }
};

// Checks no bounds: the caller must know that `width` bytes, at most 8, follow `at`.
std::uint64_t bigEndian(std::string_view bytes, size_t at, size_t width)
{
    std::uint64_t value = 0;
    // The cast keeps a byte of 0x80 or more from being sign-extended, which would set all the
    // higher bits.
    for (size_t i = 0; i < width; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

long long signedValue(std::string_view bytes, size_t at, size_t width)
{
    const std::uint64_t value = bigEndian(bytes, at, width);
    // Four bytes must be narrowed first to get their sign: FF FF C7 C0 is -14400, but would be
    // 4294952896 if taken as 64 bits.
    if (width == 4)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return static_cast<std::int64_t>(value);
}

std::optional<Counts> header(std::string_view bytes, size_t at)
{
    // Testing `at` first keeps the subtraction from wrapping. The six counts end at byte 20 + 6 *
    // 4 = 44, so a full header covers every read below.
    if (at > bytes.size() || bytes.size() - at < headerSize || bytes.substr(at, 4) != "TZif")
        return std::nullopt;
    Counts counts;
    // In the order the header stores them, which differs from the order of the data they count.
    size_t* fields[] = {&counts.utFlags, &counts.standardFlags, &counts.leaps,
                        &counts.changes, &counts.types, &counts.chars};
    for (size_t i = 0; i < 6; ++i)
        *fields[i] = bigEndian(bytes, at + 20 + 4 * i, 4);
    return counts;
}

std::string contents(const std::string& path)
{
    std::string bytes;
    // A file that can't be opened gives empty bytes, which header() refuses as too short.
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char block[16384];
        for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
            bytes.append(block, got);
        std::fclose(file);
    }
    return bytes;
}

} // namespace

bool ZoneFile::isZoneName(std::string_view name)
{
    // A NUL would end the path early in fopen(), so the file opened would not be the name checked
    // here.
    if (name.empty() || name.size() > maxNameLength || name.find('\0') != std::string_view::npos)
        return false;
    // The same zones again, counting leap seconds or in the old form; and
    // the placeholder zone, which no place keeps.
    if (name.starts_with("posix") || name.starts_with("right/") || name == "right" || name == "Factory")
        return false;
    // Running up to and including size() gives "Asia/" an empty last part, which is refused like a
    // leading or doubled slash. A part starting with "." is refused too, so ".." can't climb out
    // of the folder.
    for (size_t start = 0; start <= name.size();) {
        const size_t end = std::min(name.find('/', start), name.size());
        if (end == start || name[start] == '.')
            return false;
        start = end + 1;
    }
    return true;
}

std::string ZoneFile::nameInPath(std::string_view path)
{
    constexpr std::string_view folder = "zoneinfo/";
    // The last "zoneinfo/" counts. A path without one stays whole, so the result still has to pass
    // isZoneName().
    if (const size_t at = path.rfind(folder); at != std::string_view::npos)
        path.remove_prefix(at + folder.size());
    for (std::string_view copy : {"posix/", "right/"}) {
        if (path.starts_with(copy))
            path.remove_prefix(copy.size());
    }
    return std::string(path);
}

std::optional<ZoneFile> ZoneFile::read(std::string_view folder, std::string_view name)
{
    if (!isZoneName(name))
        return std::nullopt;
    ZoneFile zone;
    if (!zone.parse(contents(std::string(folder) + std::string(name))))
        return std::nullopt;
    return zone;
}

// Appends to the members and may leave them half filled on failure, so it needs a fresh object
// that is dropped when this returns false.
bool ZoneFile::parse(std::string_view bytes)
{
    const auto first = header(bytes, 0);
    if (!first)
        return false;
    // Byte 4 is the format version; NUL stands for version 1, which has the 32-bit block alone.
    const bool wide = bytes[4] != '\0';
    Counts counts = *first;
    size_t at = headerSize;
    // Version 2 and later repeat the data with 64-bit times after the first
    // block, then give the rule for later times.
    if (wide) {
        at += counts.size(4);
        const auto second = header(bytes, at);
        if (!second)
            return false;
        counts = *second;
        at += headerSize;
    }
    const size_t width = wide ? 8 : 4;
    // Leap seconds are only in the "right" copies, which are refused.
    if (counts.types == 0 || counts.leaps != 0 || bytes.size() - at < counts.size(width))
        return false;

    // The block holds the times, one index byte per change, the types, then the characters. From
    // 100, with 3 changes of 8 bytes and 2 types, these start at 124, 127 and 139.
    const size_t indices = at + counts.changes * width;
    const size_t types = indices + counts.changes;
    const size_t chars = types + counts.types * 6;
    for (size_t i = 0; i < counts.types; ++i) {
        const size_t entry = types + i * 6;
        const size_t abbr = static_cast<unsigned char>(bytes[entry + 5]);
        if (abbr >= counts.chars)
            return false;
        // Abbreviations lie end to end, each closed by a NUL: position 4 in "LMT", NUL, "JST", NUL
        // gives "JST".
        const std::string_view text = bytes.substr(chars + abbr, counts.chars - abbr);
        m_types.push_back({signedValue(bytes, entry, 4), std::string(text.substr(0, text.find('\0'))),
                           bytes[entry + 4] != 0});
    }
    for (size_t i = 0; i < counts.changes; ++i) {
        // Checked here because at() uses the stored index on m_types directly.
        const size_t type = static_cast<unsigned char>(bytes[indices + i]);
        if (type >= counts.types)
            return false;
        m_changes.emplace_back(signedValue(bytes, at + i * width, width), type);
    }
    // The binary search in at() needs this order.
    if (!std::is_sorted(m_changes.begin(), m_changes.end(),
                        [](const auto& a, const auto& b) { return a.first < b.first; }))
        return false;

    // Before the first change: the first type without summer time.
    if (m_changes.empty() || m_changes.front().first != LLONG_MIN) {
        // When every type is summer time, type 0 serves; it exists, since a count of zero was
        // refused above.
        const auto standard = std::find_if(m_types.begin(), m_types.end(), [](const Type& t) { return !t.dst; });
        m_changes.emplace(m_changes.begin(), LLONG_MIN,
                          standard == m_types.end() ? 0 : static_cast<size_t>(standard - m_types.begin()));
    }
    // A change to what already holds is none.
    const auto same = [this](size_t a, size_t b) {
        const Type& x = m_types[a];
        const Type& y = m_types[b];
        return x.offset == y.offset && x.abbr == y.abbr && x.dst == y.dst;
    };
    // Backwards, so that erasing moves only entries already compared, and a run of equal types
    // keeps its earliest change. Entry 0 always stays.
    for (size_t i = m_changes.size() - 1; i > 0; --i) {
        if (same(m_changes[i].second, m_changes[i - 1].second))
            m_changes.erase(m_changes.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // The rule ends the file: "\n<rule>\n".
    if (wide && bytes.size() >= 6 && bytes.back() == '\n') {
        // The search starts before the final line feed. For "\nJST-9\n" it finds the one in front
        // and keeps the 5 characters between; two line feeds in a row leave the rule empty.
        const size_t start = bytes.rfind('\n', bytes.size() - 2);
        if (start != std::string_view::npos && start + 1 < bytes.size() - 1)
            m_rule = std::string(bytes.substr(start + 1, bytes.size() - start - 2));
    }
    return true;
}

ZoneFile::Period ZoneFile::at(long long seconds) const
{
    // Finds the first change after `seconds`; the one before it holds. With changes at LLONG_MIN,
    // 100 and 200, second 100 already belongs to the change at 100, and 250 finds no next one, so
    // `last` is set. No time is below LLONG_MIN, so there is an entry to step back to.
    const auto next = std::upper_bound(m_changes.begin(), m_changes.end(), seconds,
                                       [](long long t, const auto& change) { return t < change.first; });
    const Type& type = m_types[std::prev(next)->second];
    return {type.offset, type.abbr, type.dst, next == m_changes.end()};
}

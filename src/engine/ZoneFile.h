// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One zone of the system's time-zone database, read from its own file (the
// TZif format). Opening a zone this way reads that file alone; a library
// that first lists the whole database spends milliseconds on hundreds of
// directory reads.
class ZoneFile {
public:
    // What holds at an instant.
    struct Period {
        long long offset = 0; // seconds east of UTC
        std::string abbr;     // "JST", "CEST", or a number such as "+05"
        bool dst = false;
        bool last = false;    // no later change listed: rule() tells what follows
    };

    // The zone `name` ("Asia/Tokyo") of the database in `folder` (ending in
    // "/"); nothing for a name that is no zone there or a file that can't be
    // read. Names outside the folder, and its "posix" and "right" copies,
    // are refused.
    static std::optional<ZoneFile> read(std::string_view folder, std::string_view name);

    // Whether `name` can name a zone: a relative path without "." parts.
    static bool isZoneName(std::string_view name);

    // The zone a path into a database names: "Europe/Paris" for
    // "/usr/share/zoneinfo/Europe/Paris", for macOS's
    // "/var/db/timezone/zoneinfo/Europe/Paris" and for the "posix" copy.
    static std::string nameInPath(std::string_view path);

    Period at(long long seconds) const;

    // The rule, in the form of TZ ("CET-1CEST,M3.5.0,M10.5.0/3"), that the
    // file gives for the time after its last change; empty when none.
    const std::string& rule() const { return m_rule; }

private:
    struct Type {
        long long offset = 0;
        std::string abbr;
        bool dst = false;
    };

    bool parse(std::string_view bytes);

    std::vector<std::pair<long long, size_t>> m_changes; // from when, which type
    std::vector<Type> m_types;
    std::string m_rule;
};

// SPDX-License-Identifier: MIT
// Zones read from their own files, checked against the date library, which
// reads the same files after listing the whole database.
#include "engine/ZoneFile.h"

#include <date/tz.h>

#include <gtest/gtest.h>

#include <chrono>

namespace {

constexpr const char* folder = "/usr/share/zoneinfo/";

} // namespace

// Every zone of the database, at the start and the last second of each
// period the library lists from 1800 on, and past its last change.
TEST(ZoneFile, AgreesWithTheDateLibraryOnEveryZone)
{
    using namespace std::chrono;
    const auto& database = date::get_tzdb();
    ASSERT_GT(database.zones.size(), 300u);
    const date::sys_seconds from = date::sys_days{date::year{1800} / 1 / 1};
    const date::sys_seconds last = date::sys_days{date::year{9999} / 1 / 1};
    int checked = 0;
    for (const auto& expected : database.zones) {
        if (!ZoneFile::isZoneName(expected.name()))
            continue;
        SCOPED_TRACE(expected.name());
        const auto zone = ZoneFile::read(folder, expected.name());
        ASSERT_TRUE(zone);
        for (date::sys_seconds t = from;;) {
            const date::sys_info info = expected.get_info(t);
            const bool open = info.end >= last;
            for (const date::sys_seconds at : {t, open ? t + days{20000} : info.end - seconds{1}}) {
                const ZoneFile::Period period = zone->at(at.time_since_epoch().count());
                ASSERT_EQ(period.offset, info.offset.count()) << at.time_since_epoch().count();
                ASSERT_EQ(period.abbr, info.abbrev) << at.time_since_epoch().count();
                ASSERT_EQ(period.dst, info.save != minutes{0}) << at.time_since_epoch().count();
                ASSERT_EQ(period.last, open) << at.time_since_epoch().count();
                ++checked;
            }
            if (open)
                break;
            t = info.end;
        }
    }
    EXPECT_GT(checked, 10000);
}

TEST(ZoneFile, RefusesWhatIsNoZone)
{
    const char* names[] = {"", "/etc/passwd", "../../etc/passwd", "Asia/../Asia/Tokyo", "./Asia/Tokyo",
                           "Asia//Tokyo", "Asia/Tokyo/", "posix/Asia/Tokyo", "posixrules", "right/UTC",
                           "Factory", "Mars/Olympus", "zone.tab", "Asia", ".hidden"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ZoneFile::read(folder, name));
    }
    const auto tokyo = ZoneFile::read(folder, "Asia/Tokyo");
    ASSERT_TRUE(tokyo);
    EXPECT_EQ(tokyo->at(0).abbr, "JST");
    EXPECT_EQ(tokyo->rule(), "JST-9");
}

// The links that say which zone a computer is set to.
TEST(ZoneFile, NamesTheZoneAPathLeadsTo)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/share/zoneinfo/Europe/Paris", "Europe/Paris"},
        {"../usr/share/zoneinfo/America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires"},
        {"/var/db/timezone/zoneinfo/Asia/Tokyo", "Asia/Tokyo"},
        {"/usr/share/zoneinfo/posix/Europe/Berlin", "Europe/Berlin"},
        {"/usr/share/zoneinfo/UTC", "UTC"},
        {"Europe/Paris", "Europe/Paris"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(ZoneFile::nameInPath(path), name) << path;
}

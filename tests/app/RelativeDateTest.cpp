// SPDX-License-Identifier: MIT
#include "app/RelativeDate.h"

#include <gtest/gtest.h>

// Two tests feed relativeDate() an instant and a fixed now, so the words don't depend on the
// clock. Differences are cut down to whole units, not rounded: 3599 seconds back is still "59 min.
// ago" and 36 hours back is "yesterday". A null date gives an empty text.
TEST(RelativeDate, LargestUnitThatDiffers)
{
    // The tests run in UTC.
    const QDateTime now(QDate(2024, 3, 15), QTime(12, 0), Qt::UTC);
    struct DateCase {
        QDateTime when;
        const char* words;
    };
    const DateCase cases[] = {
        {now, "now"},
        {now.addMSecs(-400), "now"},
        {now.addSecs(-1), "1 sec. ago"},
        {now.addSecs(-45), "45 sec. ago"},
        {now.addSecs(-60), "1 min. ago"},
        {now.addSecs(-3599), "59 min. ago"},
        {now.addSecs(-3600), "1 hr. ago"},
        {now.addSecs(-23 * 3600 - 59), "23 hr. ago"},
        {now.addDays(-1), "yesterday"},
        {now.addSecs(-36 * 3600), "yesterday"},
        {now.addDays(-2), "2 days ago"},
        {now.addDays(-7).addSecs(1), "6 days ago"},
        {now.addDays(-7), "last wk."},
        {now.addDays(-13), "last wk."},
        {now.addDays(-14), "2 wk. ago"},
        {now.addDays(-28), "4 wk. ago"},
        {now.addMonths(-1), "last mo."},
        {now.addMonths(-11), "11 mo. ago"},
        {now.addYears(-1), "last yr."},
        {now.addYears(-3).addDays(-40), "3 yr. ago"},
        {now.addSecs(30), "in 30 sec."},
        {now.addSecs(5 * 60), "in 5 min."},
        {now.addDays(1), "tomorrow"},
        {now.addDays(3), "in 3 days"},
        {now.addDays(7), "next wk."},
        {now.addMonths(2), "in 2 mo."},
        {now.addYears(1), "next yr."},
        {QDateTime(), ""},
    };
    for (const DateCase& c : cases) {
        // The trace keeps the milliseconds, since two of the rows are only 400 ms apart.
        SCOPED_TRACE(c.when.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(relativeDate(c.when, now).toStdString(), c.words);
    }
}

TEST(RelativeDate, MonthsCountByTheCalendar)
{
    // From the last of March, the last of February is one month back.
    const QDateTime now(QDate(2024, 3, 31), QTime(9, 0), Qt::UTC);
    // One month back from 31 March is clamped to 29 February, the last day of that month in 2024,
    // at the same time of day.
    EXPECT_EQ(relativeDate(QDateTime(QDate(2024, 2, 29), QTime(9, 0), Qt::UTC), now), QStringLiteral("last mo."));
    // One minute later the calendar month isn't full, so the weeks speak: 30 whole days hold 4 of
    // them.
    EXPECT_EQ(relativeDate(QDateTime(QDate(2024, 2, 29), QTime(9, 1), Qt::UTC), now), QStringLiteral("4 wk. ago"));
    // A time zone's own midnight and clock: the same instants read alike.
    EXPECT_EQ(relativeDate(now.addDays(-2).toOffsetFromUtc(5 * 3600), now), QStringLiteral("2 days ago"));
}

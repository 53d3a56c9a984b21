// SPDX-License-Identifier: MIT
// Dates, times of day, time zones and unix time through the calculation
// script, with the clock pinned and the computer's zone set by TZ.
#include "engine/Resources.h"
#include "engine/ScriptContext.h"
#include "engine/Syntax.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Thu 17 Dec 2026 04:19:32 UTC.
constexpr qint64 pinnedNow = 1797481172000;

// Sets TZ for one test and restores it afterwards.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) : m_had(std::getenv("TZ") != nullptr), m_old(qgetenv("TZ"))
    {
        setenv("TZ", zone, 1);
    }
    ~ScopedZone()
    {
        if (m_had)
            setenv("TZ", m_old.constData(), 1);
        else
            unsetenv("TZ");
    }

private:
    bool m_had;
    QByteArray m_old;
};

// The staged calculation script with its clock pinned at `now`, and
// `extra` run after it.
std::unique_ptr<ScriptContext> pinnedScript(qint64 now, const QByteArray& extra = {})
{
    QFile staged(QDir(Resources::folder()).filePath(QStringLiteral("calc.js")));
    if (!staged.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray pin = "\n;(function (ms) {\n"
                           "  if (typeof Tallyvane._now === 'function') Tallyvane._now(ms);\n"
                           "  else Calc.time.clock.pin(ms);\n"
                           "})(" + QByteArray::number(now) + ");\n";
    return TestSupport::loadScriptText(staged.readAll() + pin + extra);
}

// What a probe run after the pinned script reports as JSON when asked;
// empty when the script can't load or the probe gives no report.
QJsonObject probeReport(const QByteArray& probe)
{
    auto script = pinnedScript(pinnedNow, probe);
    if (!script)
        return {};
    const auto reply = script->evaluate(QStringLiteral("report"));
    if (!reply || !reply->head)
        return {};
    return QJsonDocument::fromJson(reply->head->toUtf8()).object();
}

// A list from a probe's report, as compact JSON.
std::string reportList(const QJsonObject& report, const char* key)
{
    return QJsonDocument(report.value(QLatin1String(key)).toArray()).toJson(QJsonDocument::Compact).toStdString();
}

struct Case {
    const char* question;
    const char* head;
    const char* detailPart = nullptr;   // a text the detail must hold
};

void expectAnswers(ScriptContext& script, const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        const auto reply = script.evaluate(QString::fromUtf8(c.question));
        ASSERT_TRUE(reply);
        EXPECT_FALSE(reply->err) << reply->err->toStdString();
        EXPECT_EQ(reply->head.value_or(QString()), QString::fromUtf8(c.head));
        if (c.detailPart) {
            EXPECT_TRUE(reply->detail && reply->detail->contains(QString::fromUtf8(c.detailPart)))
                << reply->detail.value_or(QString()).toStdString();
        }
    }
}

class TimeScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        script = pinnedScript(pinnedNow);
        ASSERT_TRUE(script);
    }
    std::unique_ptr<ScriptContext> script;
};

} // namespace

// The three zones whose rules changed after the script engine's own data:
// the offsets must come from the system's database.
TEST_F(TimeScript, ZonesFollowTheSystemDatabase)
{
    expectAnswers(*script, {
        {"noon mexico city on 1 jul 2024 in utc", "18:00", "(CST, UTC-6)"},
        {"noon almaty on 1 jul 2024 in utc", "07:00", "(UTC+5)"},
        {"noon cairo on 1 jul 2024 in utc", "09:00", "(EEST, UTC+3)"},
    });
}

TEST_F(TimeScript, ConvertsTimesBetweenZones)
{
    expectAnswers(*script, {
        {"3pm tokyo in london", "06:00", "Thu 17 Dec 15:00 Tokyo (JST, UTC+9) = Thu 17 Dec 06:00 London (GMT, UTC+0)"},
        // The day of a time without a date is today where that time is.
        {"9:30 am PST in CET", "18:30", "Wed 16 Dec 09:30 PST (UTC-8) = Wed 16 Dec 18:30 CET (UTC+1)"},
        {"noon in sydney", "23:00", "Thu 17 Dec 12:00 UTC = Thu 17 Dec 23:00 Sydney (AEDT, UTC+11)"},
        {"time in tokyo", "13:19"},
        {"what time is it in paris", "05:19"},
        // Asking words go as in any other question.
        {"what is 3pm tokyo in london", "06:00"},
        {"convert 3pm tokyo to london", "06:00"},
        {"tokyo time", "13:19"},
        {"now in new york", "23:19 (-1 day)", "Wed 16 Dec 23:19 New York (EST, UTC-5)"},
        {"15:00 UTC+2 in utc", "13:00"},
        // Times as computers write them, with "Z" or an offset.
        {"2026-12-25T10:00:00+02:00 in utc", "08:00", "Fri 25 Dec 10:00 UTC+2"},
        {"2026-12-25T10:00-0500 in london", "15:00"},
        {"3pm in tokyo", "00:00 (+1 day)", "Fri 18 Dec 00:00 Tokyo"},
        {"3pm tokyo", "06:00"},
        {"3pm + 2 hours in tokyo", "02:00 (+1 day)"},
        {"9 a.m. in tokyo", "18:00"},
        {"3 p. m. london in tokyo", "00:00 (+1 day)"},
        // Daylight saving follows the date.
        {"3pm tokyo on 1 jul in london", "07:00", "(BST, UTC+1)"},
        {"9:30 am PST on 1 jul in utc", "16:30", "PDT"},
        {"tomorrow 9am new york in london", "14:00", "Fri 18 Dec"},
        // The date may follow the target.
        {"3pm tokyo in london on 1 july 2025", "07:00", "Tue 1 Jul 2025 15:00 Tokyo (JST, UTC+9) = Tue 1 Jul 2025 07:00 London (BST, UTC+1)"},
        {"3pm tokyo in london 1 jul", "07:00", "(BST, UTC+1)"},
        {"9:30 am PST in utc on 1 jul", "16:30", "PDT"},
        {"9am new york in london tomorrow", "14:00", "Fri 18 Dec"},
        {"noon in sydney on 1 jul", "22:00", "(AEST, UTC+10)"},
        // Past the last change the database lists (2037), its rule carries on.
        {"noon london on 1 jul 2040 in utc", "11:00"},
        // A time that clocks skip moves on by the gap; one that happens
        // twice is the first.
        {"2:30am new york on 8 mar 2026 in utc", "07:30"},
        {"1:30am new york on 1 nov 2026 in utc", "05:30"},
    });
}

TEST_F(TimeScript, ReadsPlaceNames)
{
    expectAnswers(*script, {
        {"noon IST in utc", "06:30"},          // India
        {"noon CST in utc", "18:00"},          // US Central
        {"noon japan in utc", "03:00"},        // a country with one zone
        {"noon texas in utc", "18:00"},        // a state
        {"noon mumbai in utc", "06:30"},       // a city that is no zone's name
        {"noon america/new_york in utc", "17:00"},
        {"noon são paulo in utc", "15:00"},
        {"noon st. john's in utc", "15:30"},
        {"noon ho chi minh city in utc", "05:00"},
        {"noon kiev in utc", "10:00"},          // an older name
        {"noon eastern time in utc", "17:00"},
        // "the" before a country is optional.
        {"time in the philippines", "12:19"},
        {"noon the uk in tokyo", "21:00"},
    });
}

TEST_F(TimeScript, ReadsDates)
{
    expectAnswers(*script, {
        {"today", "Thu 17 Dec 2026", "Thursday 17 December 2026, today"},
        {"tomorrow", "Fri 18 Dec 2026"},
        {"yesterday", "Wed 16 Dec 2026"},
        {"next friday", "Fri 18 Dec 2026"},
        {"last thursday", "Thu 10 Dec 2026"},
        {"in 3 days", "Sun 20 Dec 2026"},
        {"3 days ago", "Mon 14 Dec 2026"},
        {"1 jan", "Thu 1 Jan 2026"},
        {"january 1st, 2027", "Fri 1 Jan 2027"},
        {"25 dec 2026", "Fri 25 Dec 2026", "in 8 days"},
        {"2024-02-28", "Wed 28 Feb 2024"},
        {"christmas", "Fri 25 Dec 2026"},
        {"new year", "Fri 1 Jan 2027"},
        {"halloween", "Sat 31 Oct 2026"},
        {"valentine's day", "Sat 14 Feb 2026"},
        {"weekday of 1 jan 2027", "Friday"},
        {"what day is christmas", "Friday"},
    });
}

TEST_F(TimeScript, CountsWithDates)
{
    expectAnswers(*script, {
        {"today + 3 weeks", "Thu 7 Jan 2027", "Thu 17 Dec 2026 + 3 weeks = Thu 7 Jan 2027"},
        {"today - 10 days", "Mon 7 Dec 2026"},
        {"1 march 2025 + 30 days", "Mon 31 Mar 2025"},
        // Months follow the calendar: the end of a short month stops there.
        {"31 jan 2024 + 1 month", "Thu 29 Feb 2024"},
        {"1 jan 2026 - 1 month", "Mon 1 Dec 2025"},
        {"29 feb 2024 + 1 year", "Fri 28 Feb 2025"},
        {"christmas - today", "8 days"},
        // The breakdown of a negative length reads as one length.
        {"today - 1 jan 2027", "-15 days", "= -15 days (2 weeks 1 day earlier)"},
        {"days since 1 jan 2000", "9,847 days", "(1,406 weeks 5 days)"},
        {"from 1 jan to christmas", "358 days", "(51 weeks 1 day)"},
        {"between 1 jan 2025 and 1 mar 2025", "59 days"},
        {"days until christmas", "8 days"},
        {"days until new year", "15 days"},
        {"how long to christmas", "8 days"},
        {"time to new year", "15 days"},
        {"days since 1 jan", "350 days"},
        {"christmas - today in weeks", "1.1429 weeks"},
        {"3pm + 2 hours", "17:00"},
        {"11pm + 2 hours", "01:00 (+1 day)"},
        // A time of day a length before or after another.
        {"20 minutes before 8am", "07:40", "20 minutes before 08:00 = 07:40"},
        {"90 minutes after 10:15", "11:45"},
        {"half an hour before 9am", "08:30"},
        {"2 hours before 1am", "23:00 (-1 day)"},
        // A year or a month of one is that period of the calendar.
        {"how many days in 2027", "365 days", "2027 = 365 days"},
        {"how many hours in 2027", "8,760 h"},
        {"how many days in february 2028", "29 days"},
        {"how many days does february 2028 have", "29 days"},
        {"how many days in feb, 2100", "28 days"},
        {"how many days are in the year 2000", "366 days"},
        {"how many weeks in 2028", "52.2857 weeks"},
        {"how many minutes in march 2027", "44,640 min"},
        {"how many months in 2027", "12 months"},
        {"how many years in 2027", "1 year"},
        {"how many days in february", "28 days"},
        // ... and without "how many".
        {"days in february 2028", "29 days", "February 2028 = 29 days"},
        {"hours in 2027", "8,760 h"},
        {"Days in February 2028?", "29 days"},
        {"days in feb, 2100", "28 days"},
        {"days in the year 2000", "366 days"},
        {"minutes in march 2027", "44,640 min"},
        {"months in 2027", "12 months"},
        {"days in february", "28 days"},
        {"in 2 hours", "06:19"},
        // Short words for lengths of time read like the long ones.
        {"in 90 mins", "05:49"},
        {"2 hrs from now", "06:19"},
        {"in 3 wks", "Thu 7 Jan 2027"},
        {"from 9am to 5pm", "8 h"},
        {"from 10pm to 6am", "8 h"},
        {"from 9:00 to 17:20", "8.3333 h", "(8 h 20 min)"},
        // A time of day already past today counts to its next one, and
        // one still to come today from its last one.
        {"hours until midnight", "19.6744 h", "(19 h 40 min 28 s)"},
        {"how long until 3am tokyo", "13.6744 h"},
        {"hours since 9pm", "7.3256 h"},
        {"1700000000 as date", "Tue 14 Nov 2023 22:13:20"},
        {"1700000000000 as date", "Tue 14 Nov 2023 22:13:20"},
        {"1700000000 in tokyo", "Wed 15 Nov 2023 07:13:20"},
        {"what is 1700000000 as date", "Tue 14 Nov 2023 22:13:20"},
        {"-86400 as date", "Wed 31 Dec 1969 00:00:00"},
        {"what is today + 3 weeks?", "Thu 7 Jan 2027"},
        {"now as unix", "1797481172"},
        {"1 jan 2026 as unix", "1767225600"},
        {"2026-12-25T10:00:00.000Z as unix", "1798192800"},
    });
}

// Lengths of time sum with the sheet's numbers; dates and times must not.
TEST_F(TimeScript, OnlyLengthsOfTimeAreNumbers)
{
    const struct {
        const char* question;
        bool number;
    } cases[] = {
        {"from 1 jan to christmas", true}, {"from 9am to 5pm", true}, {"christmas - today", true},
        {"today", false}, {"1 jan", false}, {"3pm tokyo in london", false}, {"now", false},
        {"1700000000 as date", false}, {"weekday of 1 jan 2027", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        const auto reply = script->evaluate(QString::fromUtf8(c.question));
        ASSERT_TRUE(reply && reply->head);
        EXPECT_EQ(Syntax::isNumber(*reply->head), c.number) << reply->head->toStdString();
    }
}

TEST_F(TimeScript, ImpossibleDatesAreErrors)
{
    const struct {
        const char* question;
        const char* err;
    } cases[] = {
        {"30 feb", "February 2026 has 28 days"},
        {"how many 31 feb", "February 2026 has 28 days"},
        {"29 feb 2025 + 1 day", "February 2025 has 28 days"},
        {"monday 25 dec 2026", "25 Dec 2026 is a Friday, not a Monday"},
        {"christmas + new year", "Dates can be subtracted but not added"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        const auto reply = script->evaluate(QString::fromUtf8(c.question));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->err, QString::fromUtf8(c.err));
    }
}

// Words of dates and places inside ordinary text leave the line alone.
TEST_F(TimeScript, ProseStaysText)
{
    for (const char* line : {"meeting in london tomorrow", "call mom at 3pm", "may the force be with you",
                             "christmas shopping", "london", "new york", "friday", "15:00", "time",
                             "tomorrow never dies", "paris in spring", "christmas in london", "2024 in tokyo",
                             "call the uk at 3pm", "time to go home"}) {
        SCOPED_TRACE(line);
        const auto reply = script->evaluate(QString::fromUtf8(line));
        EXPECT_FALSE(reply && (reply->head || reply->err));
    }
}

TEST_F(TimeScript, NamesHoldDates)
{
    // A sheet with a few names and one with many.
    for (const int others : {0, 12}) {
        SCOPED_TRACE(others);
        script->forgetNames();
        for (int i = 0; i < others; ++i)
            ASSERT_TRUE(script->defineName(QStringLiteral("item_") + QChar(u'a' + i), QString::number(i)));
        ASSERT_TRUE(script->defineName(QStringLiteral("deadline"), QStringLiteral("25 dec 2026")));
        ASSERT_TRUE(script->defineName(QStringLiteral("meeting"), QStringLiteral("3pm")));
        expectAnswers(*script, {
            {"deadline - today", "8 days"},
            {"days until deadline", "8 days"},
            {"deadline + 1 week", "Fri 1 Jan 2027"},
            // Only the name's value says this is about time.
            {"meeting in tokyo", "00:00 (+1 day)"},
            {"Meeting in Tokyo", "00:00 (+1 day)"},
        });
    }
}

// The readings of time and the place names load on the first question or
// name check that needs them: on a new script, a word they read or a place
// is refused as a name at once, and any other word taken.
TEST(TimeScriptGate, FirstNameCheckKnowsTheWordsOfTime)
{
    const struct {
        const char* name;
        bool taken;
    } cases[] = {{"today", false}, {"tokyo", false}, {"december", false}, {"fri", false}, {"rent", true},
                 {"noon", false}, {"utc", false}, {"here", false}, {"kolkata", false}, {"new", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = pinnedScript(pinnedNow);
        ASSERT_TRUE(script);
        script->forgetNames();
        EXPECT_EQ(script->defineName(QString::fromUtf8(c.name), QStringLiteral("5")), c.taken);
    }
}

// The gate lets a question through on its own list of words: it must hold
// every word of the readings' tables (months, weekdays, lengths of time)
// and their own words, as a name check trusts it past the place names.
TEST(TimeScriptGate, KnowsEveryWordTheReadingsRead)
{
    const QByteArray probe = R"(
;(function () {
  var gate = Calc.timeGate;
  gate.load();
  var missing = [];
  [Calc.when.MONTH_WORDS, Calc.when.WEEKDAY_WORDS, Calc.when.UNIT_WORDS, Calc.timeReading.ownWords].forEach(function (table) {
    for (var w in table) if (!gate.isWord(w)) missing.push(w);
  });
  // The named days are opened by their first word, which the gate must let through too.
  Calc.timeMoreParts();
  for (var name in Calc.timeLengths.NAMED_DAYS) {
    var first = name.split(" ")[0];
    if (!Calc.hasOwn(Calc.when.NAMED_FIRST_WORDS, first)) missing.push(first);
    if (!name.split(" ").some(gate.isWord)) missing.push(name);
  }
  var evaluate = Tallyvane.evaluate;
  Tallyvane.evaluate = function (q) {
    return q === "words the gate misses" ? { head: "[" + missing.join(" ") + "]" } : evaluate(q);
  };
})();
)";
    auto script = pinnedScript(pinnedNow, probe);
    ASSERT_TRUE(script);
    const auto reply = script->evaluate(QStringLiteral("words the gate misses"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->head.value_or(QString()), QStringLiteral("[]"));
}

// A value in full has many digits past its point, and no more a timestamp
// than "0.25": it leaves the readings of time shut.
TEST(TimeScriptGate, ValuesInFullLeaveTheReadingsShut)
{
    const QByteArray probe = R"(
;(function () {
  var evaluate = Tallyvane.evaluate;
  Tallyvane.evaluate = function (q) {
    return q === "opened" ? { head: String(!!Calc.timeReading) } : evaluate(q);
  };
})();
)";
    const struct {
        const char* question;
        const char* opened;
    } cases[] = {
        {"44.09245243697551 lb in kg", "false"},
        {"0.6666666666666666 * 3", "false"},
        {"(1.1111111111111112 USD) * 1000", "false"},
        {"-0.000000012345678901 + 1.5", "false"},
        {"1700000000 as date", "true"},
        {"1700000000.5 + 1", "true"},
        {"0.5.123456789", "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        auto script = pinnedScript(pinnedNow, probe);
        ASSERT_TRUE(script);
        script->evaluate(QString::fromUtf8(c.question));
        EXPECT_EQ(script->evaluate(QStringLiteral("opened"))->head, QString::fromUtf8(c.opened));
    }
}

// The date readings are opened by the first question that may hold a date
// or needs their answers, the rarer ones (unix time, spans, counts,
// weekdays, lengths of time, named days) by the first with their words; a
// zone conversion leaves both shut, and each still answers once opened.
TEST(TimeScriptGate, OpensTheRarerReadingsOnlyForTheirWords)
{
    const QByteArray probe = R"(
;(function () {
  var evaluate = Tallyvane.evaluate;
  Tallyvane.evaluate = function (q) {
    return q === "parts opened" ? { head: !!Calc.dates + " " + !!Calc.rarerTimeForms + " " + !!Calc.places }
      : evaluate(q);
  };
})();
)";
    const struct {
        const char* question;
        const char* head;     // nullptr: no answer
        const char* opened;   // the date readings, the rarer readings, the place names
    } cases[] = {
        {"3pm tokyo in london", "06:00", "false false true"},
        {"3pm in london in pm in london", nullptr, "false false true"},
        {"now in tokyo", "13:19", "false false true"},
        {"tokyo time", "13:19", "false false true"},
        {"25 dec 2026", "Fri 25 Dec 2026", "true false false"},
        {"2026-12-25", "Fri 25 Dec 2026", "true false false"},
        {"the 25th of december", "Fri 25 Dec 2026", "true false false"},
        {"today", "Thu 17 Dec 2026", "true false false"},
        {"next friday", "Fri 18 Dec 2026", "true false false"},
        {"3pm tokyo in london on 1 july 2025", "07:00", "true false true"},
        {"2026-12-25T10:00Z in tokyo", "19:00", "true false true"},
        {"17:30 - 9:15", "8.25 h", "true false false"},
        {"what time is it", "04:19", "true false false"},
        {"1700000000 as date", "Tue 14 Nov 2023 22:13:20", "true true false"},
        {"25 dec 2026 as unix", "1798156800", "true true false"},
        {"-86400 as date", "Wed 31 Dec 1969 00:00:00", "true true false"},
        {"9am to 5pm", "8 h", "true true true"},
        {"christmas", "Fri 25 Dec 2026", "true true false"},
        {"in 3 days", "Sun 20 Dec 2026", "true true false"},
        {"days until christmas", "8 days", "true true false"},
        {"weekday of 1 jan 2027", "Friday", "true true false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        auto script = pinnedScript(pinnedNow, probe);
        ASSERT_TRUE(script);
        const auto reply = script->evaluate(QString::fromUtf8(c.question));
        if (c.head) {
            ASSERT_TRUE(reply && reply->head);
            EXPECT_EQ(*reply->head, QString::fromUtf8(c.head));
        } else {
            EXPECT_FALSE(reply && reply->head);
        }
        const auto opened = script->evaluate(QStringLiteral("parts opened"));
        ASSERT_TRUE(opened && opened->head);
        EXPECT_EQ(*opened->head, QString::fromUtf8(c.opened));
    }
}

// Whether the word a reading stops at is one the script reads or an
// unknown one matters only to a line with a number or a currency sign
// ("10 apples + 3"): prose gets no answer either way, so it never asks. A
// one-word name is no place by the host's list: the place names stay shut.
TEST(TimeScriptGate, ProseLeavesThePlaceNamesShut)
{
    const QByteArray probe = R"(
;(function () {
  var asked = false;
  Calc.wordCheckers.push(function () { asked = true; return false; });
  var evaluate = Tallyvane.evaluate;
  Tallyvane.evaluate = function (q) {
    return q === "places opened" ? { head: !!Calc.places + " " + asked } : evaluate(q);
  };
})();
)";
    const struct {
        const char* question;
        const char* err;      // nullptr: no answer
        const char* opened;   // the place names, whether a word was checked
    } cases[] = {
        {"buy milk and eggs", nullptr, "false false"},
        {"Meeting notes", nullptr, "false false"},
        {"fish - chips", nullptr, "false false"},
        {"10 apples + 3", "Unknown unit “apples”", "false true"},
        {"rent / 3", "Unknown name “rent”", "false true"},
        {"$5 + rent", "Unknown name “rent”", "false true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        auto script = pinnedScript(pinnedNow, probe);
        ASSERT_TRUE(script);
        const auto reply = script->evaluate(QString::fromUtf8(c.question));
        if (c.err) {
            ASSERT_TRUE(reply && reply->err);
            EXPECT_EQ(*reply->err, QString::fromUtf8(c.err));
        } else {
            EXPECT_FALSE(reply && (reply->head || reply->err));
        }
        const auto opened = script->evaluate(QStringLiteral("places opened"));
        ASSERT_TRUE(opened && opened->head);
        EXPECT_EQ(*opened->head, QString::fromUtf8(c.opened));
    }
}

// Place names are found by searching the text of their tables and of the
// zone list. Checked against a plain table of every name made from the same
// sources (tables over zones, a later row over an earlier one, the first
// zone of a city, the special names over all): every name finds the same
// zone, label and kind, near misses find nothing, and none has more words
// than the search reads. The zone list comes from the system's database:
// every name of a zone that Intl lists must still find the same place.
TEST(TimeScriptPlaces, SearchFindsWhatAPlainTableOfEveryNameHolds)
{
    const QByteArray probe = R"(
;(function () {
  function idKey(text) {
    text = text.toLowerCase().replace(/[_-]/g, " ");
    return text.startsWith("st ") ? "saint " + text.slice(3) : text;
  }
  function plainTable(zones, src) {
    var places = new Map();
    var longest = 1;
    function add(k, zone, kind, label, override) {
      if (!k || (!override && places.has(k))) return;
      places.set(k, { id: zone, label: label, kind: kind });
      longest = Math.max(longest, k.split(" ").length);
    }
    zones.forEach(function (listed) {
      var slash = listed.lastIndexOf("/");
      if (slash < 0 || listed.startsWith("Etc/")) return;
      var zone = src.renamed[listed] || listed;
      var city = zone.slice(zone.lastIndexOf("/") + 1).replace(/_/g, " ");
      if (!src.notAlone[idKey(city)]) add(idKey(city), zone, "city", city, false);
      if (listed !== zone) {
        var old = idKey(listed.slice(slash + 1));
        if (!src.notAlone[old]) add(old, zone, "city", city, false);
        add(idKey(listed), zone, "city", city, false);
      }
      add(idKey(zone), zone, "city", city, false);
    });
    var at = 0;
    src.rows.split("\n").forEach(function (row) {
      var bar = row.indexOf("|");
      if (bar > 0) {
        row.slice(bar + 1).split(",").forEach(function (name) {
          add(name.toLowerCase(), row.slice(0, bar), at >= src.abbrFrom ? "abbr" : "city", name, true);
        });
      }
      at += row.length + 1;
    });
    [["utc", "UTC"], ["gmt", "GMT"], ["ut", "UTC"], ["zulu", "UTC"], ["coordinated universal", "UTC"],
      ["greenwich mean", "GMT"], ["universal", "UTC"]].forEach(function (u) { add(u[0], null, "utc", u[1], true); });
    add("local", "", "local", null, true);
    add("here", "", "local", null, true);
    return { places: places, longest: longest };
  }
  function differences(table) {
    var wrong = [];
    table.places.forEach(function (want, k) {
      var got = Calc.places.lookup(k);
      if (want.kind === "utc") got = got && got.kind === "fixed" && got.fixed === 0 ? { id: null, label: got.label, kind: "utc" } : got;
      if (want.kind === "local") got = got && got.kind === "local" ? { id: "", label: null, kind: "local" } : got;
      if (JSON.stringify(got) !== JSON.stringify(want)) wrong.push(k + " " + JSON.stringify(got));
    });
    return wrong;
  }
  Calc.placeParts();
  Calc.timeParts();
  var src = Calc.places.sources();
  var plain = plainTable(src.zones, src);
  var misses = ["", "st johns", "saint", "new", "york", "new york city centre", "a,b", "tokyo,", "|", "x\ntokyo",
    "center", "christmas", "easter", "wake", "constructor", "__proto__", "asia", "asia/", "/tokyo", "etc/utc"];
  plain.places.forEach(function (v, k) {
    misses.push(k.slice(1), k.slice(0, -1), k + "s", "st " + k, "x/" + k, k + " time", k.replace(/^saint /, "st "));
  });
  var intl = plainTable(Intl.supportedValuesOf("timeZone"), src);
  var wrong = [];
  var lost = [];
  // The host's search, then the script's own in fresh place names.
  ["host", "script"].forEach(function (searcher) {
    if (searcher === "script") {
      Calc.placeParts();
      Calc.places.searchHere();
    }
    var found = differences(plain);
    // Twice: the second time, what the first searches kept must agree.
    for (var round = 0; round < 2; round++) {
      misses.forEach(function (k) {
        if (!plain.places.has(k) && (Calc.places.lookup(k) || Calc.places.has(k))) found.push("found " + JSON.stringify(k));
      });
      if (round === 0) found = found.concat(differences(plain));
    }
    if (plain.longest > Calc.places.longest()) found.push("longest " + plain.longest);
    lost = lost.concat(differences(intl).map(function (k) { return searcher + ": " + k; }));
    wrong = wrong.concat(found.map(function (k) { return searcher + ": " + k; }));
  });
  Tallyvane.evaluate = function () {
    return { head: JSON.stringify({ names: plain.places.size, wrong: wrong.slice(0, 20), lost: lost.slice(0, 20) }) };
  };
})();
)";
    const QJsonObject report = probeReport(probe);
    ASSERT_FALSE(report.isEmpty());
    EXPECT_GT(report.value(QStringLiteral("names")).toInt(), 1500);
    EXPECT_EQ(reportList(report, "wrong"), "[]");
    EXPECT_EQ(reportList(report, "lost"), "[]");
}

// A sheet's one-word name is checked against the places by the host, which
// must say what the script's search says of every one-word name and near
// miss, and leave the script's place names shut.
TEST(TimeScriptPlaces, TheHostKnowsEveryOneWordPlace)
{
    const QByteArray probe = R"(
;(function () {
  var asked = ["rent", "tokyo", "london", "groceries", "pst", "wake"];
  var read = asked.map(function (w) { return Calc.isWordRead(w); });
  var opened = !!Calc.places;
  Calc.placeParts();
  var src = Calc.places.sources();
  var names = Object.keys(src.special).concat(Object.keys(src.notAlone), src.folded, asked,
    ["saint", "st", "new", "york", "constructor", "proto", "a", "zz"]);
  src.rows.split("\n").forEach(function (row) {
    names = names.concat(row.slice(row.indexOf("|") + 1).split(","));
  });
  src.zones.forEach(function (zone) { names.push(zone.slice(zone.lastIndexOf("/") + 1)); });
  var wrong = [];
  var checked = 0;
  names.forEach(function (name) {
    var w = name.toLowerCase().replace(/[_-]/g, " ");
    [w, w + "s", w.slice(1), w.slice(0, -1), name].forEach(function (k) {
      var host = placeWord(k);
      if (!/^[a-z]+$/.test(k)) {
        if (host !== null) wrong.push("not null " + JSON.stringify(k));
        return;
      }
      checked++;
      if (host !== Calc.places.has(k)) wrong.push(k + " " + host);
    });
  });
  Tallyvane.evaluate = function () {
    return { head: JSON.stringify({ read: read, opened: opened, checked: checked, wrong: wrong.slice(0, 20) }) };
  };
})();
)";
    const QJsonObject report = probeReport(probe);
    ASSERT_FALSE(report.isEmpty());
    EXPECT_EQ(reportList(report, "read"), "[false,true,true,false,true,false]");
    EXPECT_FALSE(report.value(QStringLiteral("opened")).toBool());
    EXPECT_GT(report.value(QStringLiteral("checked")).toInt(), 2000);
    EXPECT_EQ(reportList(report, "wrong"), "[]");
}

// "Today" and times without a place are the computer's own zone's.
TEST(TimeScriptZone, TheComputersZoneIsTZ)
{
    ScopedZone tokyo("Asia/Tokyo");
    auto script = pinnedScript(1797537600000);   // Thu 17 Dec 2026 20:00 UTC
    ASSERT_TRUE(script);
    expectAnswers(*script, {
        {"today", "Fri 18 Dec 2026"},
        {"now", "05:00", "Fri 18 Dec 05:00 Tokyo (JST, UTC+9)"},
        {"3pm in london", "06:00", "Fri 18 Dec 15:00 Tokyo (JST, UTC+9) = Fri 18 Dec 06:00 London"},
    });
}

// The native function itself, called with arguments from JSON.
TEST(ZoneAt, GivesOffsetsAndRefusesBadArguments)
{
    auto loaded = ScriptContext::load(TestSupport::fixture(QStringLiteral("zone-at.js")), nullptr);
    ASSERT_TRUE(loaded.context);
    const QString longName(500, QLatin1Char('x'));
    const struct {
        QString args;
        const char* head;   // a text the result holds, or nullptr
        const char* err;    // the start of the exception, or nullptr
    } cases[] = {
        {QStringLiteral(R"(["America/Mexico_City", 1719835200000])"), R"("offset":-21600,"abbr":"CST")", nullptr},
        {QStringLiteral(R"(["Asia/Almaty", 1719835200000])"), R"("offset":18000)", nullptr},
        {QStringLiteral(R"(["Africa/Cairo", 1719835200000])"), R"("offset":10800,"abbr":"EEST","dst":true)", nullptr},
        {QStringLiteral(R"(["Europe/London", 2224756800000])"), R"("offset":3600,"abbr":"BST")", nullptr},
        {QStringLiteral(R"(["Asia/Tokyo", 2224756800000])"), R"("offset":32400,"abbr":"JST","dst":false)", nullptr},
        {QStringLiteral(R"([null, 0])"), R"("offset":0)", nullptr},
        {QStringLiteral(R"(["Mars/Olympus", 0])"), "null", nullptr},
        {QStringLiteral(R"(["../../etc/passwd", 0])"), "null", nullptr},
        {QStringLiteral(R"([")") + longName + QStringLiteral(R"(", 0])"), "null", nullptr},
        {QStringLiteral(R"([3, 0])"), nullptr, "TypeError"},
        {QStringLiteral(R"(["UTC"])"), nullptr, "TypeError"},
        {QStringLiteral(R"(["UTC", "0"])"), nullptr, "TypeError"},
        {QStringLiteral(R"(["UTC", 1e300])"), nullptr, "RangeError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.left(60).toStdString());
        const auto reply = loaded.context->evaluate(c.args);
        ASSERT_TRUE(reply);
        if (c.head) {
            EXPECT_TRUE(reply->head && reply->head->contains(QString::fromUtf8(c.head)))
                << reply->head.value_or(QString()).toStdString();
        }
        if (c.err) {
            EXPECT_TRUE(reply->err && reply->err->startsWith(QString::fromUtf8(c.err)))
                << reply->err.value_or(QString()).toStdString();
        }
    }
}

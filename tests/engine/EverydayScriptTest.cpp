// SPDX-License-Identifier: MIT
// Ages and public holidays through the calculation script, with the clock
// pinned, checked against the calendar worked out here; and the gate that
// opens their parts only for their questions.
#include "engine/Resources.h"
#include "engine/ScriptContext.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

// Thu 17 Dec 2026 04:19:32 UTC.
constexpr qint64 pinnedNow = 1797481172000;

std::unique_ptr<ScriptContext> pinnedScript(const QByteArray& extra = {})
{
    QFile staged(QDir(Resources::folder()).filePath(QStringLiteral("calc.js")));
    if (!staged.open(QIODevice::ReadOnly))
        return nullptr;
    return TestSupport::loadScriptText(staged.readAll() + "\n;Tallyvane._now(" + QByteArray::number(pinnedNow) +
                                       ");\n" + extra);
}

// The locale variables for one test, restored afterwards.
class ScopedLocale {
public:
    ScopedLocale(const char* all, const char* messages, const char* lang)
    {
        for (int i = 0; i < 3; ++i) {
            const char* now = std::getenv(names[i]);
            m_had[i] = now != nullptr;
            m_old[i] = now ? QByteArray(now) : QByteArray();
        }
        const char* values[] = {all, messages, lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
    }
    ~ScopedLocale()
    {
        for (int i = 0; i < 3; ++i) {
            if (m_had[i])
                setenv(names[i], m_old[i].constData(), 1);
            else
                unsetenv(names[i]);
        }
    }

private:
    static constexpr const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    bool m_had[3] = {};
    QByteArray m_old[3];
};

struct Case {
    const char* question;
    const char* head;                  // the answer, or nullptr for an error
    const char* detailPart = nullptr;  // a text the detail (or the error) must hold
};

void expectReplies(ScriptContext& script, const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        const auto reply = script.evaluate(QString::fromUtf8(c.question));
        ASSERT_TRUE(reply);
        if (c.head) {
            EXPECT_FALSE(reply->err) << reply->err->toStdString();
            EXPECT_EQ(reply->head.value_or(QString()), QString::fromUtf8(c.head));
        } else {
            EXPECT_FALSE(reply->head) << reply->head->toStdString();
        }
        if (c.detailPart) {
            const QString said = c.head ? reply->detail.value_or(QString())
                                        : reply->err.value_or(QString()) + u'\n' + reply->detail.value_or(QString());
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.detailPart))) << said.toStdString();
        }
    }
}

// ---- the calendar, worked out here
using namespace std::chrono;

// Easter Sunday by the Gregorian computus (the anonymous algorithm).
sys_days easter(int y)
{
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    return sys_days(year(y) / month / day);
}

sys_days on(int y, int m, int d)
{
    return sys_days(year(y) / m / d);
}

// "Sun 28 Mar 2027", as answers show a day.
QString dayText(sys_days day)
{
    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const year_month_day ymd(day);
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QLatin1String(weekdays[weekday(day).c_encoding()]))
        .arg(unsigned(ymd.day()))
        .arg(QLatin1String(months[unsigned(ymd.month()) - 1]))
        .arg(int(ymd.year()));
}

// The days that a "holidays in <country> <year>" answer lists.
QStringList listedDays(ScriptContext& script, const QString& question)
{
    const auto reply = script.evaluate(question);
    if (!reply || !reply->detail)
        return {};
    QStringList days;
    for (const QString& line : reply->detail->split(u'\n').mid(1))
        days.append(line.section(u' ', 0, 3));
    return days;
}

class EverydayScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        script = pinnedScript();
        ASSERT_TRUE(script);
    }
    std::unique_ptr<ScriptContext> script;
};

} // namespace

TEST_F(EverydayScript, AnswersAgesInWholeYears)
{
    expectReplies(*script, {
        {"born in 1984", "42 years", "born in 1984: 41 until the birthday in 2026, 42 from it"},
        {"born on 3 march 1990", "36 years", "born Saturday 3 March 1990; 37 on Wednesday 3 March 2027"},
        {"age of someone born 12 may 1975", "51 years"},
        {"how old is someone born 1990-03-03", "36 years"},
        // The birthday itself, the day before it, and one a year away.
        {"born 17 dec 1990", "36 years", "36 today"},
        {"born 18 dec 1990", "35 years", "36 on Friday 18 December 2026"},
        {"born 16 dec 2025", "1 year"},
        {"born today", "0 years"},
        // Born on 29 February: the birthday of a common year is 1 March.
        {"born 29 feb 2000", "26 years", "27 on Monday 1 March 2027"},
        {"born in 2030", nullptr, "That birth year is still to come"},
        {"born on 3 march 2030", nullptr, "That birth date is still to come"},
        {"born 31 feb 1990", nullptr, "February 1990 has 28 days"},
    });
    // Ages are lengths of time: they convert and sum.
    expectReplies(*script, {{"42 years in months", "504 months"}});
}

TEST_F(EverydayScript, FindsPublicHolidays)
{
    expectReplies(*script, {
        {"next holiday in pl", "Thu 24 Dec 2026", "Christmas Eve in Poland: Thursday 24 December 2026, in 7 days"},
        {"next holiday in poland", "Thu 24 Dec 2026"},
        {"next holiday in Polska", "Thu 24 Dec 2026"},
        {"when is the next public holiday in germany?", "Fri 25 Dec 2026", "Christmas Day in Germany"},
        {"next holiday in jp", "Fri 1 Jan 2027", "New Year's Day in Japan"},
        {"next holiday in the netherlands", "Fri 25 Dec 2026"},
        {"holidays in germany", "Fri 25 Dec 2026",
         "Christmas Day in Germany: Friday 25 December 2026, in 8 days\nSat 26 Dec 2026 Boxing Day\n"
         "Fri 1 Jan 2027 New Year's Day\nFri 26 Mar 2027 Good Friday\nMon 29 Mar 2027 Easter Monday"},
        {"holidays in de 2027", "Fri 1 Jan 2027", "9 public holidays in Germany in 2027:"},
        {"public holidays 2027 in germany", "Fri 1 Jan 2027"},
        // A substitute for a day that falls on a weekend.
        {"holidays in gb 2027", "Fri 1 Jan 2027", "Mon 27 Dec 2027 Christmas Day (substitute day)"},
        // By name alone.
        {"easter 2027", "Sun 28 Mar 2027", "Easter Sunday: Sunday 28 March 2027, in 101 days"},
        {"christmas 2027", "Sat 25 Dec 2027", "Christmas Day: Saturday 25 December 2027, in 373 days"},
        {"when is good friday 2027?", "Fri 26 Mar 2027", "Good Friday"},
        {"next easter", "Sun 28 Mar 2027"},
        {"last easter", "Sun 5 Apr 2026", "256 days ago"},
        {"easter", "Sun 5 Apr 2026"},
        {"orthodox easter 2027", "Sun 2 May 2027"},
        {"whit monday 2027", "Mon 17 May 2027"},
        {"new year's eve 2027", "Fri 31 Dec 2027", "New Year's Eve"},
        {"eid al fitr 2027", "Tue 9 Mar 2027", "End of Ramadan (Eid al-Fitr)"},
        // Without a year, the days the date readings know stay theirs.
        {"christmas", "Fri 25 Dec 2026", "Friday 25 December 2026, in 8 days"},
        {"next christmas", "Fri 25 Dec 2026", "Christmas Day"},
        {"next holiday in narnia", nullptr, "No public holidays are known for “narnia”"},
        {"holidays in de 0001", nullptr, "Holidays are known for the years 1000 to 9999"},
        {"easter 0999", nullptr, "Holidays are known for the years 1000 to 9999"},
    });
}

// A country by the names and abbreviations people use every day. The
// United Kingdom's nations keep lists of their own; the UK by any name is
// England and Wales, whose lists are one, and its answer says so.
TEST_F(EverydayScript, FindsPublicHolidaysByEverydayNames)
{
    const char* ukNote = "Scotland and Northern Ireland have days of their own: ask for them by name";
    expectReplies(*script, {
        {"next holiday in uk", "Fri 25 Dec 2026", "Christmas Day in England and Wales: Friday 25 December 2026"},
        {"next holiday in the uk", "Fri 25 Dec 2026", ukNote},
        {"next bank holiday in uk", "Fri 25 Dec 2026", ukNote},
        {"when is the next bank holiday in the U.K.?", "Fri 25 Dec 2026", ukNote},
        {"next holiday in britain", "Fri 25 Dec 2026", "in England and Wales"},
        {"next holiday in great britain", "Fri 25 Dec 2026", "in England and Wales"},
        {"next holiday in the united kingdom", "Fri 25 Dec 2026", "in England and Wales"},
        {"next holiday in gb", "Fri 25 Dec 2026", "in England and Wales"},
        {"next holiday in the united states", "Fri 25 Dec 2026", "Christmas Day in United States of America"},
        {"next holiday in the usa", "Fri 25 Dec 2026", "in United States of America"},
        {"next holiday in usa", "Fri 25 Dec 2026", "in United States of America"},
        {"next holiday in the U.S.", "Fri 25 Dec 2026", "in United States of America"},
        {"next holiday in america", "Fri 25 Dec 2026", "in United States of America"},
        {"holidays in us 2027", "Fri 1 Jan 2027", "Mon 18 Jan 2027 Martin Luther King Jr. Day"},
        // The country's own name in English, where the list names it otherwise.
        {"next holiday in italy", "Fri 25 Dec 2026", "in Italia"},
        {"next holiday in gambia", "Fri 25 Dec 2026", "in The Gambia"},
        {"next holiday in morocco", "Fri 1 Jan 2027", "in Kingdom of Morocco"},
        {"next holiday in czechia", "Thu 24 Dec 2026", "in Czech Republic"},
        {"next holiday in holland", "Fri 25 Dec 2026", "in Netherlands"},
        {"next holiday in the uae", "Fri 1 Jan 2027", "in United Arab Emirates"},
        {"next holiday in saint kitts and nevis", "Fri 25 Dec 2026", "in St. Kitts & Nevis"},
        // The summer bank holiday that the rules of GB alone leave out.
        {"holidays in the uk 2027", "Fri 1 Jan 2027",
         "10 public holidays in England and Wales in 2027:\nFri 1 Jan 2027 New Year's Day\nFri 26 Mar 2027 Good Friday\n"
         "Mon 29 Mar 2027 Easter Monday\nMon 3 May 2027 Early May bank holiday\nMon 31 May 2027 Spring bank holiday\n"
         "Mon 30 Aug 2027 Summer bank holiday\n"},
        {"holidays in england 2027", "Fri 1 Jan 2027", "10 public holidays in England in 2027:"},
        {"holidays in wales 2027", "Fri 1 Jan 2027", "Mon 30 Aug 2027 Summer bank holiday"},
        {"holidays in scotland 2027", "Fri 1 Jan 2027",
         "Mon 2 Aug 2027 Summer bank holiday\nTue 30 Nov 2027 St Andrew’s Day"},
        {"next holiday in northern ireland", "Fri 25 Dec 2026", "Christmas Day in Northern Ireland"},
        {"holidays in northern ireland 2027", "Fri 1 Jan 2027", "Mon 12 Jul 2027 Battle of the Boyne"},
        // A place with no list says so.
        {"next holiday in north korea", nullptr, "No public holidays are known for “north korea”"},
        {"next holiday in the moon", nullptr, "No public holidays are known for “the moon”"},
    });
    // Scotland's list has no Easter Monday.
    EXPECT_FALSE(listedDays(*script, QStringLiteral("holidays in scotland 2027")).contains(QStringLiteral("Mon 29 Mar 2027")));
}

// Easter and the days counted from it follow the computus in every year,
// and the public holidays of two countries are the days their laws name.
TEST_F(EverydayScript, HolidaysFollowTheCalendar)
{
    for (int y = 1900; y <= 2100; ++y) {
        SCOPED_TRACE(y);
        const auto reply = script->evaluate(QStringLiteral("easter %1").arg(y));
        ASSERT_TRUE(reply && reply->head);
        EXPECT_EQ(*reply->head, dayText(easter(y)));
    }
    for (int y = 2026; y <= 2032; ++y) {
        SCOPED_TRACE(y);
        const sys_days e = easter(y);
        QStringList poland;
        for (sys_days d : {on(y, 1, 1), on(y, 1, 6), e, e + days(1), on(y, 5, 1), on(y, 5, 3), e + days(49),
                           e + days(60), on(y, 8, 15), on(y, 11, 1), on(y, 11, 11), on(y, 12, 24), on(y, 12, 25),
                           on(y, 12, 26)})
            poland.append(dayText(d));
        EXPECT_EQ(listedDays(*script, QStringLiteral("holidays in pl %1").arg(y)), poland);
        QStringList germany;
        for (sys_days d : {on(y, 1, 1), e - days(2), e + days(1), on(y, 5, 1), e + days(39), e + days(50),
                           on(y, 10, 3), on(y, 12, 25), on(y, 12, 26)})
            germany.append(dayText(d));
        EXPECT_EQ(listedDays(*script, QStringLiteral("holidays in germany %1").arg(y)), germany);
    }
}

// "next holiday" is the next one in the country of the user's locale, read
// as the C library reads the locale of messages.
TEST_F(EverydayScript, NextHolidayIsInTheLocalesCountry)
{
    const struct {
        const char* all;
        const char* messages;
        const char* lang;
        Case reply;
    } cases[] = {
        {"de_DE.UTF-8", nullptr, nullptr, {"next holiday", "Fri 25 Dec 2026", "in Germany"}},
        {"en_GB.UTF-8", nullptr, nullptr, {"next holiday", "Fri 25 Dec 2026", "in England and Wales"}},
        {nullptr, "ja_JP.UTF-8", "de_DE.UTF-8", {"next holiday", "Fri 1 Jan 2027", "in Japan"}},
        {"", "", "pl_PL.UTF-8", {"holidays", "Thu 24 Dec 2026", "in Poland"}},
        {"C", nullptr, "pl_PL.UTF-8", {"next holiday", nullptr, "No region is set"}},
        {nullptr, nullptr, "en", {"next holiday", nullptr, "No region is set"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") + " " +
                     (c.lang ? c.lang : "-"));
        ScopedLocale locale(c.all, c.messages, c.lang);
        expectReplies(*script, {c.reply});
    }
}

// The host's localeRegion() itself, for the forms locale names take.
TEST(LocaleRegion, IsTheCountryOfTheLocaleOfMessages)
{
    auto script = pinnedScript(R"(
;Calc.readers.unshift(function (q) {
  if (q !== "region") return null;
  Calc.state.reads |= 2;   // never kept: the locale changes between the cases
  return { head: String(localeRegion()) };
});
)");
    ASSERT_TRUE(script);
    const struct {
        const char* all;
        const char* messages;
        const char* lang;
        const char* region;
    } cases[] = {
        {"de_DE.UTF-8", "fr_FR.UTF-8", "pl_PL.UTF-8", "DE"},
        {"", "fr_FR.UTF-8", "pl_PL.UTF-8", "FR"},
        {nullptr, nullptr, "pl_PL", "PL"},
        {nullptr, nullptr, "sr_RS@latin", "RS"},
        {nullptr, nullptr, "de_at.utf8", "AT"},
        {"C", nullptr, "pl_PL.UTF-8", "null"},
        {"POSIX", nullptr, nullptr, "null"},
        {"C.UTF-8", nullptr, nullptr, "null"},
        {nullptr, nullptr, "en", "null"},
        {nullptr, nullptr, "es_419.UTF-8", "null"},
        {nullptr, nullptr, nullptr, "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") + " " +
                     (c.lang ? c.lang : "-"));
        ScopedLocale locale(c.all, c.messages, c.lang);
        expectReplies(*script, {{"region", c.region}});
    }
}

// Speeds, ages and holidays are a part of the script run on the first
// question of any of them, and the holidays' rules and data one more, run
// only when a holiday is looked up: other questions leave both shut.
TEST(EverydayGate, OpensThePartsOnlyForTheirQuestions)
{
    const QByteArray probe = R"(
;(function () {
  var evaluate = Tallyvane.evaluate;
  Tallyvane.evaluate = function (q) {
    return q === "parts opened" ? { head: !!Calc.everyday + " " + !!Calc.holidayLibrary } : evaluate(q);
  };
})();
)";
    const struct {
        const char* question;
        const char* head;     // nullptr: no answer
        const char* opened;   // speeds, ages and holidays; the holidays' rules and data
    } cases[] = {
        {"20 kg in lb", "44.0925 lb", "false false"},
        {"2+2", "4", "false false"},
        {"3pm tokyo in london", "06:00", "false false"},
        {"call mum about the party", nullptr, "false false"},
        {"Lisbon weekend", nullptr, "false false"},
        {"christmas", "Fri 25 Dec 2026", "false false"},
        {"5 km to the beach", nullptr, "false false"},
        {"10 km in 52 min", "11.5385 km/h", "true false"},
        {"born in 1984", "42 years", "true false"},
        {"holiday plans", nullptr, "true false"},
        {"new york 2027", nullptr, "true false"},
        {"next holiday in pl", "Thu 24 Dec 2026", "true true"},
        {"easter 2027", "Sun 28 Mar 2027", "true true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        auto script = pinnedScript(probe);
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

// SPDX-License-Identifier: MIT
#include "app/RelativeDate.h"

#include <array>

namespace {

enum class Unit { Year, Month, Week, Day, Hour, Minute, Second };

struct Words {
    const char* last;    // the named step back, or null
    const char* next;    // the named step ahead, or null
    const char* ago;     // "%1 … ago"
    const char* ahead;   // "in %1 …"
};

constexpr std::array<Words, 7> words = {{
    {"last yr.", "next yr.", "%1 yr. ago", "in %1 yr."},
    {"last mo.", "next mo.", "%1 mo. ago", "in %1 mo."},
    {"last wk.", "next wk.", "%1 wk. ago", "in %1 wk."},
    {"yesterday", "tomorrow", "%1 days ago", "in %1 days"},
    {nullptr, nullptr, "%1 hr. ago", "in %1 hr."},
    {nullptr, nullptr, "%1 min. ago", "in %1 min."},
    {nullptr, nullptr, "%1 sec. ago", "in %1 sec."},
}};

// How many whole steps of `step` lead from `from` toward `to` without
// passing it; `from` moves on by that many.
template <typename Step>
qint64 wholeSteps(QDateTime& from, const QDateTime& to, bool ahead, Step step)
{
    const auto passes = [&](const QDateTime& t) { return ahead ? t > to : t < to; };
    qint64 n = 0;
    // Sheets are years old at most: a bound, not a real limit.
    while (n < 100000 && !passes(step(from, n + 1)))
        ++n;
    from = step(from, n);
    return n;
}

QString phrase(Unit unit, qint64 count, bool ahead)
{
    const Words& w = words[std::size_t(unit)];
    if (count == 1 && (ahead ? w.next : w.last))
        return QString::fromLatin1(ahead ? w.next : w.last);
    return QString::fromLatin1(ahead ? w.ahead : w.ago).arg(count);
}

} // namespace

QString relativeDate(const QDateTime& when, const QDateTime& now)
{
    if (!when.isValid() || !now.isValid())
        return QString();
    const QDateTime to = when.toLocalTime();
    QDateTime from = now.toLocalTime();
    const bool ahead = to > from;
    const int sign = ahead ? 1 : -1;

    // Calendar steps from now toward the time, the largest unit first, as
    // a calendar counts the difference between two dates.
    const qint64 years = wholeSteps(from, to, ahead, [&](const QDateTime& t, qint64 n) { return t.addYears(int(sign * n)); });
    if (years)
        return phrase(Unit::Year, years, ahead);
    const qint64 months = wholeSteps(from, to, ahead, [&](const QDateTime& t, qint64 n) { return t.addMonths(int(sign * n)); });
    if (months)
        return phrase(Unit::Month, months, ahead);
    const qint64 days = wholeSteps(from, to, ahead, [&](const QDateTime& t, qint64 n) { return t.addDays(sign * n); });
    if (days >= 7)
        return phrase(Unit::Week, days / 7, ahead);
    if (days)
        return phrase(Unit::Day, days, ahead);
    const qint64 seconds = std::abs(from.secsTo(to));
    if (seconds >= 3600)
        return phrase(Unit::Hour, seconds / 3600, ahead);
    if (seconds >= 60)
        return phrase(Unit::Minute, seconds / 60, ahead);
    if (seconds >= 1)
        return phrase(Unit::Second, seconds, ahead);
    return QStringLiteral("now");
}

// SPDX-License-Identifier: MIT
#include "engine/Block.h"

#include "engine/Answers.h"
#include "engine/LineText.h"
#include "engine/ScriptContext.h"

#include <algorithm>

using Kind = LineResult::Kind;
using LineText::beside;
using LineText::withoutGrouping;

namespace {

// Up to this length the script's running sum asks the whole question.
constexpr qsizetype shortSumLength = 300;

QString lineCount(qsizetype n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"));
}

} // namespace

std::optional<Block::Figure> Block::sum(ScriptContext& api)
{
    // The script is asked only from two values on: an empty block has no sum, and a single value
    // is its own sum.
    if (m_values.isEmpty())
        return std::nullopt;
    if (m_values.size() == 1)
        return Figure{m_values.front(), beside(m_values.front(), m_full.front())};
    // A block's sum is asked for its subtotal, its total and its "sum"
    // lines alike.
    if (m_sumOf == m_values.size())
        return m_sum;
    m_sum = scriptSum(api);
    // Values are only ever appended, so their count tells whether the kept sum still holds. A sum
    // that failed is kept too, and isn't asked again until a value is added.
    m_sumOf = m_values.size();
    return m_sum;
}

std::optional<Block::Figure> Block::scriptSum(ScriptContext& api)
{
    // Each value is measured once, with three characters for the " + " before all but the first:
    // "20 kg" and "5 kg" make 5 + 3 + 4 = 12.
    for (; m_measured < m_values.size(); ++m_measured)
        m_questionLength += (m_measured ? 3 : 0) + m_full[m_measured].size();
    // The running sum asks a short block's question whole anyway: asked
    // here, a sheet of short blocks never reads the script's running sums.
    const bool shortQuestion = m_summed == 0 && m_questionLength <= shortSumLength;
    if (api.hasRunningSum() && !shortQuestion) {
        // Only the values not handed over yet: with 40 summed and 2 added since, the last 2. Once
        // the running sum has begun, the block stays with it.
        const QStringList added = m_full.mid(m_summed);
        const bool fresh = m_summed == 0;
        // Counted before the call, so that values whose sum fails are not handed over a second
        // time.
        m_summed = m_values.size();
        const auto r = api.runningSum(added, fresh);
        if (!r)
            return std::nullopt;
        return Figure{*r->head, r->value};
    }
    const auto r = Answers::ask(m_full.join(QStringLiteral(" + ")), api);
    if (r && r->kind == Kind::Answer && r->display)
        return Figure{*r->display, r->value};
    return std::nullopt;
}

LineResult Block::aggregate(const QString& kind, ScriptContext& api)
{
    const qsizetype n = m_values.size();
    // Past this check there is at least one value, which the division in average() and the first
    // and last picks in ranked() rely on.
    if (n == 0)
        return failed(QStringLiteral("No answers above to work from"));
    if (kind == u"count")
        return {.kind = Kind::Total, .display = QString::number(n), .detail = QStringLiteral("answers above")};
    if (kind == u"average")
        return average(api);
    if (kind == u"min" || kind == u"max" || kind == u"median")
        return ranked(kind, api);
    // Any other kind is answered with the sum, and `kind` becomes its label, as in "sum of 3
    // lines".
    if (const auto s = sum(api))
        return figure(kind, *s);
    return failed(QStringLiteral("The lines above can't be added together"));
}

LineResult Block::figure(const QString& kind, const Figure& figure) const
{
    return {.kind = Kind::Total,
            .display = figure.display,
            .detail = kind + QStringLiteral(" of ") + lineCount(m_values.size()),
            .value = figure.value};
}

LineResult Block::failed(const QString& reason)
{
    // Still a total line, not an error: it has no display, only the reason as its detail.
    return {.kind = Kind::Total, .detail = reason};
}

LineResult Block::average(ScriptContext& api)
{
    const auto s = sum(api);
    if (!s)
        return failed(QStringLiteral("The lines above can't be added together"));
    // The full value is divided where there is one, so rounding for display doesn't carry over.
    // The parentheses keep a sum of several terms whole.
    const auto r = Answers::ask(u'(' + s->value.value_or(withoutGrouping(s->display)) + QStringLiteral(") / ")
                                    + QString::number(m_values.size()),
                                api);
    if (r && r->kind == Kind::Answer && r->display)
        return figure(QStringLiteral("average"), {*r->display, r->value});
    return failed(QStringLiteral("The lines above can't be averaged"));
}

// Ranked by their full values; shown as the lines show them.
LineResult Block::ranked(const QString& kind, ScriptContext& api)
{
    struct Ranked {
        double value;
        QString text;
        QString full;
    };
    const qsizetype n = m_values.size();
    QList<Ranked> ranked;
    ranked.reserve(n);
    std::optional<QString> unit;
    for (qsizetype i = 0; i < n; ++i) {
        const auto a = LineText::amount(m_full[i]);
        // Bare numbers are compared, so every unit must equal the first one's: nothing is
        // converted here.
        if (!a || (unit && *unit != a->unit))
            return failed(QStringLiteral("The lines above are in different units"));
        unit = a->unit;
        ranked.append({a->value, m_values[i], m_full[i]});
    }
    const auto chosen = [&](const Ranked& r) { return figure(kind, {r.text, beside(r.text, r.full)}); };
    // Equal values keep their order in the block, so "min" shows the first of them and "max" the
    // last.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.value < b.value; });
    if (kind == u"min")
        return chosen(ranked.front());
    if (kind == u"max")
        return chosen(ranked.back());
    // With 5 values the median is ranked[2]. With 4, m is 2 and the script averages ranked[1] and
    // ranked[2]: 10, 20, 30, 40 ask "(20 + 30) / 2".
    const qsizetype m = n / 2;
    if (n % 2 == 1)
        return chosen(ranked[m]);
    const auto r = Answers::ask(
        u'(' + ranked[m - 1].full + QStringLiteral(" + ") + ranked[m].full + QStringLiteral(") / 2"), api);
    if (r && r->kind == Kind::Answer && r->display)
        return figure(kind, {*r->display, r->value});
    return failed(QStringLiteral("The middle two can't be averaged"));
}

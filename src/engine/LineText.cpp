// SPDX-License-Identifier: MIT
#include "engine/LineText.h"

#include "engine/Syntax.h"

#include <algorithm>
#include <charconv>

namespace LineText {

namespace {

// Reads and rewrites the text of a line by patterns, each compiled once, on first use, in a
// function-local static. withLineRefs() puts earlier values into a line, and referenced() brackets
// those that standsAlone() does not find to be plain digits. beside() and fullValue() are a pair:
// the first drops a full value that the display already implies, the second rebuilds it from the
// display. Nothing is kept between calls but the patterns and the aggregate table.
const QRegularExpression& lineWordRef()
{
    static const QRegularExpression re = Syntax::compile(QStringLiteral(R"((?i)\bline([1-9]\d*)\b)"));
    return re;
}

// The words are written in lowercase, so isContinuation() lowers the text first. An operator needs
// something after it: "+ 5" matches, a lone "+" does not.
const QRegularExpression& continuationRe()
{
    static const QRegularExpression re =
        Syntax::compile(QStringLiteral(R"(^(?:(?:in|to|into|as)\s+\S|[+\-*\/^]\s*\S))"));
    return re;
}

const QRegularExpression& pendingPercentRe()
{
    static const QRegularExpression re = Syntax::compileWhole(
        QStringLiteral(R"(^\s*-?[\d.,]+\s*%\s+(?:of|off|on|(?:discount|tips?|vat|tax)\s+on)\s*$)"));
    return re;
}

// The optional unit takes two to twelve letters and a space before the operator: "100 usd +"
// matches, "5 m +" does not.
const QRegularExpression& pendingOpRe()
{
    static const QRegularExpression re = Syntax::compileWhole(
        QStringLiteral(R"(^\s*[$€£¥₹₩₽₪₫₦฿₴₱]?\s*-?[\d,.' ]+\s*(?:[a-z]{2,12}\s+)?[+\-*\/]\s*$)"));
    return re;
}

// A space between a digit and a group of exactly three digits.
const QRegularExpression& groupSpace()
{
    // The digits on both sides are only looked at, so the match is the space alone. "1 0000" has
    // none, because a fourth digit follows.
    static const QRegularExpression re = Syntax::compile(QStringLiteral(R"((?<=\d) (?=\d{3}(?!\d)))"));
    return re;
}

const QRegularExpression& valueAndUnit()
{
    static const QRegularExpression re = Syntax::compileWhole(QStringLiteral(R"((-?[\d,]*\.?\d+)\s*(.*))"));
    return re;
}

// Digits with at most one decimal point, or a percentage of them: what
// reads the same in any place of a question.
bool standsAlone(QStringView value)
{
    if (value.endsWith(u'%'))
        value.chop(1);
    // Rejects an empty value, a lone "%", ".5" and "5.", which are then bracketed.
    if (value.isEmpty() || value.front() == u'.' || value.back() == u'.')
        return false;
    bool point = false;
    for (QChar c : value) {
        // A second point falls through to the digit test and fails it, so "1.2.3" is refused; a
        // minus sign fails there too.
        if (c == u'.' && !point)
            point = true;
        else if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// A line's value put into a later line keeps to itself: "@1^2" with line 1
// at 3 m means (3 m)^2, and with line 1 at -3, (-3)^2.
QString referenced(const QString& value)
{
    return standsAlone(value) ? value : u'(' + value + u')';
}

} // namespace

const QRegularExpression& signedPercent()
{
    static const QRegularExpression re = Syntax::compileWhole(QStringLiteral(R"(^[+-]?\d[\d,]*(?:\.\d+)?%$)"));
    return re;
}

const QRegularExpression& aggregateWord()
{
    // The lookahead leaves out "sum of ..." and "sum(...)", where the word has operands of its own
    // and does not mean the block.
    static const QRegularExpression re = Syntax::compile(
        QStringLiteral(R"((?i)\b(sum|total|average|avg|mean|min|max|count|median)\b(?!\s*(?:of\b|\()))"));
    return re;
}

// The match must come from this same expression, since its offsets are used to look at what stands
// before the word.
bool readsAsMinutes(QStringView expression, const QRegularExpressionMatch& match)
{
    if (match.capturedView(1).compare(u"min", Qt::CaseInsensitive) != 0)
        return false;
    QStringView before = expression.first(match.capturedStart());
    while (!before.isEmpty() && before.back().isSpace())
        before.chop(1);
    if (before.isEmpty())
        return false;
    if (before.back().isDigit() || before.back() == u'/')
        return true;
    // Walks back over the letters just before "min": "5 km in min" gives "in", while "5 + min"
    // gives an empty word, which equals none in the list.
    qsizetype start = before.size();
    while (start > 0 && before[start - 1].isLetter())
        --start;
    const QStringView word = before.sliced(start);
    for (const char16_t* w : {u"in", u"to", u"as", u"into", u"per"})
        if (word.compare(QStringView(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool hasAsciiLetter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    });
}

QString withoutGrouping(const QString& text)
{
    return QString(text).remove(u',');
}

QString fullValue(const LineResult& r)
{
    return r.value ? *r.value : withoutGrouping(r.display.value_or(QString()));
}

// 1234 beside "1,234" is dropped, as fullValue() gets it back by removing the comma; 0.3333 beside
// "0.33" must be kept, or later lines would work with the rounded figure.
std::optional<QString> beside(const QString& display, const QString& full)
{
    return full == withoutGrouping(display) ? std::nullopt : std::optional(full);
}

QString normalisedOperators(QString text)
{
    text.replace(u'×', u'*');
    text.replace(u'÷', u'/');
    text.replace(QChar(0x2212), u'-');
    return Syntax::trimmed(text);
}

// The keys are lowercase and the lookup is case-sensitive, so a word has to be lowered before it
// is looked up.
const QHash<QString, QString>& aggregates()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("sum"), QStringLiteral("sum")},
        {QStringLiteral("total"), QStringLiteral("sum")},
        {QStringLiteral("average"), QStringLiteral("average")},
        {QStringLiteral("avg"), QStringLiteral("average")},
        {QStringLiteral("mean"), QStringLiteral("average")},
        {QStringLiteral("min"), QStringLiteral("min")},
        {QStringLiteral("max"), QStringLiteral("max")},
        {QStringLiteral("count"), QStringLiteral("count")},
        {QStringLiteral("median"), QStringLiteral("median")},
    };
    return table;
}

// References count from 1, currentIndex from 0. With "-3" as the first value and currentIndex 1,
// "@1 + 2" becomes "(-3) + 2", while "@2" stays as written because it names the line itself.
LineRefs withLineRefs(const QString& text, const QList<std::optional<QString>>& lineValues, qsizetype currentIndex)
{
    LineRefs out{text, false};
    if (lineValues.isEmpty())
        return out;
    if (!text.contains(u'@') && !text.contains(QStringLiteral("line"), Qt::CaseInsensitive))
        return out;

    const auto resolve = [&](const QString& number, const QString& fallback) -> QString {
        qint64 n = 0;
        const QByteArray digits = number.toUtf8();
        // A number too large for 64 bits fails here, and the reference then stays in the text as
        // it was.
        const auto [end, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), n);
        if (ec != std::errc() || end != digits.constData() + digits.size())
            return fallback;
        const qint64 index = n - 1;
        if (index < 0 || index >= currentIndex || index >= lineValues.size() || !lineValues[index])
            return fallback;
        out.used = true;
        QString value = *lineValues[index];
        // Without its plus, "+5%" is "5%", which stands alone and needs no brackets.
        if (value.startsWith(u'+'))
            value.remove(0, 1);
        return referenced(value);
    };

    const auto replaceAll = [](const QString& subject, const QRegularExpression& re, const auto& replacement) {
        QString result;
        qsizetype copied = 0;
        auto it = re.globalMatch(subject);
        while (it.hasNext()) {
            const auto m = it.next();
            result += QStringView(subject).sliced(copied, m.capturedStart() - copied);
            result += replacement(m);
            copied = m.capturedEnd();
        }
        // Still 0 only when nothing matched, since even a match at the very start moves it past
        // the matched text.
        if (copied == 0)
            return subject;
        result += QStringView(subject).sliced(copied);
        return result;
    };

    // Group 1 is text that the match took in ahead of the reference, so it is put back. The second
    // pass then reads the result of this one.
    QString step = replaceAll(text, Syntax::lineRefPattern(), [&](const QRegularExpressionMatch& m) {
        return m.captured(1) + resolve(m.captured(2), u'@' + m.captured(2));
    });
    out.text = replaceAll(step, lineWordRef(), [&](const QRegularExpressionMatch& m) {
        return resolve(m.captured(1), m.captured());
    });
    return out;
}

bool isContinuation(const QString& text)
{
    return continuationRe().match(text.toLower()).hasMatch();
}

bool isPendingPrefix(const QString& text)
{
    // Both patterns end in "%" and a word, or in an operator.
    const bool mayWait = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'%' || c == u'+' || c == u'-' || c == u'*' || c == u'/';
    });
    if (!mayWait)
        return false;
    const QString lower = text.toLower();
    return pendingPercentRe().match(lower).hasMatch() || pendingOpRe().match(lower).hasMatch();
}

// Commas and both apostrophes go first, then the group spaces: "1'250 000 usd" becomes "1250 000
// usd", then "1250000 usd". The space before the unit stays, as no digits follow it.
QString compactAmount(const QString& text)
{
    QString plain = text;
    plain.remove(u',');
    plain.remove(u'\'');
    plain.remove(QChar(0x2019));
    if (!plain.contains(u' '))
        return plain;
    // Taken from the left, removing a group space never changes whether a
    // later space joins a group (it keeps its digit before and its three
    // digits after), so one pass over the text as given removes them all:
    // "1 000 000" is "1000000".
    QString out;
    out.reserve(plain.size());
    qsizetype copied = 0;
    for (auto it = groupSpace().globalMatch(plain); it.hasNext();) {
        const auto m = it.next();
        out.append(QStringView(plain).sliced(copied, m.capturedStart() - copied));
        copied = m.capturedEnd();
    }
    out.append(QStringView(plain).sliced(copied));
    return out;
}

// "1,250.5 USD" gives 1250.5 and "usd"; a number without a unit gives an empty one. Lowercasing
// lets units be compared as plain strings.
std::optional<Amount> amount(const QString& text)
{
    const auto m = valueAndUnit().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QByteArray digits = withoutGrouping(m.captured(1)).toUtf8();
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    // Also refuses a number outside the range of a double, so the caller gets nothing instead of a
    // wrong value.
    if (ec != std::errc() || end != digits.constData() + digits.size())
        return std::nullopt;
    return Amount{value, Syntax::trimmed(m.captured(2)).toLower()};
}

} // namespace LineText

// SPDX-License-Identifier: MIT
// The line pipeline: one pass over a sheet, turning each line into a result
// and keeping what later lines build on (line values, names, the last
// answer, the current block's values).
#include "engine/CalcEngine.h"

#include "engine/ScriptContext.h"

#include <algorithm>
#include <charconv>

using Kind = LineResult::Kind;

namespace {

const QRegularExpression& signedPercent()
{
    static const QRegularExpression re = Syntax::compileWhole(QStringLiteral(R"(^[+-]?\d[\d,]*(?:\.\d+)?%$)"));
    return re;
}

const QRegularExpression& lineWordRef()
{
    static const QRegularExpression re = Syntax::compile(QStringLiteral(R"((?i)\bline([1-9]\d*)\b)"));
    return re;
}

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

const QRegularExpression& pendingOpRe()
{
    static const QRegularExpression re = Syntax::compileWhole(
        QStringLiteral(R"(^\s*[$€£¥₹₩₽₪₫₦฿₴₱]?\s*-?[\d,.' ]+\s*(?:[a-z]{2,12}\s+)?[+\-*\/]\s*$)"));
    return re;
}

const QRegularExpression& numberAndUnit()
{
    static const QRegularExpression re = Syntax::compileWhole(QStringLiteral(
        R"(\s*-?(?:\d{1,3}(?:[ ,']\d{3})+|\d[\d,]*)(?:\.\d+)?\s*([A-Za-z][A-Za-z ]{0,15}))"));
    return re;
}

// A space between a digit and a group of exactly three digits.
const QRegularExpression& groupSpace()
{
    static const QRegularExpression re = Syntax::compile(QStringLiteral(R"((?<=\d) (?=\d{3}(?!\d)))"));
    return re;
}

const QRegularExpression& valueAndUnit()
{
    static const QRegularExpression re = Syntax::compileWhole(QStringLiteral(R"((-?[\d,]*\.?\d+)\s*(.*))"));
    return re;
}

const QRegularExpression& bare()
{
    static const QRegularExpression re = Syntax::compileWhole(QStringLiteral(
        R"(^[$€£¥₹₩₽₪₫₦฿₴₱]?\s*-?(?:\d{1,3}(?:[ ,']\d{3})+|\d[\d,]*)(?:\.\d+)?(?:[kmbKMB]\b)?\s*[A-Za-z$€£¥₹₩₽₪₫₦฿₴₱]{0,12}$)"));
    return re;
}

const QRegularExpression& proseQuestionStart()
{
    static const QRegularExpression re = Syntax::compile(QStringLiteral(
        R"(^(?:what|how|when|where|why|who|which|is|are|do|does|did|can|could|should|will|would|convert|calculate|explain|define)\b)"));
    return re;
}

const QRegularExpression& trailingSymAmount()
{
    static const QRegularExpression re = Syntax::compileWhole(QStringLiteral(
        R"(^[A-Za-z][A-Za-z0-9 '&.,\-]{0,40}\s+([$€£¥₹₩₽₪₫₦฿₴₱]\s*-?(?:\d{1,3}(?:[ ,']\d{3})+|\d[\d,]*)(?:\.\d+)?(?:[kmbKMB]\b)?|-?(?:\d{1,3}(?:[ ,']\d{3})+|\d[\d,]*)(?:\.\d+)?(?:[kmbKMB]\b)?\s*[$€£¥₹₩₽₪₫₦฿₴₱])$)"));
    return re;
}

const QRegularExpression& trailingWordAmount()
{
    static const QRegularExpression re = Syntax::compileWhole(QStringLiteral(
        R"(^[A-Za-z][A-Za-z0-9 '&.,\-]{0,40}\s+(-?(?:\d{1,3}(?:[ ,']\d{3})+|\d[\d,]*)(?:\.\d+)?(?:[kmbKMB]\b)?\s+[A-Za-z]{2,12})$)"));
    return re;
}

const QRegularExpression& currencyDisplay()
{
    static const QRegularExpression re = Syntax::compile(QStringLiteral(R"(\s[A-Z]{3}$)"));
    return re;
}

const QRegularExpression& aggregateWord()
{
    static const QRegularExpression re = Syntax::compile(
        QStringLiteral(R"((?i)\b(sum|total|average|avg|mean|min|max|count|median)\b(?!\s*(?:of\b|\()))"));
    return re;
}

// "30 min", "km/min", "in min": after a number, a slash or a word that
// converts or divides, "min" is minutes, which the block's minimum must not
// replace.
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
    qsizetype start = before.size();
    while (start > 0 && before[start - 1].isLetter())
        --start;
    const QStringView word = before.sliced(start);
    for (const char16_t* w : {u"in", u"to", u"as", u"into", u"per"})
        if (word.compare(QStringView(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A name as a whole word, for keeping stored expressions free of names.
const QRegularExpression& nameWord()
{
    static const QRegularExpression re = Syntax::compile(QStringLiteral(R"((?<![\w])[A-Za-z][A-Za-z_]*(?![\w]))"));
    return re;
}

// Whether text can start with an amount: a digit, a sign, a currency sign
// or a space. Answers the patterns of amounts cheaply for the many lines
// that start with a word or a bracket.
bool mayStartAmount(const QString& text)
{
    if (text.isEmpty())
        return false;
    const char16_t c = text.front().unicode();
    if (c >= 0x80)
        return true;   // a currency sign, a digit or a space of another script
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'$' || c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Whether text may hold a digit: an ASCII one or any character past ASCII
// (the patterns take digits of every script). Most notes hold none, and the
// amount patterns that all need one are not tried on them.
bool mayHoldDigit(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x80 || c.isDigit(); });
}

bool hasAsciiLetter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    });
}

// Whether text can end in the unit of a number and its unit: it ends in an
// ASCII letter or a space and holds a letter. "2,400" and "1,250 + 300"
// do not.
bool mayEndInUnit(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar last = text.back();
    const bool letterOrSpace = (last >= u'a' && last <= u'z') || (last >= u'A' && last <= u'Z') || last == u' ';
    return letterOrSpace && hasAsciiLetter(text);
}

QString withoutGrouping(const QString& text)
{
    return QString(text).remove(u',');
}

// A negative last answer continued keeps its sign to itself: "^2" below
// -3 means (-3)^2.
QString inserted(const QString& value)
{
    return value.startsWith(u'-') ? u'(' + value + u')' : value;
}

// Digits with at most one decimal point, or a percentage of them: what
// reads the same in any place of a question.
bool standsAlone(QStringView value)
{
    if (value.endsWith(u'%'))
        value.chop(1);
    if (value.isEmpty() || value.front() == u'.' || value.back() == u'.')
        return false;
    bool point = false;
    for (QChar c : value) {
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

// What later lines read of a result with a display: its full value, or the
// display without grouping.
QString fullValue(const LineResult& r)
{
    return r.value ? *r.value : withoutGrouping(r.display.value_or(QString()));
}

// The full value to keep beside a display, when it differs from what the
// display reads as.
std::optional<QString> beside(const QString& display, const QString& full)
{
    return full == withoutGrouping(display) ? std::nullopt : std::optional(full);
}

QString lineCount(qsizetype n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"));
}

QString normalisedOperators(QString text)
{
    text.replace(u'×', u'*');
    text.replace(u'÷', u'/');
    text.replace(QChar(0x2212), u'-');
    return Syntax::trimmed(text);
}

// Up to this length the script's running sum asks the whole question.
constexpr qsizetype shortSumLength = 300;

bool isAnswerLike(Kind kind)
{
    return kind == Kind::Answer || kind == Kind::Assignment;
}

} // namespace

const QHash<QString, QString>& CalcEngine::aggregates()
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

CalcEngine::LineRefs CalcEngine::withLineRefs(const QString& text, const QList<std::optional<QString>>& lineValues,
                                              qsizetype currentIndex)
{
    LineRefs out{text, false};
    if (lineValues.isEmpty())
        return out;
    if (!text.contains(u'@') && !text.contains(QStringLiteral("line"), Qt::CaseInsensitive))
        return out;

    const auto resolve = [&](const QString& number, const QString& fallback) -> QString {
        qint64 n = 0;
        const QByteArray digits = number.toUtf8();
        const auto [end, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), n);
        if (ec != std::errc() || end != digits.constData() + digits.size())
            return fallback;
        const qint64 index = n - 1;
        if (index < 0 || index >= currentIndex || index >= lineValues.size() || !lineValues[index])
            return fallback;
        out.used = true;
        QString value = *lineValues[index];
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
        if (copied == 0)
            return subject;
        result += QStringView(subject).sliced(copied);
        return result;
    };

    QString step = replaceAll(text, Syntax::lineRefPattern(), [&](const QRegularExpressionMatch& m) {
        return m.captured(1) + resolve(m.captured(2), u'@' + m.captured(2));
    });
    out.text = replaceAll(step, lineWordRef(), [&](const QRegularExpressionMatch& m) {
        return resolve(m.captured(1), m.captured());
    });
    return out;
}

bool CalcEngine::isContinuation(const QString& text)
{
    return continuationRe().match(text.toLower()).hasMatch();
}

bool CalcEngine::isPendingPrefix(const QString& text)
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

QString CalcEngine::compactAmount(const QString& text)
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

std::optional<CalcEngine::Amount> CalcEngine::amount(const QString& text)
{
    const auto m = valueAndUnit().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QByteArray digits = withoutGrouping(m.captured(1)).toUtf8();
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    if (ec != std::errc() || end != digits.constData() + digits.size())
        return std::nullopt;
    return Amount{value, Syntax::trimmed(m.captured(2)).toLower()};
}

std::optional<LineResult> CalcEngine::answer(const QString& text, ScriptContext& api)
{
    if (mayStartAmount(text) && mayEndInUnit(text)) {
        if (const auto m = numberAndUnit().match(text); m.hasMatch()) {
            auto r = ask(compactAmount(text) + QStringLiteral(" in ") + m.captured(1), api);
            if (r && r->kind == Kind::Answer)
                return r;
        }
    }
    auto r = ask(text, api);
    if (r && r->kind == Kind::Answer)
        return r;
    if (auto bareAmount = amount(text, api))
        return bareAmount;
    if (r)
        return r;
    return trailingCurrencyAmount(text, api);
}

std::optional<LineResult> CalcEngine::amount(const QString& text, ScriptContext& api)
{
    if (!mayStartAmount(text) || !bare().match(text).hasMatch())
        return std::nullopt;
    const auto r = ask(compactAmount(text) + QStringLiteral(" * 1"), api);
    if (!r || r->kind != Kind::Answer)
        return std::nullopt;
    return LineResult{Kind::Answer, r->display, std::nullopt, std::nullopt, false, r->value};
}

std::optional<LineResult> CalcEngine::trailingCurrencyAmount(const QString& text, ScriptContext& api)
{
    const QString t = Syntax::trimmed(text);
    if (t.isEmpty() || !mayHoldDigit(t))
        return std::nullopt;
    if (proseQuestionStart().match(t.toLower()).hasMatch())
        return std::nullopt;
    for (QChar c : QStringLiteral("+*/^=()%:")) {
        if (t.contains(c))
            return std::nullopt;
    }
    if (const auto m = trailingSymAmount().match(t); m.hasMatch())
        return amount(m.captured(1), api);
    if (const auto m = trailingWordAmount().match(t); m.hasMatch()) {
        auto r = amount(m.captured(1), api);
        if (r && r->display && currencyDisplay().match(*r->display).hasMatch())
            return r;
    }
    return std::nullopt;
}

std::optional<LineResult> CalcEngine::assign(const QString& name, const QString& expression, Names& vars,
                                             ScriptContext& api, Syntax::Sign sign)
{
    const auto r = answer(expression, api);
    if (!r || r->kind != Kind::Answer) {
        if (sign == Syntax::Sign::Colon)
            return std::nullopt;
        return LineResult{Kind::Error, std::nullopt, std::nullopt, name, false};
    }

    const QString key = name.toLower();
    QString value;
    QString shown;
    if (r->display && Syntax::isNumber(*r->display)) {
        // The name holds the number in full, not as it is shown rounded.
        value = fullValue(*r);
        shown = withoutGrouping(*r->display);
    } else {
        // The expression is stored and read again wherever the name is used.
        // Names in it are put in by value now, so that "x := x + $1" means
        // the x before this line and a name can never stand for itself.
        value = expression;
        if (!vars.isEmpty()) {
            QString resolved;
            qsizetype copied = 0;
            auto it = nameWord().globalMatch(expression);
            while (it.hasNext()) {
                const auto m = it.next();
                const auto found = vars.constFind(m.captured().toLower());
                if (found == vars.cend())
                    continue;
                resolved += QStringView(expression).sliced(copied, m.capturedStart() - copied);
                resolved += u'(' + found->value + u')';
                copied = m.capturedEnd();
            }
            if (copied > 0)
                value = resolved + expression.sliced(copied);
        }
        shown = value;
    }

    vars.insert(key, {value, shown});
    if (api.defineName(key, value))
        return LineResult{Kind::Assignment, r->display, r->detail, key, r->derived, r->value};

    vars.remove(key);
    if (sign != Syntax::Sign::Define)
        return std::nullopt;
    return LineResult{Kind::Error, std::nullopt,
                      QStringLiteral("“") + name + QStringLiteral("” is a word reckonette already reads, so it can't be a name"),
                      name, false};
}

std::optional<CalcEngine::Figure> CalcEngine::sum(Block& block)
{
    const QStringList& values = block.values;
    if (values.isEmpty())
        return std::nullopt;
    if (values.size() == 1)
        return Figure{values.front(), beside(values.front(), block.full.front())};
    if (!m_context)
        return std::nullopt;
    for (; block.measured < values.size(); ++block.measured)
        block.questionLength += (block.measured ? 3 : 0) + block.full[block.measured].size();
    // The running sum asks a short block's question whole anyway: asked
    // here, a sheet of short blocks never reads the script's running sums.
    const bool shortQuestion = block.summed == 0 && block.questionLength <= shortSumLength;
    if (m_context->hasRunningSum() && !shortQuestion) {
        const QStringList added = block.full.mid(block.summed);
        const bool fresh = block.summed == 0;
        block.summed = values.size();
        const auto r = m_context->runningSum(added, fresh);
        if (!r)
            return std::nullopt;
        return Figure{*r->head, r->value};
    }
    const auto r = ask(block.full.join(QStringLiteral(" + ")), *m_context);
    if (r && r->kind == Kind::Answer && r->display)
        return Figure{*r->display, r->value};
    return std::nullopt;
}

LineResult CalcEngine::aggregate(const QString& kind, Block& block)
{
    const QStringList& values = block.values;
    const qsizetype n = values.size();
    LineResult result{Kind::Total, std::nullopt, std::nullopt, std::nullopt, false};
    const QString success = kind + QStringLiteral(" of ") + lineCount(n);
    const auto fail = [&](const QString& message) {
        result.detail = message;
        return result;
    };
    const auto succeed = [&](const QString& display, const QString& detail, std::optional<QString> value = {}) {
        result.display = display;
        result.detail = detail;
        result.value = std::move(value);
        return result;
    };

    if (n == 0)
        return fail(QStringLiteral("No answers above to work from"));
    if (kind == u"count")
        return succeed(QString::number(n), QStringLiteral("answers above"));
    if (kind == u"average") {
        const auto s = sum(block);
        if (!s)
            return fail(QStringLiteral("The lines above can't be added together"));
        std::optional<LineResult> r;
        if (m_context)
            r = ask(u'(' + s->value.value_or(withoutGrouping(s->display)) + QStringLiteral(") / ") + QString::number(n),
                    *m_context);
        if (r && r->kind == Kind::Answer && r->display)
            return succeed(*r->display, success, r->value);
        return fail(QStringLiteral("The lines above can't be averaged"));
    }
    if (kind == u"min" || kind == u"max" || kind == u"median") {
        // Ranked by their full values; shown as the lines show them.
        struct Ranked {
            double value;
            QString text;
            QString full;
        };
        QList<Ranked> ranked;
        ranked.reserve(n);
        std::optional<QString> unit;
        for (qsizetype i = 0; i < n; ++i) {
            const auto a = amount(block.full[i]);
            if (!a || (unit && *unit != a->unit))
                return fail(QStringLiteral("The lines above are in different units"));
            unit = a->unit;
            ranked.append({a->value, values[i], block.full[i]});
        }
        const auto chosen = [&](const Ranked& r) { return succeed(r.text, success, beside(r.text, r.full)); };
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Ranked& a, const Ranked& b) { return a.value < b.value; });
        if (kind == u"min")
            return chosen(ranked.front());
        if (kind == u"max")
            return chosen(ranked.back());
        const qsizetype m = n / 2;
        if (n % 2 == 1)
            return chosen(ranked[m]);
        std::optional<LineResult> r;
        if (m_context)
            r = ask(u'(' + ranked[m - 1].full + QStringLiteral(" + ") + ranked[m].full + QStringLiteral(") / 2"),
                    *m_context);
        if (r && r->kind == Kind::Answer && r->display)
            return succeed(*r->display, success, r->value);
        return fail(QStringLiteral("The middle two can't be averaged"));
    }
    if (const auto s = sum(block))
        return succeed(s->display, success, s->value);
    return fail(QStringLiteral("The lines above can't be added together"));
}

QString CalcEngine::withAggregates(const QString& expression, Block& block, const Names& names)
{
    if (block.values.isEmpty())
        return expression;
    auto it = aggregateWord().globalMatch(expression);
    if (!it.hasNext())
        return expression;
    QString out;
    qsizetype copied = 0;
    while (it.hasNext()) {
        const auto m = it.next();
        if (readsAsMinutes(expression, m))
            continue;
        // "total := cabin + food" then "total / 4": the name, not the block.
        const QString word = m.captured(1).toLower();
        if (names.contains(word))
            continue;
        const QString kind = aggregates().value(word, QStringLiteral("sum"));
        const LineResult r = aggregate(kind, block);
        out += QStringView(expression).sliced(copied, m.capturedStart() - copied);
        out += r.display ? u'(' + fullValue(r) + u')' : m.captured();
        copied = m.capturedEnd();
    }
    out += QStringView(expression).sliced(copied);
    return out;
}

SheetEvaluation CalcEngine::run(const QStringList& lines, Syntax::Sign sign, bool autoSubtotals)
{
    SheetEvaluation evaluation;
    if (!m_context) {
        evaluation.lines.reserve(lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            evaluation.lines.append({Kind::Error, std::nullopt, m_loadError, std::nullopt, false});
        return evaluation;
    }
    // A sheet asks thousands of questions: the script's context is entered
    // once for all of them.
    m_context->entered([&] { evaluation = runLines(lines, sign, autoSubtotals, *m_context); });
    return evaluation;
}

SheetEvaluation CalcEngine::runLines(const QStringList& lines, Syntax::Sign sign, bool autoSubtotals,
                                     ScriptContext& api)
{
    SheetEvaluation evaluation;
    evaluation.lines.reserve(lines.size());
    api.setSign(Syntax::rawValue(sign));
    api.forgetNames();
    api.setAnswer(std::nullopt);

    Names vars;
    QList<std::optional<QString>> lineValues;   // one entry per line, so "@N" always reads line N
    lineValues.reserve(lines.size());
    Block block;
    bool noAutoSubtotal = false;
    std::optional<QString> lastAnswer;
    std::optional<QString> pendingPrefix;

    const auto makeSubtotal = [&]() -> std::optional<LineResult> {
        if (!autoSubtotals || noAutoSubtotal || block.values.size() <= 1)
            return std::nullopt;
        const auto s = sum(block);
        if (!s)
            return std::nullopt;
        return LineResult{Kind::Subtotal, s->display,
                          QStringLiteral("subtotal of ") + QString::number(block.values.size()) + QStringLiteral(" lines"),
                          std::nullopt, false, s->value};
    };
    const auto hasAggregate = [&](const QString& text) {
        return !block.values.isEmpty() && hasAsciiLetter(text) && aggregateWord().match(text).hasMatch();
    };

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = Syntax::trimmed(lines[i]);

        if (line.isEmpty()) {
            const auto subtotal = makeSubtotal();
            evaluation.lines.append(subtotal.value_or(LineResult{}));
            lineValues.append(subtotal ? std::optional(fullValue(*subtotal)) : std::nullopt);
            block = Block{};
            noAutoSubtotal = false;
            lastAnswer.reset();
            pendingPrefix.reset();
            continue;
        }

        const Syntax::Parts parts = Syntax::split(line, sign);
        if (parts.isComment) {
            evaluation.lines.append({Kind::Comment, std::nullopt, std::nullopt, std::nullopt, false});
            lineValues.append(std::nullopt);
            pendingPrefix.reset();
            continue;
        }

        const QString expression = normalisedOperators(parts.expression);
        if (expression.isEmpty()) {
            evaluation.lines.append({Kind::Text, std::nullopt, std::nullopt, std::nullopt, false});
            lineValues.append(std::nullopt);
            pendingPrefix.reset();
            continue;
        }

        auto refs = withLineRefs(expression, lineValues, i);
        QString text = refs.text;
        const bool used = refs.used;

        std::optional<LineResult> result;
        bool waits = false;

        if (parts.variable) {
            const QString t = hasAggregate(text) ? withAggregates(text, block, vars) : text;
            if (auto r = assign(*parts.variable, t, vars, api, sign)) {
                r->derived = used || t != text;
                result = r;
            } else if (sign == Syntax::Sign::Equals) {
                // The script read the expression but not the name: read
                // the whole line, "a == b"-style questions included.
                text = withLineRefs(normalisedOperators(line), lineValues, i).text;
            }
        }

        if (!result && pendingPrefix) {
            auto r = answer(*pendingPrefix + u' ' + text, api);
            if (r && r->kind == Kind::Answer) {
                r->derived = used || r->derived;
                result = r;
            }
        }

        if (!result) {
            const auto found = vars.constFind(text.toLower());
            if (found != vars.cend()) {
                const auto r = answer(found->value, api);
                LineResult bareName{r ? r->kind : Kind::Text, r ? r->display : std::nullopt, std::nullopt,
                                    r ? r->variable : std::nullopt, r ? r->derived : false,
                                    r ? r->value : std::nullopt};
                const QString signText = sign == Syntax::Sign::Colon ? QStringLiteral(":")
                                                                     : u' ' + Syntax::rawValue(sign);
                bareName.detail = text.toLower() + signText + u' ' + found->shown;
                result = bareName;
            }
        }

        if (!result) {
            const QString word = Syntax::trimmed(text.toLower());
            const auto found = aggregates().constFind(word);
            if (found != aggregates().cend())
                result = aggregate(*found, block);
        }

        std::optional<LineResult> plain;
        QString t;
        if (!result) {
            t = hasAggregate(text) ? withAggregates(text, block, vars) : text;
            plain = answer(t, api);
            if (plain && plain->kind == Kind::Answer) {
                result = plain;
                result->derived = used || t != text;
            }
        }

        if (!result && lastAnswer && isContinuation(text)) {
            auto r = answer(*lastAnswer + u' ' + text, api);
            if (r && r->kind == Kind::Answer) {
                r->derived = true;
                result = r;
            }
        }

        // A note that holds an aggregate word ("Total spend") stays a note:
        // the block's value put in for the word must not turn it into an
        // error when the line as written gets no reply at all.
        if (!result && plain && plain->kind == Kind::Error && t != text && !answer(text, api))
            plain.reset();
        // Asking the same question again would give the same reply: the
        // script's state has not changed since the plain reading.
        if (!result && plain)
            result = plain;

        if (!result) {
            result = LineResult{Kind::Text, std::nullopt, std::nullopt, std::nullopt, false};
            waits = isPendingPrefix(text);
        }

        // Record what later lines build on.
        const LineResult& r = *result;
        const bool valued = r.kind == Kind::Answer || r.kind == Kind::Assignment || r.kind == Kind::Total;
        const bool numeric = r.display && Syntax::isNumber(*r.display);
        const QString value = r.display ? fullValue(r) : QString();
        if (valued && r.display && (numeric || signedPercent().match(*r.display).hasMatch()))
            lineValues.append(value);
        else
            lineValues.append(std::nullopt);
        if (r.kind == Kind::Total || r.derived)
            noAutoSubtotal = true;
        // A total is the answer the user sees last, so "in eur" or "ans"
        // below it continue the total; it never joins the block's values.
        if ((isAnswerLike(r.kind) || r.kind == Kind::Total) && numeric) {
            api.setAnswer(value);
            lastAnswer = inserted(value);
            if (isAnswerLike(r.kind) && !r.derived) {
                block.values.append(*r.display);
                block.full.append(value);
            }
        }
        evaluation.lines.append(r);
        pendingPrefix = waits ? std::optional(text) : std::nullopt;
    }

    evaluation.trailingSubtotal = makeSubtotal();
    return evaluation;
}

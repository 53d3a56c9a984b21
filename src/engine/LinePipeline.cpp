// SPDX-License-Identifier: MIT
#include "engine/LinePipeline.h"

#include "engine/Answers.h"
#include "engine/LineText.h"
#include "engine/ScriptContext.h"

using Kind = LineResult::Kind;
using Answers::answer;
using LineText::fullValue;
using LineText::withLineRefs;
using LineText::withoutGrouping;

namespace {

// A name as a whole word, for keeping stored expressions free of names.
const QRegularExpression& nameWord()
{
    static const QRegularExpression re = Syntax::compile(QStringLiteral(R"((?<![\w])[A-Za-z][A-Za-z_]*(?![\w]))"));
    return re;
}

// A negative last answer continued keeps its sign to itself: "^2" below
// -3 means (-3)^2.
QString inserted(const QString& value)
{
    return value.startsWith(u'-') ? u'(' + value + u')' : value;
}

bool isAnswerLike(Kind kind)
{
    return kind == Kind::Answer || kind == Kind::Assignment;
}

} // namespace

const LinePipeline::Reading LinePipeline::readings[] = {
    &LinePipeline::namingLine,   &LinePipeline::afterDanglingPhrase, &LinePipeline::bareName,
    &LinePipeline::aggregateLine, &LinePipeline::plainExpression,    &LinePipeline::lastAnswerContinued,
    &LinePipeline::scriptReply,
};

LinePipeline::LinePipeline(ScriptContext& api, Syntax::Sign sign, bool autoSubtotals, bool totals)
    : m_api(api), m_sign(sign), m_autoSubtotals(autoSubtotals), m_totals(totals)
{
}

SheetEvaluation LinePipeline::run(const QStringList& lines)
{
    m_evaluation.lines.reserve(lines.size());
    m_lineValues.reserve(lines.size());
    m_api.setSign(Syntax::rawValue(m_sign));
    m_api.forgetNames();
    m_api.setAnswer(std::nullopt);

    for (qsizetype i = 0; i < lines.size(); ++i) {
        Line line{.index = i, .trimmed = Syntax::trimmed(lines[i])};
        if (line.trimmed.isEmpty()) {
            closeBlock();
            m_blockStart = i + 1;
            continue;
        }
        line.parts = Syntax::split(line.trimmed, m_sign);
        if (line.parts.isComment) {
            note({.kind = Kind::Comment});
            continue;
        }
        const QString expression = LineText::normalisedOperators(line.parts.expression);
        if (expression.isEmpty()) {
            note({.kind = Kind::Text});
            continue;
        }
        auto refs = withLineRefs(expression, m_lineValues, i);
        line.text = std::move(refs.text);
        line.used = refs.used;
        read(line);
    }

    m_evaluation.trailingSubtotal = makeSubtotal();
    keepTotal(lines.size());
    return std::move(m_evaluation);
}

void LinePipeline::read(Line& line)
{
    for (const Reading reading : readings) {
        if (auto result = (this->*reading)(line)) {
            record(std::move(*result));
            m_pendingPrefix.reset();
            return;
        }
    }
    record({.kind = Kind::Text});
    m_pendingPrefix = LineText::isPendingPrefix(line.text) ? std::optional(line.text) : std::nullopt;
}

// A blank line shows the subtotal of the block it closes, when there is one.
void LinePipeline::closeBlock()
{
    const auto subtotal = makeSubtotal();
    keepTotal(m_evaluation.lines.size());
    m_evaluation.lines.append(subtotal.value_or(LineResult{}));
    m_lineValues.append(subtotal ? std::optional(fullValue(*subtotal)) : std::nullopt);
    m_block = Block{};
    m_noAutoSubtotal = false;
    m_lastAnswer.reset();
    m_pendingPrefix.reset();
}

// The footer and the line menu show the block's total of the moment they
// look, without asking the script then: it is worked out here, from the
// sum the block keeps (which its subtotal has just asked for, when shown).
void LinePipeline::keepTotal(qsizetype end)
{
    if (!m_totals || end <= m_blockStart)
        return;
    if (const auto s = m_block.sum(m_api))
        m_evaluation.totals.append({m_blockStart, end - 1, s->display});
}

void LinePipeline::note(LineResult result)
{
    m_evaluation.lines.append(std::move(result));
    m_lineValues.append(std::nullopt);
    m_pendingPrefix.reset();
}

std::optional<LineResult> LinePipeline::namingLine(Line& line)
{
    if (!line.parts.variable)
        return std::nullopt;
    const QString t = hasAggregate(line.text) ? withAggregates(line.text) : line.text;
    if (auto r = assign(*line.parts.variable, t)) {
        r->derived = line.used || t != line.text;
        return r;
    }
    // The script read the expression but not the name: read the whole
    // line, "a == b"-style questions included.
    if (m_sign == Syntax::Sign::Equals)
        line.text = withLineRefs(LineText::normalisedOperators(line.trimmed), m_lineValues, line.index).text;
    return std::nullopt;
}

std::optional<LineResult> LinePipeline::afterDanglingPhrase(Line& line)
{
    if (!m_pendingPrefix)
        return std::nullopt;
    auto r = answer(*m_pendingPrefix + u' ' + line.text, m_api);
    if (!r || r->kind != Kind::Answer)
        return std::nullopt;
    r->derived = line.used || r->derived;
    return r;
}

std::optional<LineResult> LinePipeline::bareName(Line& line)
{
    const auto found = m_vars.constFind(line.text.toLower());
    if (found == m_vars.cend())
        return std::nullopt;
    const auto r = answer(found->value, m_api);
    const QString signText = m_sign == Syntax::Sign::Colon ? QStringLiteral(":") : u' ' + Syntax::rawValue(m_sign);
    return LineResult{
        .kind = r ? r->kind : Kind::Text,
        .display = r ? r->display : std::nullopt,
        .detail = line.text.toLower() + signText + u' ' + found->shown,
        .variable = r ? r->variable : std::nullopt,
        .derived = r ? r->derived : false,
        .value = r ? r->value : std::nullopt,
    };
}

std::optional<LineResult> LinePipeline::aggregateLine(Line& line)
{
    const auto found = LineText::aggregates().constFind(Syntax::trimmed(line.text.toLower()));
    if (found == LineText::aggregates().cend())
        return std::nullopt;
    return m_block.aggregate(*found, m_api);
}

std::optional<LineResult> LinePipeline::plainExpression(Line& line)
{
    line.asked = hasAggregate(line.text) ? withAggregates(line.text) : line.text;
    auto r = answer(line.asked, m_api);
    if (r && r->kind == Kind::Answer) {
        r->derived = line.used || line.asked != line.text;
        return r;
    }
    line.plain = std::move(r);
    return std::nullopt;
}

std::optional<LineResult> LinePipeline::lastAnswerContinued(Line& line)
{
    if (!m_lastAnswer || !LineText::isContinuation(line.text))
        return std::nullopt;
    auto r = answer(*m_lastAnswer + u' ' + line.text, m_api);
    if (!r || r->kind != Kind::Answer)
        return std::nullopt;
    r->derived = true;
    return r;
}

// The plain reading's reply, an error most often. Asking again would give
// the same reply: the script's state has not changed since.
std::optional<LineResult> LinePipeline::scriptReply(Line& line)
{
    // A note that holds an aggregate word ("Total spend") stays a note: the
    // block's value put in for the word must not turn it into an error when
    // the line as written gets no reply at all.
    if (line.plain && line.plain->kind == Kind::Error && line.asked != line.text && !answer(line.text, m_api))
        return std::nullopt;
    return line.plain;
}

// What later lines build on.
void LinePipeline::record(LineResult r)
{
    const bool valued = r.kind == Kind::Answer || r.kind == Kind::Assignment || r.kind == Kind::Total;
    const bool numeric = r.display && Syntax::isNumber(*r.display);
    const QString value = r.display ? fullValue(r) : QString();
    if (valued && r.display && (numeric || LineText::signedPercent().match(*r.display).hasMatch()))
        m_lineValues.append(value);
    else
        m_lineValues.append(std::nullopt);
    if (r.kind == Kind::Total || r.derived)
        m_noAutoSubtotal = true;
    // A total is the answer the user sees last, so "in eur" or "ans" below
    // it continue the total; it never joins the block's values.
    if ((isAnswerLike(r.kind) || r.kind == Kind::Total) && numeric) {
        m_api.setAnswer(value);
        m_lastAnswer = inserted(value);
        if (isAnswerLike(r.kind) && !r.derived)
            m_block.add(*r.display, value);
    }
    m_evaluation.lines.append(std::move(r));
}

std::optional<LineResult> LinePipeline::makeSubtotal()
{
    if (!m_autoSubtotals || m_noAutoSubtotal || m_block.size() <= 1)
        return std::nullopt;
    const auto s = m_block.sum(m_api);
    if (!s)
        return std::nullopt;
    return LineResult{
        .kind = Kind::Subtotal,
        .display = s->display,
        .detail = QStringLiteral("subtotal of ") + QString::number(m_block.size()) + QStringLiteral(" lines"),
        .value = s->value,
    };
}

bool LinePipeline::hasAggregate(const QString& text) const
{
    return !m_block.isEmpty() && LineText::hasAsciiLetter(text) && LineText::aggregateWord().match(text).hasMatch();
}

std::optional<LineResult> LinePipeline::assign(const QString& name, const QString& expression)
{
    const auto r = answer(expression, m_api);
    if (!r || r->kind != Kind::Answer) {
        if (m_sign == Syntax::Sign::Colon)
            return std::nullopt;
        return LineResult{.kind = Kind::Error, .variable = name};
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
        value = withNamesByValue(expression);
        shown = value;
    }

    m_vars.insert(key, {value, shown});
    if (m_api.defineName(key, value))
        return LineResult{.kind = Kind::Assignment,
                          .display = r->display,
                          .detail = r->detail,
                          .variable = key,
                          .derived = r->derived,
                          .value = r->value};

    m_vars.remove(key);
    if (m_sign != Syntax::Sign::Define)
        return std::nullopt;
    return LineResult{
        .kind = Kind::Error,
        .detail = QStringLiteral("“") + name + QStringLiteral("” is a word reckonette already reads, so it can't be a name"),
        .variable = name,
    };
}

// Names in an expression put in by value now, so that "x := x + $1" means
// the x before this line and a name can never stand for itself.
QString LinePipeline::withNamesByValue(const QString& expression) const
{
    if (m_vars.isEmpty())
        return expression;
    QString resolved;
    qsizetype copied = 0;
    auto it = nameWord().globalMatch(expression);
    while (it.hasNext()) {
        const auto m = it.next();
        const auto found = m_vars.constFind(m.captured().toLower());
        if (found == m_vars.cend())
            continue;
        resolved += QStringView(expression).sliced(copied, m.capturedStart() - copied);
        resolved += u'(' + found->value + u')';
        copied = m.capturedEnd();
    }
    if (copied == 0)
        return expression;
    return resolved + expression.sliced(copied);
}

QString LinePipeline::withAggregates(const QString& expression)
{
    if (m_block.isEmpty())
        return expression;
    auto it = LineText::aggregateWord().globalMatch(expression);
    if (!it.hasNext())
        return expression;
    QString out;
    qsizetype copied = 0;
    while (it.hasNext()) {
        const auto m = it.next();
        if (LineText::readsAsMinutes(expression, m))
            continue;
        // "total := cabin + food" then "total / 4": the name, not the block.
        const QString word = m.captured(1).toLower();
        if (m_vars.contains(word))
            continue;
        const QString kind = LineText::aggregates().value(word, QStringLiteral("sum"));
        const LineResult r = m_block.aggregate(kind, m_api);
        out += QStringView(expression).sliced(copied, m.capturedStart() - copied);
        out += r.display ? u'(' + fullValue(r) + u')' : m.captured();
        copied = m.capturedEnd();
    }
    out += QStringView(expression).sliced(copied);
    return out;
}

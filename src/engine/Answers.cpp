// SPDX-License-Identifier: MIT
#include "engine/Answers.h"

#include "engine/LineText.h"
#include "engine/ScriptContext.h"
#include "engine/Syntax.h"

#include <QStringList>

#include <algorithm>

using Kind = LineResult::Kind;
using LineText::compactAmount;
using LineText::hasAsciiLetter;

namespace Answers {

namespace {

const QRegularExpression& numberAndUnit()
{
    static const QRegularExpression re = Syntax::compileWhole(QStringLiteral(
        R"(\s*-?(?:\d{1,3}(?:[ ,']\d{3})+|\d[\d,]*)(?:\.\d+)?\s*([A-Za-z][A-Za-z ]{0,15}))"));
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

// The answer's explanation, with the browser's words made ours.
std::optional<QString> explanation(const std::optional<QString>& detail, const std::optional<QString>& echo)
{
    QStringList parts;
    for (const auto& part : {detail, echo}) {
        if (part) {
            QString text = *part;
            text.replace(QStringLiteral("in this browser"), replacementPhrase());
            parts.append(text);
        }
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u'\n');
}

// A bare amount ("$1,200", "1 000 kg") as the script shows it.
std::optional<LineResult> bareAmount(const QString& text, ScriptContext& api)
{
    if (!mayStartAmount(text) || !bare().match(text).hasMatch())
        return std::nullopt;
    const auto r = ask(compactAmount(text) + QStringLiteral(" * 1"), api);
    if (!r || r->kind != Kind::Answer)
        return std::nullopt;
    return LineResult{.kind = Kind::Answer, .display = r->display, .value = r->value};
}

// An amount behind a label: "Rent $1,200", "Flights 300 eur".
std::optional<LineResult> trailingCurrencyAmount(const QString& text, ScriptContext& api)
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
        return bareAmount(m.captured(1), api);
    if (const auto m = trailingWordAmount().match(t); m.hasMatch()) {
        auto r = bareAmount(m.captured(1), api);
        if (r && r->display && currencyDisplay().match(*r->display).hasMatch())
            return r;
    }
    return std::nullopt;
}

} // namespace

QString replacementPhrase()
{
    return QStringLiteral("in reckonette");
}

std::optional<LineResult> ask(const QString& question, ScriptContext& api)
{
    const auto reply = api.evaluate(question);
    if (!reply)
        return std::nullopt;
    if (reply->err) {
        QString detail = *reply->err;
        if (reply->detail)
            detail += u'\n' + *reply->detail;
        return LineResult{.kind = Kind::Error, .detail = detail};
    }
    if (reply->head)
        return LineResult{.kind = Kind::Answer,
                          .display = reply->head,
                          .detail = explanation(reply->detail, reply->echo),
                          .value = reply->value};
    return std::nullopt;
}

std::optional<LineResult> answer(const QString& text, ScriptContext& api)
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
    if (auto amount = bareAmount(text, api))
        return amount;
    if (r)
        return r;
    return trailingCurrencyAmount(text, api);
}

} // namespace Answers

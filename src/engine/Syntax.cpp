// SPDX-License-Identifier: MIT
#include "engine/Syntax.h"

namespace Syntax {

namespace {

// Takes lines of a sheet apart and says what each piece is. split() sorts a line into comment,
// assignment, label or plain expression, with the caller's Sign choosing the assignment pattern;
// roles() starts from that result, then cuts the rest into tokens and gives them roles. isNumber()
// is separate and judges a whole text. Patterns are built on first use through compile() or
// compileWhole() and kept in function statics. Ranges count UTF-16 units from the start of the
// line as given.
const QRegularExpression& assignmentPattern()
{
    // split() reads the groups by number: 2 is the name, 3 the sign with the white space around
    // it, 4 the expression. "rate := 5" gives "rate", " := " and "5". A name has at most 24
    // characters and no digits.
    static const QRegularExpression re =
        compileWhole(QStringLiteral(R"(^(\s*)([A-Za-z][A-Za-z_]{0,23})(\s*:=\s*)(.*)$)"));
    return re;
}

const QRegularExpression& colonAssignmentPattern()
{
    // The lookahead keeps "a := 5" from being read as a colon followed by the expression "= 5".
    static const QRegularExpression re =
        compileWhole(QStringLiteral(R"(^(\s*)([A-Za-z][A-Za-z_]{0,23})(\s*:(?!=)\s*)(.*)$)"));
    return re;
}

const QRegularExpression& equalsAssignmentPattern()
{
    // The lookahead refuses "a == 5", which is then no assignment.
    static const QRegularExpression re =
        compileWhole(QStringLiteral(R"(^(\s*)([A-Za-z][A-Za-z_]{0,23})(\s*=(?!=)\s*)(.*)$)"));
    return re;
}

const QRegularExpression& labelledPattern()
{
    // White space must follow the colon, so "at 12:30" has no label. Group 1 takes in the
    // indentation and the colon.
    static const QRegularExpression re =
        compileWhole(QStringLiteral(R"(^(\s*[A-Za-z][A-Za-z0-9 '&.\-]{0,30}:)(\s+)(.*)$)"));
    return re;
}

const QRegularExpression& numberPattern()
{
    // The number must end in a digit and a unit needs white space before it: "1,200.5 km" matches,
    // "5." and "5km" do not. asciiNumber() repeats these rules by hand, so the two must change
    // together.
    static const QRegularExpression re = compileWhole(
        QStringLiteral(R"(^-?[\d,]*\.?\d+(?:\s+[A-Za-z%°µ\/²³][A-Za-z%°µ\/²³ ]*)?$)"));
    return re;
}

const QRegularExpression& tokenPattern()
{
    // Alternatives are tried from the left. The suffix letter counts only at the end of a word:
    // "2k" is one token, while "2km" gives "2" and "km".
    static const QRegularExpression re = compile(QStringLiteral(
        R"(@[1-9]\d*\b|\d[\d,]*(?:\.\d+)?(?:[kmbKMB]\b)?|[A-Za-z_][A-Za-z_']*|[+\-*\/×÷^=%()−$€£¥₹₩₽₪₫₦฿₴₱])"));
    return re;
}

// Holds the same characters as the last alternative of tokenPattern(). One missing here would
// still be cut out as a token, but roles() would not mark it as a symbol.
const QString& symbolCharacters()
{
    static const QString s = QStringLiteral("+-*/×÷^=%()−$€£¥₹₩₽₪₫₦฿₴₱");
    return s;
}

const QString& currencySigns()
{
    static const QString s = QStringLiteral("$€£¥₹₩₽₪₫₦฿₴₱");
    return s;
}

const QRegularExpression& signPattern(Sign sign)
{
    switch (sign) {
    case Sign::Colon:
        return colonAssignmentPattern();
    case Sign::Equals:
        return equalsAssignmentPattern();
    case Sign::Define:
        break;
    }
    return assignmentPattern();
}

TextRange capturedRange(const QRegularExpressionMatch& m, int group)
{
    return {m.capturedStart(group), m.capturedLength(group)};
}

// Joins a surrogate pair into one code point, so that characters beyond U+FFFF are classed
// rightly; an unpaired half is returned as it is.
char32_t codePointAt(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    return c.unicode();
}

// Needs i to be at least 1; roles() handles a token at the start of the line before calling this.
char32_t codePointBefore(const QString& text, qsizetype i)
{
    const QChar c = text.at(i - 1);
    if (c.isLowSurrogate() && i >= 2 && text.at(i - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(i - 2), c);
    return c.unicode();
}

bool startsNumeric(const QString& token)
{
    return !token.isEmpty() && QChar::isNumber(codePointAt(token, 0));
}

bool startsWithCurrency(const QString& token)
{
    return !token.isEmpty() && currencySigns().contains(token.front());
}

} // namespace

QRegularExpression compile(const QString& pattern, QRegularExpression::PatternOptions extra)
{
    // With Unicode properties on, \d, \s and \b go by Unicode rather than ASCII alone.
    QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption | extra);
    re.optimize();
    return re;
}

QRegularExpression compileWhole(const QString& pattern, QRegularExpression::PatternOptions extra)
{
    // A bare $ also matches before a final line feed; the anchored form does not, so "5\n" is
    // refused as a number.
    return compile(QRegularExpression::anchoredPattern(pattern), extra);
}

QString rawValue(Sign sign)
{
    switch (sign) {
    case Sign::Colon:
        return QStringLiteral(":");
    case Sign::Equals:
        return QStringLiteral("=");
    case Sign::Define:
        break;
    }
    return QStringLiteral(":=");
}

std::optional<Sign> signFromText(QStringView text)
{
    for (Sign sign : allSigns) {
        // Compares the whole text, so a sign with spaces around it gives nullopt.
        if (text == rawValue(sign))
            return sign;
    }
    return std::nullopt;
}

bool isTrimmable(QChar c)
{
    // Takes in the no-break space, but not line feeds or carriage returns.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin]))
        ++begin;
    while (end > begin && isTrimmable(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

QString trimmed(const QString& text)
{
    // Returns the string itself when neither end needs trimming, which spares building a new one.
    if (text.isEmpty() || (!isTrimmable(text.front()) && !isTrimmable(text.back())))
        return text;
    return trimmed(QStringView(text));
}

Parts split(const QString& line, Sign sign)
{
    Parts parts;
    // Trimmed only to find an indented comment; the patterns below run on the untrimmed line, so
    // their ranges fit it.
    const QString bare = trimmed(line);
    if (bare.startsWith(u'#') || bare.startsWith(u"//")) {
        parts.isComment = true;
        return parts;
    }

    // Both patterns need their sign in the line, which most lines lack.
    if (line.contains(rawValue(sign))) {
        // Tried before the label because "rate: 5" fits both patterns under Sign::Colon, and the
        // assignment has to win. Under Sign::Define the same line becomes a label.
        const auto named = signPattern(sign).match(line);
        if (named.hasMatch()) {
            parts.variable = named.captured(2);
            parts.variableRange = capturedRange(named, 2);
            parts.assignRange = capturedRange(named, 3);
            parts.expression = named.captured(4);
            return parts;
        }
    }

    if (line.contains(u':')) {
        const auto labelled = labelledPattern().match(line);
        if (labelled.hasMatch()) {
            parts.label = capturedRange(labelled, 1);
            parts.expression = labelled.captured(3);
            return parts;
        }
    }

    parts.expression = line;
    return parts;
}

namespace {

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The number pattern read by hand for ASCII text, which most answers are:
// a sheet asks this of every answer. Other text (Unicode digits, spaces and
// unit signs) is left to the pattern: nullopt.
std::optional<bool> asciiNumber(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
    }
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == u'-')
        ++i;
    // Digits and commas, then an optional point and the digits after it;
    // it ends in a digit.
    const qsizetype start = i;
    // In "-1,200.5 km" the scan starts at index 1, notes the point at 6 and stops at the space at
    // 8; the digit at 7 lets it go on to the unit.
    qsizetype point = -1;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.') {
            if (point >= 0)
                return false;
            point = i;
        } else if (c == u',') {
            if (point >= 0)
                return false;
        } else if (!isAsciiDigit(c)) {
            break;
        }
    }
    // Refuses an empty text, a lone "-", and an ending such as "5." or "5,".
    if (i == start || !isAsciiDigit(text[i - 1].unicode()))
        return false;
    if (i == n)
        return true;
    // A unit after white space: a letter, "%" or "/", then those and spaces.
    const auto isSpace = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    const auto isUnitChar = [](char16_t c) { return isAsciiLetter(c) || c == u'%' || c == u'/'; };
    if (!isSpace(text[i].unicode()))
        return false;
    while (i < n && isSpace(text[i].unicode()))
        ++i;
    if (i == n || !isUnitChar(text[i].unicode()))
        return false;
    // After the unit's first character only plain spaces may be mixed in, not tabs, as in the
    // pattern.
    for (++i; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (!isUnitChar(c) && c != u' ')
            return false;
    }
    return true;
}

} // namespace

bool isNumber(const QString& text)
{
    // Tests whether there is an answer, not what it is: a plain "false" is returned here too, and
    // only nullopt goes on to the pattern.
    if (const auto ascii = asciiNumber(text))
        return *ascii;
    return numberPattern().match(text).hasMatch();
}

const QRegularExpression& lineRefPattern()
{
    // Group 1 is the character before the "@", empty at the start of the text, and group 2 the
    // number. "a@3", "@0" and "@3x" do not match.
    static const QRegularExpression re = compile(QStringLiteral(R"((^|[^A-Za-z0-9_])@([1-9]\d*)\b)"));
    return re;
}

const QSet<QString>& keywords()
{
    // All in lower case, so a word has to be folded before it is looked up.
    static const QSet<QString> words = {
        QStringLiteral("in"),      QStringLiteral("into"),   QStringLiteral("to"),
        QStringLiteral("as"),      QStringLiteral("of"),     QStringLiteral("from"),
        QStringLiteral("until"),   QStringLiteral("till"),   QStringLiteral("through"),
        QStringLiteral("between"), QStringLiteral("and"),    QStringLiteral("at"),
        QStringLiteral("on"),      QStringLiteral("per"),    QStringLiteral("times"),
        QStringLiteral("plus"),    QStringLiteral("minus"),  QStringLiteral("by"),
        QStringLiteral("what"),    QStringLiteral("is"),     QStringLiteral("how"),
        QStringLiteral("many"),    QStringLiteral("much"),   QStringLiteral("ago"),
        QStringLiteral("after"),   QStringLiteral("before"), QStringLiteral("since"),
        QStringLiteral("next"),    QStringLiteral("last"),   QStringLiteral("this"),
        QStringLiteral("today"),   QStringLiteral("tomorrow"), QStringLiteral("yesterday"),
        QStringLiteral("now"),     QStringLiteral("sum"),    QStringLiteral("total"),
        QStringLiteral("ans"),     QStringLiteral("answer"), QStringLiteral("off"),
        QStringLiteral("for"),     QStringLiteral("with"),   QStringLiteral("when"),
        QStringLiteral("average"), QStringLiteral("avg"),    QStringLiteral("mean"),
        QStringLiteral("min"),     QStringLiteral("max"),    QStringLiteral("count"),
        QStringLiteral("median"),
    };
    return words;
}

QList<RoleRange> roles(const QString& line, const QSet<QString>& names, Sign sign)
{
    // Ranges are added from left to right without overlap. Text that gets no role, such as an
    // unknown word, has no entry.
    QList<RoleRange> result;
    if (line.isEmpty())
        return result;

    const Parts parts = split(line, sign);
    if (parts.isComment) {
        result.append({{0, line.size()}, Role::Comment});
        return result;
    }

    qsizetype scanStart = 0;
    if (parts.label) {
        result.append({*parts.label, Role::Label});
        // Scanning starts after the label, so the 2 in "Item 2: 5" is not marked as a number.
        scanStart = parts.label->end();
    }
    if (parts.variableRange && parts.assignRange) {
        const bool known = names.contains(parts.variable->toLower());
        // ":=" marks any name, the other signs only one already in `names`, whose entries must be
        // lower case to be found. With an unknown name, "rent: 500" under Sign::Colon becomes a
        // label over the first 6 characters, while "rent = 500" under Sign::Equals is scanned from
        // the start as plain tokens.
        if (sign == Sign::Define || known) {
            result.append({*parts.variableRange, Role::Variable});
            result.append({*parts.assignRange, Role::Assign});
            scanStart = parts.assignRange->end();
        } else if (sign == Sign::Colon) {
            const TextRange whole{parts.variableRange->start,
                                  parts.assignRange->end() - parts.variableRange->start};
            result.append({whole, Role::Label});
            scanStart = whole.end();
        }
    }

    struct Token {
        TextRange range;
        QString text;
    };
    // Collected before any role is given, because "x" is judged by the tokens on both sides.
    QList<Token> tokens;
    // Matches at an offset rather than on a slice, so the positions still count from the start of
    // the line.
    auto it = tokenPattern().globalMatch(line, scanStart);
    while (it.hasNext()) {
        const auto m = it.next();
        tokens.append({{m.capturedStart(), m.capturedLength()}, m.captured()});
    }

    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        const QString& t = token.text;
        std::optional<Role> role;
        if (t.startsWith(u'@')) {
            if (token.range.start == 0) {
                role = Role::Variable;
            } else {
                const char32_t before = codePointBefore(line, token.range.start);
                // An "@3" straight after a letter, number or underscore, as in "a@3", gets no
                // role.
                if (!(QChar::isLetter(before) || QChar::isNumber(before) || before == U'_'))
                    role = Role::Variable;
            }
        } else if (startsNumeric(t)) {
            role = Role::Number;
        } else if (t.size() == 1 && symbolCharacters().contains(t.front())) {
            role = Role::Symbol;
        } else {
            const QString folded = t.toLower();
            // Looked up before the keywords, so a variable called "total" shows as a variable.
            if (names.contains(folded)) {
                role = Role::Variable;
            } else if (folded == u"x" && i > 0 && i + 1 < tokens.size()) {
                const QString& prev = tokens[i - 1].text;
                const QString& next = tokens[i + 1].text;
                // "x" is a multiplication sign only between operands: "3 x 4" and "20% x $5"
                // qualify, "3 x apples" does not.
                const bool prevOperand = startsNumeric(prev) || prev == u")" || prev == u"%";
                const bool nextOperand = startsNumeric(next) || next == u"(" || startsWithCurrency(next);
                if (prevOperand && nextOperand)
                    role = Role::Symbol;
                else if (keywords().contains(folded))
                    role = Role::Keyword;
            } else if (keywords().contains(folded)) {
                role = Role::Keyword;
            }
        }
        if (role)
            result.append({token.range, *role});
    }
    return result;
}

} // namespace Syntax

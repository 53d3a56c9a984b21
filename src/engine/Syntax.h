// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// How a sheet line is cut up: comments, labels, names and the expression
// left to evaluate. Shared by the engine, the colouring, the line menu and
// the sheet model so that all of them read a line the same way.
namespace Syntax {

// The naming sign chosen in the settings.
enum class Sign { Define, Colon, Equals };

inline constexpr std::array<Sign, 3> allSigns = {Sign::Define, Sign::Colon, Sign::Equals};

QString rawValue(Sign sign);
// Exact comparison with ":=", ":" or "="; anything else is no sign.
std::optional<Sign> signFromText(QStringView text);

struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype end() const { return start + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// A line cut up by split(). Ranges are positions in the very text handed to
// split(), so callers can apply them to it.
struct Parts {
    bool isComment = false;
    std::optional<TextRange> label;          // with leading whitespace and the final ':'
    std::optional<QString> variable;         // the name as written
    std::optional<TextRange> variableRange;
    std::optional<TextRange> assignRange;    // the sign with the whitespace around it
    QString expression;

    friend bool operator==(const Parts&, const Parts&) = default;
};

Parts split(const QString& line, Sign sign);

// A plain number, optionally with one space-led unit: what a line hands on to
// references, the last answer and block sums.
bool isNumber(const QString& text);

// "@N" with N from 1: group 1 is the character before '@' (or nothing at the
// start), group 2 the number.
const QRegularExpression& lineRefPattern();

// Spaces, tabs and the other Unicode space separators; never line ends.
bool isTrimmable(QChar c);
QString trimmed(QStringView text);
// The same, sharing `text` when there is nothing to trim (most lines).
QString trimmed(const QString& text);

// Colouring roles of the parts of a line.
enum class Role { Comment, Label, Variable, Assign, Number, Keyword, Symbol };

struct RoleRange {
    TextRange range;
    Role role;
    friend bool operator==(const RoleRange&, const RoleRange&) = default;
};

// `names` are the names defined on the sheet, in lower case.
QList<RoleRange> roles(const QString& line, const QSet<QString>& names, Sign sign);

const QSet<QString>& keywords();

// Regular expressions as the whole system reads them: Unicode classes for
// \s, \d and \b.
QRegularExpression compile(const QString& pattern,
                           QRegularExpression::PatternOptions extra = QRegularExpression::NoPatternOption);
// The same, matching only the whole text (PCRE's '$' also matches before a
// final line feed, which a whole-line test must not accept).
QRegularExpression compileWhole(const QString& pattern,
                                QRegularExpression::PatternOptions extra = QRegularExpression::NoPatternOption);

} // namespace Syntax

// SPDX-License-Identifier: MIT
#include "engine/Syntax.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using Syntax::Role;
using Syntax::Sign;

namespace {

// Renders the roles of a line as "text:role" pieces, for readable tables.
QString describe(const QString& line, const QSet<QString>& names, Sign sign)
{
    // The order must follow the values of Syntax::Role, because int(r.role) indexes this table; a
    // role added there needs its name here at the same position.
    static const char* const roleNames[] = {"comment", "label", "variable", "assign", "number", "keyword", "symbol"};
    QStringList pieces;
    // Ranges count UTF-16 units of the decoded line, so × is one unit. Text outside every range
    // yields no piece and vanishes from the result.
    for (const auto& r : Syntax::roles(line, names, sign))
        pieces.append(line.mid(r.range.start, r.range.length) + u'|' + QLatin1String(roleNames[int(r.role)]));
    return pieces.join(QStringLiteral(" "));
}

struct RoleCase {
    const char* line;
    Sign sign;
    const char* names;   // comma-separated defined names
    // Pieces are joined by one space but keep their own, so "price" followed by " := " reads
    // "price|variable  := |assign" with two spaces. Empty means that no part of the line has a
    // role.
    const char* expected;
};

// Several lines appear twice with different names: x in "x + 1" has no role until it is defined,
// and "Tip: " turns from a label into a variable and an assign once "tip" is defined, whatever its
// case.
constexpr RoleCase roleCases[] = {
    {"  # Lunch 12", Sign::Define, "", "  # Lunch 12|comment"},
    {"price := $8 × 3", Sign::Define, "", "price|variable  := |assign $|symbol 8|number ×|symbol 3|number"},
    {"Tip: ans × 15%", Sign::Colon, "", "Tip: |label ans|keyword ×|symbol 15|number %|symbol"},
    {"Tip: ans × 15%", Sign::Colon, "tip", "Tip|variable : |assign ans|keyword ×|symbol 15|number %|symbol"},
    {"a = 3", Sign::Equals, "", "=|symbol 3|number"},
    {"a = 3", Sign::Equals, "a", "a|variable  = |assign 3|number"},
    {"Lunch: $12 × 3", Sign::Define, "", "Lunch:|label $|symbol 12|number ×|symbol 3|number"},
    {"@2 + 1", Sign::Define, "", "@2|variable +|symbol 1|number"},
    {"a@2", Sign::Define, "", ""},
    {"(@2)", Sign::Define, "", "(|symbol @2|variable )|symbol"},
    {"3 x 4", Sign::Define, "", "3|number x|symbol 4|number"},
    {"3 X 4", Sign::Define, "", "3|number X|symbol 4|number"},
    {"(1+2) x (3)", Sign::Define, "", "(|symbol 1|number +|symbol 2|number )|symbol x|symbol (|symbol 3|number )|symbol"},
    {"15% x $20", Sign::Define, "", "15|number %|symbol x|symbol $|symbol 20|number"},
    {"x + 1", Sign::Define, "", "+|symbol 1|number"},
    {"box x", Sign::Define, "", ""},
    {"3 x", Sign::Define, "", "3|number"},
    {"x + 1", Sign::Define, "x", "x|variable +|symbol 1|number"},
    {"12k 1,200.50 3.5M k", Sign::Define, "", "12k|number 1,200.50|number 3.5M|number"},
    {"today Today TODAY", Sign::Define, "", "today|keyword Today|keyword TODAY|keyword"},
    {"€5", Sign::Define, "", "€|symbol 5|number"},
    {"US$", Sign::Define, "", "$|symbol"},
    {"", Sign::Define, "", ""},
    {"\u00e9@2", Sign::Define, "", ""},
};

} // namespace

TEST(Roles, ColourLinesAsTheEngineReadsThem)
{
    for (const auto& c : roleCases) {
        SCOPED_TRACE(c.line);
        QSet<QString> names;
        // Without SkipEmptyParts an empty list would define one empty name. Parts aren't trimmed,
        // so the lists hold no spaces.
        for (const QString& n : QString::fromUtf8(c.names).split(u',', Qt::SkipEmptyParts))
            names.insert(n);
        EXPECT_EQ(describe(QString::fromUtf8(c.line), names, c.sign), QString::fromUtf8(c.expected));
    }
}

TEST(Roles, KeywordSetHasItsFortyNineWords)
{
    EXPECT_EQ(Syntax::keywords().size(), 49);
    // The table above needs x as a symbol between operands and as a variable once defined.
    EXPECT_FALSE(Syntax::keywords().contains(QStringLiteral("x")));
}

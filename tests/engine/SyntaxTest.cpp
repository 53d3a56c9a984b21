// SPDX-License-Identifier: MIT
#include "engine/Syntax.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using Syntax::Sign;
using Syntax::TextRange;

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

struct SplitCase {
    const char* line;
    Sign sign;
    enum Shape { Comment, Name, Label, Plain } shape;
    const char* part;         // the name, or the label's text
    const char* expression;
};

constexpr SplitCase splitCases[] = {
    {"#", Sign::Define, SplitCase::Comment, "", ""},
    {"  # note", Sign::Define, SplitCase::Comment, "", ""},
    {"//x", Sign::Colon, SplitCase::Comment, "", ""},
    {"\t// tabbed", Sign::Equals, SplitCase::Comment, "", ""},
    {"a # b", Sign::Define, SplitCase::Plain, "", "a # b"},
    {"/ 2", Sign::Define, SplitCase::Plain, "", "/ 2"},
    {"price := $8 × 3", Sign::Define, SplitCase::Name, "price", "$8 × 3"},
    {"price:=3", Sign::Define, SplitCase::Name, "price", "3"},
    {"  price  :=  3 ", Sign::Define, SplitCase::Name, "price", "3 "},
    {"x2 := 5", Sign::Define, SplitCase::Plain, "", "x2 := 5"},
    {"x2 := 5", Sign::Colon, SplitCase::Plain, "", "x2 := 5"},
    {"x2 := 5", Sign::Equals, SplitCase::Plain, "", "x2 := 5"},
    {"abcdefghijklmnopqrstuvwx := 1", Sign::Define, SplitCase::Name, "abcdefghijklmnopqrstuvwx", "1"},
    {"abcdefghijklmnopqrstuvwxy := 1", Sign::Define, SplitCase::Plain, "", "abcdefghijklmnopqrstuvwxy := 1"},
    {"x :=", Sign::Define, SplitCase::Name, "x", ""},
    {"Lunch: $12 × 3", Sign::Colon, SplitCase::Name, "Lunch", "$12 × 3"},
    {"Coffee beans: 12", Sign::Colon, SplitCase::Label, "Coffee beans:", "12"},
    {"x := 3", Sign::Colon, SplitCase::Plain, "", "x := 3"},
    {"a = 3", Sign::Equals, SplitCase::Name, "a", "3"},
    {"a=3", Sign::Equals, SplitCase::Name, "a", "3"},
    {"a==3", Sign::Equals, SplitCase::Plain, "", "a==3"},
    {"Tip: 5", Sign::Define, SplitCase::Label, "Tip:", "5"},
    {"Tip: 5", Sign::Equals, SplitCase::Label, "Tip:", "5"},
    {"Tip: 5", Sign::Colon, SplitCase::Name, "Tip", "5"},
    {"Lunch: $12", Sign::Define, SplitCase::Label, "Lunch:", "$12"},
    {"Lunch:$12", Sign::Define, SplitCase::Plain, "", "Lunch:$12"},
    {"Lunch: ", Sign::Define, SplitCase::Label, "Lunch:", ""},
    {"  Lunch: 5", Sign::Define, SplitCase::Label, "  Lunch:", "5"},
    {"Abcdefghijklmnopqrstuvwxyzabcde: 1", Sign::Define, SplitCase::Label, "Abcdefghijklmnopqrstuvwxyzabcde:", "1"},
    {"Abcdefghijklmnopqrstuvwxyzabcdef: 1", Sign::Define, SplitCase::Plain, "", "Abcdefghijklmnopqrstuvwxyzabcdef: 1"},
};

} // namespace

TEST(Syntax, SplitsLinesIntoTheirShapes)
{
    for (const auto& c : splitCases) {
        SCOPED_TRACE(c.line);
        const QString line = q(c.line);
        const auto parts = Syntax::split(line, c.sign);
        EXPECT_EQ(parts.isComment, c.shape == SplitCase::Comment);
        EXPECT_EQ(parts.expression, q(c.expression));
        switch (c.shape) {
        case SplitCase::Comment:
        case SplitCase::Plain:
            EXPECT_FALSE(parts.label || parts.variable || parts.variableRange || parts.assignRange);
            break;
        case SplitCase::Name:
            ASSERT_TRUE(parts.variable && parts.variableRange && parts.assignRange);
            EXPECT_FALSE(parts.label);
            EXPECT_EQ(*parts.variable, q(c.part));
            EXPECT_EQ(line.mid(parts.variableRange->start, parts.variableRange->length), q(c.part));
            break;
        case SplitCase::Label:
            ASSERT_TRUE(parts.label);
            EXPECT_FALSE(parts.variable || parts.variableRange || parts.assignRange);
            EXPECT_EQ(line.mid(parts.label->start, parts.label->length), q(c.part));
            break;
        }
    }
}

TEST(Syntax, AssignRangeCoversTheSignAndItsSpaces)
{
    const QString line = QStringLiteral("  price  :=  3 ");
    const auto parts = Syntax::split(line, Sign::Define);
    ASSERT_TRUE(parts.assignRange);
    EXPECT_EQ(*parts.variableRange, (TextRange{2, 5}));
    EXPECT_EQ(line.mid(parts.assignRange->start, parts.assignRange->length), QStringLiteral("  :=  "));
}

TEST(Syntax, SignsComeOnlyFromTheirExactTexts)
{
    EXPECT_EQ(Syntax::signFromText(u":="), Sign::Define);
    EXPECT_EQ(Syntax::signFromText(u":"), Sign::Colon);
    EXPECT_EQ(Syntax::signFromText(u"="), Sign::Equals);
    EXPECT_EQ(Syntax::signFromText(u" :="), std::nullopt);
    EXPECT_EQ(Syntax::signFromText(u"=:"), std::nullopt);
    for (Sign sign : Syntax::allSigns)
        EXPECT_EQ(Syntax::signFromText(Syntax::rawValue(sign)), sign);
}

TEST(Syntax, RecognisesPlainNumbers)
{
    const struct {
        const char* text;
        bool number;
    } cases[] = {
        {"1,234.5", true}, {"1,234", true},  {"-3", true},      {".5", true},     {"12 kg", true},
        {"20 °C", true},   {"3 m²", true},   {"12 km/h", true}, {"44.0925 lb", true},
        {"$12", false},    {"12kg", false},  {"1e3", false},    {"5 €", false},   {"12 kg!", false},
        {",", false},      {"12\n", false},  {"+5", false},     {"", false},      {"1,250.00 EUR", true},
        {"-.5", true},     {",5", true},     {"-", false},      {"5.", false},    {"1.2.3", false},
        {"1.5,0", false},  {"12 9", false},  {"12 k9", false},  {"12 %", true},   {"12  kg ", true},
        {"12\tkg", true},  {"12 kg\t", false}, {"12 ", false}, {"12 /", true},
        // Digits and spaces of other scripts count as the pattern reads them.
        {"\xd9\xa1\xd9\xa2", true}, {"12\xc2\xa0kg", true}, {"\xd9\xa1\xd9\xa2 kg!", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Syntax::isNumber(q(c.text)), c.number);
    }
}

TEST(Syntax, FindsLineReferences)
{
    const struct {
        const char* text;
        const char* before;   // group 1, or null for no match
        const char* number;
    } cases[] = {
        {"@1", "", "1"}, {"(@12)", "(", "12"}, {"x+@3", "+", "3"},
        {"a@1", nullptr, nullptr}, {"_@1", nullptr, nullptr}, {"@0", nullptr, nullptr},
        {"@01", nullptr, nullptr}, {"@3x", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto m = Syntax::lineRefPattern().match(q(c.text));
        ASSERT_EQ(m.hasMatch(), c.before != nullptr);
        if (c.before) {
            EXPECT_EQ(m.captured(1), q(c.before));
            EXPECT_EQ(m.captured(2), q(c.number));
        }
    }
}

TEST(Syntax, TrimsSpacesButNotLineEnds)
{
    EXPECT_EQ(Syntax::trimmed(u" \t\u00a0x\u2003 "), QStringLiteral("x"));
    EXPECT_EQ(Syntax::trimmed(u"\nx\r"), QStringLiteral("\nx\r"));
}

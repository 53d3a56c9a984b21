// SPDX-License-Identifier: MIT
// The pipeline's pure text functions.
#include "engine/LineText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// Checks the text functions of LineText with tables: each case holds an input and the result
// expected for it, and a loop calls the function on it. The functions take text and return a
// value, so the cases share no changing state and their order does not matter. SCOPED_TRACE puts
// the case's text into a failure message, since the loop's line alone would not tell which case
// failed.
TEST(PipelineText, ReplacesReferencesToLinesAbove)
{
    // References count from 1, so @2 reads the second entry, "1234.5". A nullopt is a line that
    // gave no value.
    const QList<std::optional<QString>> values = {std::nullopt, QStringLiteral("1234.5"), std::nullopt,
                                                  QStringLiteral("+5%"), QStringLiteral("-3"),
                                                  QStringLiteral("20 kg"), QStringLiteral("1.1111111111111112 USD")};
    const struct {
        const char* text;
        qsizetype current;
        // A value must keep its meaning inside the expression: -3 goes into @5^2 in parentheses,
        // giving 9 and not -9, and +5% goes in without its plus.
        const char* expected;
        bool used;
    } cases[] = {
        {"@2 * 2", 5, "1234.5 * 2", true},
        {"@6", 5, "@6", false},
        {"@5", 4, "@5", false},          // the line itself and below do not count
        {"@1", 5, "@1", false},          // a line without a value stays as written
        {"total@2", 5, "total@2", false},
        {"a@2", 5, "a@2", false},
        {"@02", 5, "@02", false},
        {"(@2)", 5, "(1234.5)", true},
        {"x+@2", 5, "x+1234.5", true},
        {"Line2 + LINE2 + line2", 5, "1234.5 + 1234.5 + 1234.5", true},
        {"line 2", 5, "line 2", false},
        {"baseline2", 5, "baseline2", false},
        {"@4 of 200", 5, "5% of 200", true},
        {"@5^2", 5, "(-3)^2", true},
        // A value that is no bare number keeps to itself.
        {"@6^2", 7, "(20 kg)^2", true},
        {"sqrt(@6^2 + line6^2)", 7, "sqrt((20 kg)^2 + (20 kg)^2)", true},
        {"@7 * 1000", 7, "(1.1111111111111112 USD) * 1000", true},
        {"@99999999999999999999", 5, "@99999999999999999999", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = LineText::withLineRefs(QString::fromUtf8(c.text), values, c.current);
        EXPECT_EQ(r.text, QString::fromUtf8(c.expected));
        EXPECT_EQ(r.used, c.used);
    }
    // With no values at all, a reference to a line above must be left alone rather than looked up
    // past the end of the list.
    EXPECT_FALSE(LineText::withLineRefs(QStringLiteral("@1"), {}, 3).used);
}

TEST(PipelineText, RecognisesContinuationsAndDanglingPhrases)
{
    const struct {
        const char* text;
        // Needs an operator or conversion word at the start and something after it: "in eur"
        // counts, but "in" alone and "inch" do not.
        bool continuation;
        // The text stops where an operand is still due, as in "100 +"; "100 + 5" is complete.
        bool pending;
    } cases[] = {
        {"in eur", true, false},    {"to usd", true, false},    {"as %", true, false},
        {"+ 5", true, false},       {"* 2", true, false},       {"^2", true, false},
        {"in", false, false},       {"inch", false, false},     {"into", false, false},
        {"tomorrow", false, false}, {"IN EUR", true, false},
        {"15% of", false, true},    {"15 % off", false, true},  {"20% tips on", false, true},
        {"10% vat on", false, true}, {"100 +", false, true},    {"$1,000 -", false, true},
        {"100 usd *", false, true}, {"15% of 200", false, false}, {"100 + 5", false, false},
        {"plus 100", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LineText::isContinuation(QString::fromUtf8(c.text)), c.continuation);
        EXPECT_EQ(LineText::isPendingPrefix(QString::fromUtf8(c.text)), c.pending);
    }
}

TEST(PipelineText, CompactsAmounts)
{
    // A space between digits goes when exactly three digits follow it: "1 2 345" loses only its
    // second space, and "12 3456" keeps its one.
    const struct {
        const char* text;
        const char* compact;
    } cases[] = {
        {"1 000 000 usd", "1000000 usd"}, {"1'234.5", "1234.5"}, {"12 3456", "12 3456"},
        {"1,250 eur", "1250 eur"},        {"it’s 1 000", "its 1000"}, {"1 2 345", "1 2345"},
        {"12 345 678 901", "12345678901"}, {"1 0000 000", "1 0000000"}, {"1 00 000", "1 00000"},
        {"1 000 000 2 000", "1000000 2000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LineText::compactAmount(QString::fromUtf8(c.text)), QString::fromUtf8(c.compact));
    }
}

TEST(PipelineText, ReadsAnswersBackAsAmounts)
{
    const struct {
        const char* text;
        bool reads;
        double value;
        const char* unit;
    } cases[] = {
        {"1,234.56 USD", true, 1234.56, "usd"}, {"12", true, 12, ""}, {"20 kg", true, 20, "kg"},
        {"-3.5 kg ", true, -3.5, "kg"},         {"1,000", true, 1000, ""}, {"5 %", true, 5, "%"},
        {"$12", false, 0, ""},                  {"abc", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto a = LineText::amount(QString::fromUtf8(c.text));
        // Past this check the optional is set exactly when the case reads, so the value and unit
        // of the other cases are not compared.
        ASSERT_EQ(a.has_value(), c.reads);
        if (a) {
            EXPECT_DOUBLE_EQ(a->value, c.value);
            EXPECT_EQ(a->unit, QString::fromUtf8(c.unit));
        }
    }
}

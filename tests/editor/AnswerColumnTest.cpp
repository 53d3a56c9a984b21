// SPDX-License-Identifier: MIT
// Where the answers stand, their rules and chips, and the widest answer.
#include "EditorTestSupport.h"

#include "editor/AnswerColumn.h"
#include "editor/SheetTextView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cmath>

namespace {

using Kind = LineResult::Kind;

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

LineResult result(Kind kind, std::optional<QString> display = std::nullopt,
                  std::optional<QString> detail = std::nullopt)
{
    LineResult made;
    made.kind = kind;
    made.display = std::move(display);
    made.detail = std::move(detail);
    return made;
}

qreal width(const QString& text, bool total = false)
{
    const Look::Set& fonts = Look::fonts();
    return std::ceil(QFontMetricsF(total ? fonts.total : fonts.answer).horizontalAdvance(text));
}

QString lines(int count)
{
    QStringList text;
    for (int i = 0; i < count; ++i)
        text.append(QStringLiteral("x"));
    return text.join(u'\n');
}

// A view 600 wide with a column of 150: answers end at 586 and are at most
// 124 wide; rows are 24 high from 8.
class AnswerColumnTest : public ::testing::Test {
protected:
    static constexpr qreal right = 600 - 14;
    static constexpr qreal room = 150 - 26;

    AnswerColumnTest()
    {
        view.resize(600, 400);
        view.setColumn(150);
        QObject::connect(&view, &SheetTextView::onWidest, [this](qreal widest) { reported.push_back(widest); });
        view.show();
    }

    static qreal top(int row) { return 8 + 24 * row; }
    QImage grab() { return view.viewport()->grab().toImage(); }
    // The left end of the rule along a row's top, none without one.
    std::optional<int> ruleStart(const QImage& image, int row)
    {
        const QRgb rule = Look::rule().rgb();
        for (int x = 300; x < 600; ++x)
            if (image.pixel(x, int(top(row))) == rule)
                return x;
        return std::nullopt;
    }

    SheetTextView view;
    std::vector<qreal> reported;
};

} // namespace

TEST_F(AnswerColumnTest, AnswersStandRightAlignedUnderRulesThatSpanTheirBlock)
{
    const QString wide = QString(25, u'9');
    const QList<LineResult> results = {
        result(Kind::Answer, q("12345678")),
        result(Kind::Answer, q("123")),
        result(Kind::Total, q("1234")),      // 2: spans the widest answer above
        result(Kind::Total, q("99")),        // 3: under a total: no rule
        result(Kind::Blank),                  // 4: a new block
        result(Kind::Answer, q("1")),
        result(Kind::Total),                  // 6: nothing shown, the run goes on
        result(Kind::Total, q("12")),        // 7: its own width is the wider
        result(Kind::Subtotal),               // 8: nothing shown, the run ends
        result(Kind::Total, q("5")),         // 9
        result(Kind::Answer, wide),           // 10: wider than the column
        result(Kind::Blank),
        result(Kind::Answer, q("7")),
    };
    view.loadPlainText(lines(int(results.size())));
    view.setResults(results);
    view.setTrailingSubtotal(result(Kind::Subtotal, q("8")));

    const struct {
        int row;
        std::optional<qreal> answer;   // drawn width; none: nothing drawn
        std::optional<qreal> rule;     // rule width
    } cases[] = {
        {0, width(q("12345678")), {}},
        {1, width(q("123")), {}},
        {2, width(q("1234"), true), width(q("12345678")) + 6},
        {3, width(q("99"), true), {}},
        {4, {}, {}},
        {5, width(q("1")), {}},
        {6, {}, {}},
        {7, width(q("12"), true), width(q("12"), true) + 6},
        {8, {}, {}},
        {9, width(q("5"), true), width(q("5"), true) + 6},
        {10, room, {}},
        {11, {}, {}},
        {12, width(q("7")), {}},
        {13, width(q("8"), true), std::max(width(q("7")), width(q("8"), true)) + 6},   // the trailing row
    };
    const QImage image = grab();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const auto chip = view.answers().chipRect(c.row);
        ASSERT_EQ(chip.has_value(), c.answer.has_value());
        if (chip) {
            EXPECT_EQ(*chip, QRectF(right - *c.answer - 6, top(c.row) + 3, *c.answer + 12, 18));
            EXPECT_EQ(view.answers().rowAt(chip->center()), c.row);
        }
        const auto start = ruleStart(image, c.row);
        ASSERT_EQ(start.has_value(), c.rule.has_value());
        if (start) {
            EXPECT_EQ(*start, right - *c.rule);
        }
    }
    // The widest answer is measured whole, even where the column cuts it.
    QTest::qWait(0);
    EXPECT_EQ(reported, std::vector<qreal>{width(wide)});
    // The document grows by the trailing row.
    EXPECT_EQ(view.sheetLayout().documentSize().height(), top(14) + 8);
}

TEST_F(AnswerColumnTest, TheWidestAnswerIsToldOncePerChangeOverTheLinesThereAre)
{
    view.loadPlainText(lines(2));
    // A sheet that never had answers tells nothing.
    view.setResults({result(Kind::Text), result(Kind::Text)});
    QTest::qWait(0);
    EXPECT_TRUE(reported.empty());

    // The third answer has no line yet: neither shown nor measured.
    view.setResults({result(Kind::Answer, q("1")), result(Kind::Answer, q("22")), result(Kind::Answer, q("333333"))});
    view.setResults({result(Kind::Answer, q("1")), result(Kind::Answer, q("22")), result(Kind::Answer, q("333333"))});
    QTest::qWait(0);
    EXPECT_EQ(reported, std::vector<qreal>{width(q("22"))});
    EXPECT_FALSE(view.answers().chipRect(2).has_value());

    // Its line comes: it stands there and counts.
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(q("\ny"));
    EXPECT_TRUE(view.answers().chipRect(2).has_value());
    // Other answers as wide as before tell nothing new.
    view.setResults({result(Kind::Answer, q("4")), result(Kind::Answer, q("55")), result(Kind::Answer, q("666666"))});
    QTest::qWait(0);
    EXPECT_EQ(reported, (std::vector<qreal>{width(q("22")), width(q("333333"))}));

    // Answers that all go tell 0, once.
    view.setResults({result(Kind::Text), result(Kind::Text), result(Kind::Text)});
    view.setTrailingSubtotal(std::nullopt);
    QTest::qWait(0);
    EXPECT_EQ(reported, (std::vector<qreal>{width(q("22")), width(q("333333")), 0}));
    EXPECT_EQ(view.widest(), 0);
}

TEST_F(AnswerColumnTest, HiddenAnswersShowNothingAndAnEmptySheetAsksItsQuestion)
{
    view.loadPlainText(lines(2));
    view.setResults({result(Kind::Answer, q("12")), result(Kind::Answer, q("34"))});
    const QRectF chip = *view.answers().chipRect(0);
    const QRect column(450, 8, 150, 48);
    const auto inked = [this](const QRect& area) {
        const QImage image = grab();
        const QRgb paper = Look::paper().rgb();
        const QRgb band = Look::band().rgb();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixel(x, y) != paper && image.pixel(x, y) != band;
        return count;
    };
    EXPECT_GT(inked(column), 0);

    view.setAnswersHidden(true);
    EXPECT_EQ(inked(column), 0);
    EXPECT_FALSE(view.answers().rowAt(chip.center()).has_value());
    EXPECT_FALSE(view.answers().chipRect(0).has_value());

    // "One question a line" stands on the first row of an empty sheet only.
    const QRect placeholder(40, 8, 120, 24);   // right of the first line's "x"
    EXPECT_EQ(inked(placeholder), 0);
    view.loadPlainText(QString());
    EXPECT_GT(inked(placeholder), 0);
}

TEST_F(AnswerColumnTest, TheTipTellsTheDetailAndWhatAClickDoes)
{
    view.loadPlainText(lines(2));
    view.setResults({result(Kind::Answer, q("12"), q("rent / 3")), result(Kind::Answer, q("34"))});
    view.setTrailingSubtotal(result(Kind::Subtotal, q("46"), q("sum of the block")));
    const AnswerColumn& answers = view.answers();
    EXPECT_EQ(answers.tooltip(0), q("rent / 3\nClick to copy · Ctrl-click or drag to reference"));
    EXPECT_EQ(answers.tooltip(1), q("Click to copy · Ctrl-click or drag to reference"));
    EXPECT_EQ(answers.tooltip(2), q("sum of the block\nClick to copy"));
    EXPECT_EQ(answers.tooltip(3), QString());
    view.setTrailingSubtotal(std::nullopt);
    EXPECT_EQ(answers.tooltip(2), QString());
}

TEST_F(AnswerColumnTest, AnswersAreMeasuredAsTheyAreDrawn)
{
    view.loadPlainText(lines(1));
    const QString texts[] = {
        q("44.0925 lb"), q("−1,200.50 €"), q("-> != ..."), q("café"), q("cafe\u0301"), q("½ × 3°"),
        q("日本 12"), q("a\u200Bb"), q("😀 5"), q("Ωμ"),
    };
    for (const bool total : {false, true}) {
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            view.setResults({result(total ? Kind::Total : Kind::Answer, text)});
            EXPECT_EQ(view.answers().chipRect(0)->width(), width(text, total) + 12);
        }
    }
}

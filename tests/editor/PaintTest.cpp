// SPDX-License-Identifier: MIT
// What the view paints, read back from its pixels.
#include "EditorTestSupport.h"

#include "editor/Motion.h"
#include "editor/SheetTextView.h"
#include "model/Preferences.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cstdlib>

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Rows are 24 high from y = 8; line n's middle is at 20 + 24n.
int middle(int line)
{
    return 20 + 24 * line;
}

class PaintTest : public ::testing::Test {
protected:
    PaintTest()
    {
        view.resize(600, 300);
        view.loadPlainText(q("alpha\nbeta gamma   \nc\n\n"));
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view, TestSupport::hangMs));
        view.setFocus();
        // The pointer stays where the last case left it, and a move to
        // where it already is tells the view nothing: start from below the
        // text, away from the gutter.
        QTest::mouseMove(view.viewport(), QPoint(300, 290));
    }
    ~PaintTest() override
    {
        Preferences::shared().setLineNumbers(Preferences::LineNumbers::Off);
        Motion::setScale(0);
    }

    QImage grab() { return view.viewport()->grab().toImage(); }
    static QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y); }
    void select(int from, int to)
    {
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        // The caret follows on the next turn.
        QCoreApplication::processEvents();
    }
    // Pixels in a rectangle that are not the paper's.
    int inked(const QImage& image, const QRect& rect)
    {
        int count = 0;
        const QRgb paper = Look::paper().rgb();
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += at(image, x, y) != paper;
        return count;
    }

    SheetTextView view;
};

} // namespace

TEST_F(PaintTest, TheCurrentLinesRowsCarryTheBandAndItsBar)
{
    select(8, 8);   // line 1
    const QImage image = grab();
    const QRgb band = Look::band().rgb();
    EXPECT_EQ(at(image, 550, middle(1)), band);
    EXPECT_EQ(at(image, 550, 8 + 24 + 1), band);
    EXPECT_EQ(at(image, 550, middle(0)), Look::paper().rgb());
    EXPECT_EQ(at(image, 550, middle(2)), Look::paper().rgb());
    // The bar: 2.5 wide at the left, 4 short of the row at either end.
    EXPECT_EQ(at(image, 1, middle(1)), Look::answerInk().rgb());
    EXPECT_EQ(at(image, 1, 8 + 24 + 2), band);
    EXPECT_EQ(at(image, 4, middle(1)), band);
    // The caret: 2 wide, 20 high, centred on the row.
    const auto caret = view.caretRect();
    ASSERT_TRUE(caret.has_value());
    EXPECT_EQ(caret->height(), 20);
    EXPECT_EQ(caret->top(), 8 + 24 + 2);
    EXPECT_EQ(at(image, int(caret->center().x()), middle(1)), Look::caret().rgb());
}

TEST_F(PaintTest, ASelectionIsBoxedWithoutItsTrailingSpacesAndHidesTheBand)
{
    select(6, 20);   // "beta gamma   " and the line end
    const QImage image = grab();
    const QRgb rule = Look::rule().rgb();
    const qreal advance = QFontMetricsF(Look::fonts().text).horizontalAdvance(u'x');
    EXPECT_EQ(at(image, 19 - 2, middle(1)), rule);                          // the box reaches 3 left of the text
    EXPECT_EQ(at(image, int(19 + advance * 4.5), middle(1)), rule);         // the space between the words
    EXPECT_EQ(at(image, int(19 + advance * 10 + 4), middle(1)), Look::paper().rgb());   // past "gamma" and 3
    EXPECT_EQ(at(image, int(19 + advance * 12), middle(1)), Look::paper().rgb());       // the trailing spaces
    EXPECT_EQ(at(image, 30, 8 + 24 + 1), Look::paper().rgb());             // 2 inside the row at the top
    EXPECT_EQ(at(image, 550, middle(1)), Look::paper().rgb());             // no band
    EXPECT_FALSE(view.caretRect().has_value());

    // Only spaces and line ends, or only empty lines: no box at all.
    for (const auto& [from, to] : {std::pair(16, 20), std::pair(21, 23)}) {
        select(from, to);
        const QImage boxes = grab();
        int filled = 0;
        for (int y = 0; y < boxes.height(); ++y)
            for (int x = 0; x < boxes.width(); ++x)
                filled += at(boxes, x, y) == rule;
        EXPECT_EQ(filled, 0) << from << "-" << to;
    }
}

TEST_F(PaintTest, NoBandOrCaretWhileTheWindowIsInactiveUnlessAsked)
{
    select(0, 0);
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, TestSupport::hangMs));
    EXPECT_EQ(at(grab(), 550, middle(0)), Look::paper().rgb());
    EXPECT_FALSE(view.caretRect().has_value());

    setenv("RECKONETTE_CURSOR", "", 1);
    EXPECT_EQ(at(grab(), 550, middle(0)), Look::band().rgb());
    unsetenv("RECKONETTE_CURSOR");
}

TEST_F(PaintTest, LineNumbersFollowTheSettingAndThePointer)
{
    using LineNumbers = Preferences::LineNumbers;
    Preferences& prefs = Preferences::shared();
    const QRect number(0, 8 + 24 * 2, int(SheetTextView::textLeft), 24);   // line 3, not the current one
    const auto settle = [] { QTest::qWait(0); };   // the settings announce on the next turn

    prefs.setLineNumbers(LineNumbers::Off);
    settle();
    EXPECT_FALSE(view.gutterShown());
    EXPECT_EQ(inked(grab(), number), 0);

    prefs.setLineNumbers(LineNumbers::Always);
    settle();
    EXPECT_TRUE(view.gutterShown());
    EXPECT_GT(inked(grab(), number), 0);

    prefs.setLineNumbers(LineNumbers::Hover);
    settle();
    EXPECT_FALSE(view.gutterShown());
    EXPECT_EQ(inked(grab(), number), 0);
    QTest::mouseMove(view.viewport(), QPoint(10, middle(2)));
    EXPECT_TRUE(view.gutterShown());
    EXPECT_GT(inked(grab(), number), 0);
    QTest::mouseMove(view.viewport(), QPoint(200, middle(2)));
    EXPECT_FALSE(view.gutterShown());

    // At the real pace the numbers fade in rather than appear.
    Motion::setScale(0.2);
    QTest::mouseMove(view.viewport(), QPoint(10, middle(2)));
    EXPECT_TRUE(view.gutterShown());
    EXPECT_LT(view.gutterOpacity(), 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return view.gutterOpacity() == 1; }, TestSupport::hangMs));
}

TEST_F(PaintTest, TheCurrentLinesNumberIsSoft)
{
    Preferences::shared().setLineNumbers(Preferences::LineNumbers::Always);
    QTest::qWait(0);
    select(0, 0);
    const QImage image = grab();
    // The strongest ink of a line's number, and which colour it is nearer.
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    const QRgb paper = Look::paper().rgb();
    const auto strongest = [&](int line) {
        QRgb best = paper;
        for (int y = 8 + 24 * line; y < 8 + 24 * (line + 1); ++y)
            for (int x = 3; x < 19; ++x)
                if (distance(at(image, x, y), paper) > distance(best, paper))
                    best = at(image, x, y);
        return best;
    };
    const QRgb soft = Look::soft().rgb();
    const QRgb faint = Look::faint().rgb();
    ASSERT_NE(soft, faint);
    EXPECT_LT(distance(strongest(0), soft), distance(strongest(0), faint));
    EXPECT_LT(distance(strongest(1), faint), distance(strongest(1), soft));
    // Every line has a number, the empty last one too.
    EXPECT_NE(strongest(4), paper);
}

// SPDX-License-Identifier: MIT
// The mouse on the answer column: hovering, copying, references, the edge.
#include "EditorTestSupport.h"

#include "editor/AnswerColumn.h"
#include "editor/ColumnMouse.h"
#include "editor/Motion.h"
#include "editor/SheetTextView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

using Kind = LineResult::Kind;

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

LineResult answer(const QString& display, Kind kind = Kind::Answer)
{
    LineResult made;
    made.kind = kind;
    made.display = display;
    return made;
}

// A view 600 wide with a column of 150: the edge at 450, drops accepted
// left of 446. Three lines with answers and the sheet's last subtotal.
class ColumnMouseTest : public ::testing::Test {
protected:
    ColumnMouseTest()
    {
        view.resize(600, 400);
        view.setColumn(150);
        view.loadPlainText(text);
        view.setResults({answer(q("1,200")), answer(q("300")), answer(q("9"))});
        view.setTrailingSubtotal(answer(q("1,509"), Kind::Subtotal));
        QObject::connect(&view, &SheetTextView::onCopy, [this](const QString& text) { copies.append(text); });
        QObject::connect(&view, &SheetTextView::onColumn, [this](std::optional<qreal> width) { columns.push_back(width); });
        QObject::connect(&view, &SheetTextView::onEdgeHot, [this](bool hot) { edges.push_back(hot); });
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view, TestSupport::hangMs));
    }
    ~ColumnMouseTest() override { Motion::setScale(0); }

    // The middle of a row's answer chip.
    QPointF chip(int row) { return view.answers().chipRect(row)->center(); }
    void send(QEvent::Type type, QPointF point, Qt::MouseButtons buttons = Qt::NoButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, view.viewport()->mapToGlobal(point), button, buttons, modifiers);
        QApplication::sendEvent(view.viewport(), &event);
    }
    void press(QPointF point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, point, Qt::LeftButton, modifiers);
    }
    void drag(QPointF point) { send(QEvent::MouseMove, point, Qt::LeftButton); }
    void release(QPointF point) { send(QEvent::MouseButtonRelease, point); }
    void hover(QPointF point) { send(QEvent::MouseMove, point); }
    void click(QPointF point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(point, modifiers);
        release(point);
    }
    Qt::CursorShape shape() { return view.viewport()->cursor().shape(); }

    const QString text = q("1200\n300\nab cd");
    SheetTextView view;
    QStringList copies;
    std::vector<std::optional<qreal>> columns;
    std::vector<bool> edges;
};

} // namespace

TEST_F(ColumnMouseTest, ThePointerLightsUpTheEdgeTheAnswersAndTheLineNumbers)
{
    const struct {
        QPointF point;
        bool edge;
        std::optional<qsizetype> hovered;
        Qt::CursorShape shape;
    } cases[] = {
        {{446, 200}, true, {}, Qt::SizeHorCursor},    // 4 left of the edge, any height
        {{454, 20}, true, {}, Qt::SizeHorCursor},
        {{445.5, 20}, false, {}, Qt::IBeamCursor},
        {{454.5, 20}, false, {}, Qt::IBeamCursor},
        {{575, 20}, false, 0, Qt::PointingHandCursor},
        {{575, 44}, false, 1, Qt::PointingHandCursor},
        {{575, 8 + 3 * 24 + 12}, false, 3, Qt::PointingHandCursor},   // the last subtotal
        {{575, 8 + 4 * 24 + 12}, false, {}, Qt::IBeamCursor},         // below it
        {{575, 8 + 2}, false, {}, Qt::IBeamCursor},                   // above the chip
        {{470, 20}, false, {}, Qt::IBeamCursor},                      // left of the answer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        hover(c.point);
        EXPECT_EQ(view.edgeHot(), c.edge);
        EXPECT_EQ(view.hovered(), c.hovered);
        EXPECT_EQ(shape(), c.shape);
    }
    // The edge is told as it comes and goes.
    EXPECT_EQ(edges, (std::vector<bool>{true, false}));

    hover({10, 20});
    EXPECT_TRUE(view.gutterHot());
    hover({575, 20});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.viewport(), &leave);
    EXPECT_FALSE(view.hovered().has_value());
    EXPECT_FALSE(view.gutterHot());

    // Hidden answers have no edge and nothing to point at.
    view.setAnswersHidden(true);
    hover({450, 20});
    hover({575, 20});
    EXPECT_FALSE(view.edgeHot());
    EXPECT_FALSE(view.hovered().has_value());
}

TEST_F(ColumnMouseTest, AClickCopiesAndTheMarkMovesToTheNextClick)
{
    Motion::setScale(1);
    const qreal plainWidth = view.answers().chipRect(0)->width();
    click(chip(0));
    EXPECT_EQ(copies, QStringList{q("1,200")});
    EXPECT_EQ(view.copied(), 0);
    // "Copied" takes the answer's place, its chip as wide as the word.
    EXPECT_NE(view.answers().chipRect(0)->width(), plainWidth);

    click(chip(1));
    EXPECT_EQ(view.copied(), 1);
    // The last subtotal is copied too, with Ctrl or Alt as well.
    click(chip(3), Qt::ControlModifier);
    click(chip(3), Qt::AltModifier);
    EXPECT_EQ(copies, (QStringList{q("1,200"), q("300"), q("1,509"), q("1,509")}));
    EXPECT_EQ(view.plainText(), text);
    EXPECT_EQ(view.copied(), 3);

    // The mark goes by itself.
    Motion::setScale(0.01);
    click(chip(0));
    EXPECT_EQ(view.copied(), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !view.copied(); }, TestSupport::hangMs));
    EXPECT_EQ(view.answers().chipRect(0)->width(), plainWidth);
}

TEST_F(ColumnMouseTest, CtrlOrAltClickReferencesTheLineAtTheCaret)
{
    QTextCursor cursor = view.textCursor();
    cursor.movePosition(QTextCursor::End);
    view.setTextCursor(cursor);
    click(chip(1), Qt::ControlModifier);
    EXPECT_EQ(view.columnMouse().state(), ColumnMouse::State::Idle);
    click(chip(0), Qt::AltModifier);
    EXPECT_EQ(view.plainText(), q("1200\n300\nab cd @2 @1"));
    EXPECT_TRUE(copies.isEmpty());
}

TEST_F(ColumnMouseTest, AnAnswerMovedMoreThanFourPixelsIsDraggedAndDroppedOnTheText)
{
    const QPointF from = chip(0);
    // 4 away: still a click.
    press(from);
    drag(from + QPointF(0, 4));
    EXPECT_EQ(view.columnMouse().state(), ColumnMouse::State::AnswerPressed);
    release(from + QPointF(0, 4));
    EXPECT_EQ(copies, QStringList{q("1,200")});

    const qreal advance = QFontMetricsF(Look::fonts().text).horizontalAdvance(u'x');
    const QPointF afterAb(19 + advance * 2, 8 + 2 * 24 + 12);   // "ab| cd"
    const struct {
        QPointF last;   // where the drag ends
        std::optional<int> at;
        const char* text;
    } cases[] = {
        {{from.x() + 4.5, from.y()}, std::nullopt, "1200\n300\nab cd"},   // over the column
        {{446, 20}, std::nullopt, "1200\n300\nab cd"},                    // 4 left of the edge: still refused
        {{445.5, 20}, 4, "1200 @1\n300\nab cd"},                          // just inside: the end of line 0
        {afterAb, 11, "1200\n300\nab @1 cd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.last.x() << "," << c.last.y());
        view.loadPlainText(text);
        press(from);
        drag(from + QPointF(4.5, 0));
        EXPECT_EQ(view.columnMouse().state(), ColumnMouse::State::AnswerDragging);
        EXPECT_EQ(shape(), Qt::ClosedHandCursor);
        drag(c.last);
        EXPECT_EQ(view.columnMouse().drop(), c.at);
        // The caret shows where the reference will go.
        if (c.at) {
            EXPECT_EQ(view.textCursor().position(), *c.at);
        }
        release(c.last);
        EXPECT_EQ(view.plainText(), q(c.text));
    }
    EXPECT_EQ(copies.size(), 1);
}

TEST_F(ColumnMouseTest, TheEdgeFollowsThePointerAndSnapsToTheDefault)
{
    const qreal standard = Look::fonts().defaultColumn;
    ASSERT_EQ(standard, 128);
    const struct {
        qreal release;   // x
        std::vector<std::optional<qreal>> told;
    } cases[] = {
        {450, {150}},                                    // a click without a move
        {600 - 122, {122}},
        {600 - 123, {123, std::nullopt}},                // within 6 of 128
        {600 - 133, {133, std::nullopt}},
        {600 - 134, {134}},
        {30, {460}},                                     // the text keeps 140
        {590, {56}},                                     // never narrower than 4.3 × 13
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.release);
        columns.clear();
        press({450, 100});
        EXPECT_EQ(view.columnMouse().state(), ColumnMouse::State::EdgeDragging);
        release({c.release, 100});
        EXPECT_EQ(columns, c.told);
    }
    // Every move tells the width as it goes; the pointer off the edge at the end is told too.
    columns.clear();
    edges.clear();
    hover({450, 100});
    press({450, 100});
    drag({400, 100});
    drag({350, 100});
    release({350, 100});
    EXPECT_EQ(columns, (std::vector<std::optional<qreal>>{200, 250, 250}));
    EXPECT_EQ(edges, (std::vector<bool>{true, false}));   // the column stayed 150 here

    // A double click goes back to the default.
    columns.clear();
    send(QEvent::MouseButtonDblClick, {452, 100}, Qt::LeftButton);
    release({452, 100});
    EXPECT_EQ(columns, (std::vector<std::optional<qreal>>{std::nullopt}));
}

TEST_F(ColumnMouseTest, ClicksElsewhereReachTheText)
{
    const qreal advance = QFontMetricsF(Look::fonts().text).horizontalAdvance(u'x');
    click({19 + advance * 4, 20});
    EXPECT_EQ(view.textCursor().position(), 4);
    // Beside an answer, not on it.
    click({470, 44});
    EXPECT_EQ(view.textCursor().block().blockNumber(), 1);
    EXPECT_TRUE(copies.isEmpty());
}

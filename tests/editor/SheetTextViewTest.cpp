// SPDX-License-Identifier: MIT
#include "EditorTestSupport.h"

#include "editor/SheetTextView.h"
#include "editor/ViewText.h"
#include "model/Appearance.h"
#include "model/Preferences.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Drives a SheetTextView through loading, wrapping, hit testing, keys, pasting, colouring and
// scrolling, and compares what it reports with the QTextLayout of the document's blocks. A fixture
// gives every test its own shown view, so the usual path is to load a text, resize or send keys,
// then read lineRect(), sheetLayout() and the block layouts together. Tests about the amount of
// work call EditorTest::markRows just before an action and blocksLaidOut just after it, so loading
// must come before the mark. Preferences, Appearance and the clipboard belong to the whole process
// and outlive the view.
QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A sum typed without a space: one word as long as the line.
QString longSum(int length)
{
    // Two characters are added at a time, so an odd length overshoots by one and the cut removes
    // the extra sign: length 5 grows to "1+1+1+" and becomes "1+1+1". An even length therefore
    // ends in "+".
    QString sum;
    while (sum.size() < length)
        sum += QStringLiteral("1+");
    sum.truncate(length);
    return sum;
}

// A view 600 wide at text size 13: the text starts at 19, the first row's
// top is 8, every row 24 high.
class ViewTest : public ::testing::Test {
protected:
    // The size is fixed because expected numbers in the tests depend on it; with a column of 150,
    // for example, the column's edge lies at 600 − 150 = 450. Tests that need another width resize
    // the view themselves.
    ViewTest()
    {
        view.resize(600, 400);
        view.show();
    }

    void load(const QString& text) { view.loadPlainText(text); }

    SheetTextView view;
};

} // namespace

// Geometry

TEST_F(ViewTest, AnEmptyTextHasOneLineOfOneRow)
{
    load(QString());
    // Asserted rather than expected, because the next line dereferences the optional.
    ASSERT_TRUE(view.lineRect(0).has_value());
    EXPECT_EQ(*view.lineRect(0), QRectF(0, 8, view.containerWidth(), 24));
    EXPECT_FALSE(view.lineRect(1).has_value());
    EXPECT_FALSE(view.lineRect(-1).has_value());
}

TEST_F(ViewTest, LinesAndTheirRows)
{
    const QString longLine = QString(100, u'x');
    const struct {
        QString text;
        std::vector<int> rows;   // per line
    } cases[] = {
        {QString(), {1}},
        {q("a\nb\n"), {1, 1, 1}},        // the empty last line counts
        {q("rent := 2,400\n\nrent / 3"), {1, 1, 1}},
        {longLine, {}},                  // filled in below: the wrap width decides
        {q("a\u2028b"), {2}},            // a line separator breaks the row, not the line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        load(c.text);
        const SheetLayout& layout = view.sheetLayout();
        std::vector<int> expected = c.rows;
        // An empty list marks the case whose row count depends on the font. If an x were 8 wide
        // and the text width 442, 100 of them would take 800 / 442 = 1.8, so 2 rows.
        if (expected.empty()) {
            const qreal advance = QFontMetricsF(Look::fonts().text).horizontalAdvance(u'x');
            expected = {int(std::ceil(100 * advance / layout.metrics().width))};
        }
        ASSERT_EQ(view.document()->blockCount(), int(expected.size()));
        // Walks down the lines from the top margin. For "a\nb\n" the tops are 8, 32 and 56, the
        // running value ends at 80, and the bottom margin makes the document 88 high.
        qreal top = 8;
        for (int line = 0; line < int(expected.size()); ++line) {
            EXPECT_EQ(layout.rows(line), expected[line]) << line;
            EXPECT_EQ(view.lineRect(line)->top(), top);
            EXPECT_EQ(view.lineRect(line)->height(), 24 * expected[line]);
            top += 24 * expected[line];
        }
        EXPECT_EQ(layout.documentSize().height(), top + 8);
    }
}

TEST_F(ViewTest, ALongLineWrapsInRowsOfOneHeightOnOneBaseline)
{
    // Three rows of words, each coloured differently: the baseline stays.
    load(q("price := $8 × 3 price := $8 × 3 price := $8 × 3 price := $8 × 3 price := $8 × 3 "
           "price := $8 × 3 price := $8 × 3 price := $8 × 3 price := $8 × 3 price := $8 × 3 "));
    // Narrowed after loading, so the rows examined come from wrapping the same text again.
    view.resize(400, 400);
    const QTextLayout* layout = view.document()->firstBlock().layout();
    ASSERT_GE(layout->lineCount(), 3);
    for (int row = 0; row < layout->lineCount(); ++row) {
        // Row positions are relative to the block, which is why the margin of 8 above the first
        // line does not enter the sum below.
        const QTextLine line = layout->lineAt(row);
        // Line positions are kept in 64ths of a pixel.
        EXPECT_NEAR(line.y() + line.ascent(), row * 24 + Look::baseline(), 1.0 / 64) << row;
        EXPECT_LE(line.naturalTextWidth(), view.sheetLayout().metrics().width);
    }
    EXPECT_EQ(view.lineRect(0)->height(), 24 * layout->lineCount());
}

TEST_F(ViewTest, TheTextWrapsBeforeTheAnswerColumn)
{
    const struct {
        int width;
        std::optional<qreal> column;
        bool hidden;
        qreal container;
    } cases[] = {
        {600, 150, false, 430},   // 600 − 14 − 150 − 6
        {600, 150, true, 572},    // 600 − 28
        {120, 150, false, 60},    // never narrower than 60
        {600, std::nullopt, false, 600 - 14 - 128 - 6},
    };
    // The same view goes through all the cases, so each one sets width, column and hiding anew and
    // inherits nothing from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        view.resize(c.width, 400);
        // Without a value the view falls back to its default column, 128 at this text size, which
        // gives 600 − 14 − 128 − 6 = 452.
        view.setColumn(c.column);
        view.setAnswersHidden(c.hidden);
        EXPECT_EQ(view.containerWidth(), c.container);
        // The rows are 10 narrower than the container: 430 leaves 420 for text, and the minimum of
        // 60 leaves 50.
        EXPECT_EQ(view.sheetLayout().metrics().width, c.container - 10);
    }
}

TEST_F(ViewTest, ANewWidthMovesTheLinesBelowAWrappedOne)
{
    load(QString(60, u'x') + q("\nnext"));
    // Returns how many rows the long first line takes and where the second line starts, so both
    // can be checked against each other at any width.
    const auto rowsAt = [this](int width) {
        view.resize(width, 400);
        return std::pair(view.sheetLayout().rows(0), view.lineRect(1)->top());
    };
    const auto [narrowRows, narrowTop] = rowsAt(300);
    EXPECT_GT(narrowRows, 1);
    EXPECT_EQ(narrowTop, 8 + 24 * narrowRows);
    // Once the 60 characters fit in one row, the second line moves back up to 8 + 24 = 32, and the
    // total height shrinks with it.
    EXPECT_EQ(rowsAt(900), std::pair(1, qreal(32)));
    EXPECT_EQ(view.sheetLayout().documentSize().height(), 8 + 48 + 8);
}

TEST_F(ViewTest, TheColumnEdgeIsFourPixelsWide)
{
    // The edge is at 600 − 150 = 450 and can be caught up to four pixels to either side, both ends
    // included: 446 to 454. With the answers hidden there is no edge to catch.
    view.setColumn(150);
    EXPECT_TRUE(view.onEdge(QPointF(450, 10)));
    EXPECT_TRUE(view.onEdge(QPointF(454, 10)));
    EXPECT_TRUE(view.onEdge(QPointF(446, 10)));
    EXPECT_FALSE(view.onEdge(QPointF(454.5, 10)));
    EXPECT_FALSE(view.onEdge(QPointF(445.5, 10)));
    view.setAnswersHidden(true);
    EXPECT_FALSE(view.onEdge(QPointF(450, 10)));
}

TEST_F(ViewTest, HitTestingFindsTheLineRowAndCharacter)
{
    // Positions count the line ends: "ab" covers 0 to 2, the empty line is 3, and "xyz" runs from
    // 4 to its end at 7. So 2.1 characters into the third line is nearest to 4 + 2 = 6.
    load(q("ab\n\nxyz"));
    const qreal advance = QFontMetricsF(Look::fonts().text).horizontalAdvance(u'x');
    const struct {
        QPointF point;
        int position;
    } cases[] = {
        {{19 + advance * 1.2, 20}, 1},    // inside "ab", nearer the b's left
        {{19 + advance * 1.8, 20}, 2},
        {{300, 20}, 2},                   // right of the line: its end
        {{5, 20}, 0},                     // left of the text
        {{100, 8 + 24 + 12}, 3},          // the empty line
        {{19 + advance * 2.1, 8 + 48 + 5}, 6},
        {{19, -30}, 0},                   // above everything: the first row
        {{500, 390}, 7},                  // below the last line: its end
    };
    for (const auto& c : cases) {
        // The layout takes document coordinates and the view takes viewport ones. The same point
        // serves both because this short text is not scrolled.
        EXPECT_EQ(view.sheetLayout().hitTest(c.point, Qt::FuzzyHit), c.position) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(view.cursorForPosition(c.point.toPoint()).position(), c.position);
    }
    // A fuzzy hit right of the text gives the end of the line, as above; an exact hit there must
    // report that nothing is under the point.
    EXPECT_EQ(view.sheetLayout().hitTest(QPointF(300, 20), Qt::ExactHit), -1);
}

TEST_F(ViewTest, UpAndDownWalkWrappedRows)
{
    load(QString(200, u'x') + q("\nend"));
    view.resize(400, 400);
    const int rows = view.sheetLayout().rows(0);
    ASSERT_GE(rows, 3);
    view.setFocus();
    // The caret starts in the first row, so a line of 4 rows takes 3 presses without leaving its
    // block; the press after the loop must be the one that crosses into the next line.
    for (int row = 1; row < rows; ++row) {
        QTest::keyClick(&view, Qt::Key_Down);
        EXPECT_EQ(view.textCursor().block().blockNumber(), 0);
    }
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.textCursor().block().blockNumber(), 1);
}

TEST_F(ViewTest, AWordLongerThanARowFillsRowsAtAnyCharacter)
{
    view.resize(400, 400);
    const qreal width = view.sheetLayout().metrics().width;
    const qreal advance = QFontMetricsF(Look::fonts().text).horizontalAdvance(u'1');
    const QString sum = longSum(3000);
    const struct {
        QString text;
        int sumStart;
    } cases[] = {
        {sum, 0},
        {q("total = ") + sum + q(" in all"), 8},   // the words around it wrap as words
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sumStart);
        load(c.text);
        const QTextLayout* layout = view.document()->firstBlock().layout();
        // More than two rows are needed for the checks below, which look at the first row and
        // leave out the last two.
        ASSERT_GT(layout->lineCount(), 2);
        // Every character once, in order, every row within the width.
        int next = 0;
        // Keeps the length of each row, so that the full rows can be told from the partly filled
        // ones after the walk.
        std::vector<int> lengths;
        for (int row = 0; row < layout->lineCount(); ++row) {
            const QTextLine line = layout->lineAt(row);
            EXPECT_EQ(line.textStart(), next) << row;
            EXPECT_LE(line.naturalTextWidth(), width) << row;
            next += line.textLength();
            lengths.push_back(line.textLength());
        }
        EXPECT_EQ(next, c.text.size());
        EXPECT_EQ(view.sheetLayout().rows(0), layout->lineCount());
        // The rows inside the sum are full: as many characters as fit.
        const int full = int(width / advance);
        // With words in front, the sum starts on a row of its own: row 0 holds just the 8
        // characters of "total = " and the full rows begin at row 1. Without them, row 0 is
        // already full.
        const int first = c.sumStart == 0 ? 0 : 1;
        EXPECT_EQ(lengths.at(0), c.sumStart == 0 ? full : c.sumStart);
        // The last two rows are left out because the end of the sum may fill its row partly and
        // the words after it may share that row or take the next.
        for (int row = first; row < int(lengths.size()) - 2; ++row)
            EXPECT_EQ(lengths[std::size_t(row)], full) << row;
        // The words after it are not cut.
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        EXPECT_TRUE(c.text.sliced(last.textStart()).endsWith(c.text.sliced(c.sumStart + sum.size())));
    }
}

TEST_F(ViewTest, ALineOfAQuarterMillionCharactersWithoutSpacesOpensAndTakesKeys)
{
    // Laid out word by word, each of its thousands of rows would read the
    // rest of the line first: it would not open in minutes.
    view.resize(400, 400);
    const QString sum = longSum(250000);
    load(sum);
    const QTextLayout* layout = view.document()->firstBlock().layout();
    const int perRow = layout->lineAt(0).textLength();
    // Guards the division below, and shows that the first row took more than a few characters.
    ASSERT_GT(perRow, 10);
    // Division rounded up: with 30 characters a row, 250000 gives 250029 / 30 = 8334 rows, the
    // last of them holding 10 characters.
    const int rows = (sum.size() + perRow - 1) / perRow;
    EXPECT_EQ(layout->lineCount(), rows);
    EXPECT_EQ(view.sheetLayout().rows(0), rows);
    // The last row must end exactly where the text does, so no characters are left without a row.
    EXPECT_EQ(layout->lineAt(rows - 1).textStart() + layout->lineAt(rows - 1).textLength(), sum.size());

    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&view, QStringLiteral("2+3"));
    EXPECT_EQ(view.plainText(), sum + q("2+3"));
    EXPECT_EQ(view.textCursor().position(), sum.size() + 3);
    // Both rectangles are in viewport coordinates, so they still agree after Ctrl+End has scrolled
    // far down.
    EXPECT_TRUE(view.lineRect(0)->contains(view.cursorRect().center()));
    // The view's own row count must follow the edit; it is compared with the block's layout
    // because the three new characters may or may not have needed another row.
    EXPECT_EQ(view.sheetLayout().rows(0), layout->lineCount());
}

TEST_F(ViewTest, TheCaretWalksTheRowsOfALongWord)
{
    view.resize(400, 400);
    const QString sum = longSum(3000);
    load(sum);
    view.setFocus();
    const QTextLayout* layout = view.document()->firstBlock().layout();
    const int perRow = layout->lineAt(0).textLength();
    const int rows = layout->lineCount();
    const qreal advance = QFontMetricsF(Look::fonts().text).horizontalAdvance(u'1');

    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.textCursor().position(), sum.size());
    // The line is one block of many rows, so the caret belongs in the lowest 24 pixels of its
    // rectangle: 12 either way from the middle of the last row.
    const QRectF last = *view.lineRect(0);
    EXPECT_NEAR(view.cursorRect().center().y(), last.bottom() - 12, 12);
    // Up keeps the column, a row at a time; Home goes to the row's start.
    const int column = view.textCursor().position() - layout->lineAt(rows - 1).textStart();
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.textCursor().position(), layout->lineAt(rows - 2).textStart() + column);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(view.textCursor().position(), layout->lineAt(rows - 2).textStart());
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view.textCursor().selectedText().size(), perRow);

    // A click lands on the row and the character under it.
    view.verticalScrollBar()->setValue(0);
    const struct {
        int row;
        int character;
    } clicks[] = {{0, 0}, {0, 7}, {1, 3}, {rows / 2, perRow - 1}};
    for (const auto& c : clicks) {
        // Aims at 0.3 of the character's width, so that the nearest caret position is the one on
        // its left, and at the middle of the row's height.
        const QPoint point(int(19 + advance * (c.character + 0.3)), 8 + 24 * c.row + 12);
        // A row below the visible part is scrolled until its top is about 100 pixels down the
        // viewport; the point is then shifted by the scroll bar's actual value, which may have
        // been limited to its range.
        if (point.y() >= view.viewport()->height())
            view.verticalScrollBar()->setValue(8 + 24 * c.row - 100);
        const QPoint seen = point - QPoint(0, view.verticalScrollBar()->value());
        EXPECT_EQ(view.cursorForPosition(seen).position(), c.row * perRow + c.character) << c.row << "," << c.character;
    }
}

// The text round trip

TEST_F(ViewTest, EveryLineOfTheSheetIsOneLineOfTheView)
{
    // Just "\n" and "\r\n" end a sheet line. The other separators, and the frame marks
    // QTextDocument uses internally, would split blocks or frames, so they are held as U+2028, a
    // row break inside the line. The no-break space must survive too, though
    // QTextDocument::toPlainText turns it into a plain space.
    const struct {
        const char* name;
        QString text;
        QString held;   // what the view holds and gives back
    } cases[] = {
        {"CRLF", q("a\r\nb\r\n"), q("a\nb\n")},
        {"lone CR", q("a\rb\nc"), q("a\u2028b\nc")},
        {"line separator", q("a\u2028b\nc"), q("a\u2028b\nc")},
        {"paragraph separator", q("a\u2029b\nc"), q("a\u2028b\nc")},
        {"frame marks", q("a\uFDD0b\uFDD1c"), q("a\u2028b\u2028c")},
        {"no-break space", q("1\u00A0000 + 5"), q("1\u00A0000 + 5")},
        {"stray object mark", q("a\uFFFCb\n2"), q("a\uFFFCb\n2")},
        {"plain", q("rent := 2,400\nrent / 3\n"), q("rent := 2,400\nrent / 3\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion is checked by itself before loading, so a failure shows whether the
        // conversion or the trip through the document changed the text.
        EXPECT_EQ(ViewText::viewForm(c.text), c.held);
        load(c.text);
        EXPECT_EQ(view.plainText(), c.held);
        EXPECT_EQ(view.document()->blockCount(), c.held.count(u'\n') + 1);
        // Loading must not be undoable, or the first undo would take the loaded sheet away.
        EXPECT_EQ(view.document()->availableUndoSteps(), 0);
    }
}

// A QTextEdit normally answers Shift+Return with U+2028, which would keep the text in one block.
// All three key presses must make real line ends instead, hence four blocks.
TEST_F(ViewTest, ShiftReturnEndsTheLineLikeReturn)
{
    load(q("ab"));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End);
    QTest::keyClick(&view, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(view.plainText(), q("ab\n\n\n"));
    EXPECT_EQ(view.document()->blockCount(), 4);
}

TEST_F(ViewTest, PastedTextKeepsItsLines)
{
    load(q("x"));
    QTextCursor cursor = view.textCursor();
    cursor.movePosition(QTextCursor::End);
    view.setTextCursor(cursor);
    // Mixes the two kinds of break: each "\r\n" starts a new line, while the closing U+2029
    // becomes U+2028 and stays in the third block.
    QApplication::clipboard()->setText(q("\r\n1\r\n2\u2029"));
    view.paste();
    EXPECT_EQ(view.plainText(), q("x\n1\n2\u2028"));
    EXPECT_EQ(view.document()->blockCount(), 3);
}

// Colouring and layout work

TEST_F(ViewTest, TypingLaysOutOnlyTheLineTyped)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("rent / %1\n").arg(i);
    load(text);
    view.setFocus();
    QTextCursor cursor(view.document()->findBlockByNumber(100));
    cursor.movePosition(QTextCursor::EndOfBlock);
    view.setTextCursor(cursor);

    EditorTest::markRows(view.document());
    QTest::keyClick(&view, Qt::Key_0);
    EXPECT_EQ(EditorTest::blocksLaidOut(view.document()), std::vector<int>{100});

    EditorTest::markRows(view.document());
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(EditorTest::blocksLaidOut(view.document()), (std::vector<int>{100, 101}));
    EXPECT_EQ(view.plainText().section(u'\n', 100, 101), q("rent / 1000\n"));

    // A change of names lays out only the lines whose colours change.
    EditorTest::markRows(view.document());
    view.highlight({});
    EXPECT_TRUE(EditorTest::blocksLaidOut(view.document()).empty());
    // The document now has 202 blocks: the 200 lines that hold "rent", the empty line just made,
    // and the empty one at the end. The two empty ones have no colour to change.
    view.highlight({QStringLiteral("rent")});
    EXPECT_EQ(EditorTest::blocksLaidOut(view.document()).size(), 200u);
}

TEST_F(ViewTest, ANewNameColoursTheLinesThatHoldIt)
{
    load(q("Rent / 3\nprice / 2\n2 * rent\nrental"));
    view.highlight({QStringLiteral("price")});
    EditorTest::markRows(view.document());
    view.highlight({QStringLiteral("price"), QStringLiteral("rent")});
    // "rental" holds the letters but not the word: looked at, not changed.
    EXPECT_EQ(EditorTest::blocksLaidOut(view.document()), (std::vector<int>{0, 2}));
    const auto formats = view.document()->firstBlock().layout()->formats();
    ASSERT_FALSE(formats.isEmpty());
    EXPECT_EQ(formats.first().length, 4);
    EXPECT_EQ(formats.first().format.foreground().color(), Look::title());
    // And when the name goes, they lose the colour again.
    view.highlight({QStringLiteral("price")});
    EXPECT_NE(view.document()->firstBlock().layout()->formats().first().format.foreground().color(), Look::title());
}

// Each of the calls below normally makes QTextEdit or QTextDocument ask for a new layout of the
// whole text. The view manages its own width and font, so such a request without an edit must cost
// no line its rows.
TEST_F(ViewTest, WhatTheTextEditAsksOfTheWholeTextLaysNothingOut)
{
    load(q("1\n2\n3"));
    EditorTest::markRows(view.document());
    // A page size or a default font that no edit came with.
    view.document()->setPageSize(QSizeF(123, -1));
    view.document()->setDefaultFont(view.document()->defaultFont());
    view.setLineWrapColumnOrWidth(777);
    EXPECT_TRUE(EditorTest::blocksLaidOut(view.document()).empty());
}

TEST_F(ViewTest, ANewTextSizeOrAppearanceRestylesEverything)
{
    load(q("rent / 3\nwide"));
    // Keeps the sign colour of the scheme in force now, to prove later that the colour really
    // changed and was not merely equal to the new Look::soft().
    const QRgb lightSign = Look::soft().rgb();
    Preferences::shared().setFontSize(14);
    // Waits because the new style may arrive through the event loop. At size 14 a row is 26 high,
    // so the second line starts at 34.
    EXPECT_TRUE(QTest::qWaitFor([this] { return view.lineRect(1)->top() == 8 + 26; }, TestSupport::hangMs));
    EXPECT_EQ(view.document()->defaultFont().pixelSize(), 14);
    EXPECT_EQ(view.columnWidth(), Look::fonts().defaultColumn);

    // Forces whichever scheme is not in force, so the test works from a light start and from a
    // dark one.
    Appearance::shared().setForced(Appearance::shared().isDark() ? Appearance::Scheme::Light : Appearance::Scheme::Dark);
    const auto sign = [this] { return view.document()->firstBlock().layout()->formats().at(0).format.foreground().color().rgb(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return sign() == Look::soft().rgb(); }, TestSupport::hangMs));
    EXPECT_NE(sign(), lightSign);

    // Both settings are shared by the whole process. They are put back, and the 24 high row is
    // waited for, because the other tests count on it.
    Appearance::shared().setForced(std::nullopt);
    Preferences::shared().setFontSize(Preferences::defaultFontSize);
    EXPECT_TRUE(QTest::qWaitFor([this] { return view.lineRect(1)->top() == 8 + 24; }, TestSupport::hangMs));
}

TEST_F(ViewTest, TheCaretsWholeRowScrollsIntoView)
{
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("%1\n").arg(i);
    load(text);
    view.setFocus();
    // The last row and the margin under it, and the sheet's last subtotal.
    for (const bool subtotal : {false, true}) {
        // The subtotal is set before the jump, so the scroll range already has its final extent
        // when Ctrl+End is pressed. Going Home first makes the second round scroll down again.
        view.setTrailingSubtotal(subtotal ? std::optional(LineResult{LineResult::Kind::Subtotal, q("5"), {}, {}}) : std::nullopt);
        QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum()) << subtotal;
    }
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    QTextCursor cursor(view.document()->findBlockByNumber(50));
    view.setTextCursor(cursor);
    const QRectF row = *view.lineRect(50);
    EXPECT_GE(row.top(), 0);
    EXPECT_LE(row.bottom(), view.viewport()->height());
}

TEST_F(ViewTest, ColoursMakeNoUndoStep)
{
    load(q("rent := 2,400\nrent / 3"));
    // Colours a name and takes the colour away again: both changes must stay in the block layouts
    // and leave the document's content, undo stack and modified flag alone.
    view.highlight({QStringLiteral("rent")});
    view.highlight({});
    EXPECT_EQ(view.document()->availableUndoSteps(), 0);
    EXPECT_FALSE(view.document()->isModified());
    const auto formats = view.document()->lastBlock().layout()->formats();
    ASSERT_FALSE(formats.isEmpty());
    EXPECT_EQ(formats.first().format.foreground().color(), Look::soft());   // "/" is a sign
}

TEST_F(ViewTest, AComposingLineIsColouredOnceCommitted)
{
    load(q("1 + "));
    view.setFocus();
    QTextCursor cursor = view.textCursor();
    cursor.movePosition(QTextCursor::End);
    view.setTextCursor(cursor);
    // This "2" is preedit text: it is shown at the caret but is not yet part of the document.
    // Asking for colours in the middle of it must not colour the line.
    QInputMethodEvent composing(q("2"), {});
    QApplication::sendEvent(&view, &composing);
    view.highlight({});
    const QTextLayout* layout = view.document()->firstBlock().layout();
    for (const auto& range : layout->formats())
        EXPECT_NE(range.format.foreground().color(), Look::ink()) << "coloured while composing";

    // An event with a commit string and no preedit text ends the composition. The line must then
    // get its colours without another call to highlight().
    QInputMethodEvent commit;
    commit.setCommitString(q("2"));
    QApplication::sendEvent(&view, &commit);
    EXPECT_EQ(view.plainText(), q("1 + 2"));
    const auto formats = layout->formats();
    ASSERT_EQ(formats.size(), 3);   // 1, +, 2
    // In "1 + 2" the characters stand at 0, 2 and 4, so the last range is the committed digit.
    EXPECT_EQ(formats.last().start, 4);
    EXPECT_EQ(formats.last().format.foreground().color(), Look::ink());
}

TEST_F(ViewTest, AVeryLongLineShowsInOneInkUnshaped)
{
    const int longest = SheetTextView::plainFrom;
    // Plain means one range over the whole line, without a colour of its own and with shaping
    // turned off. The length is compared too, so the range must grow with typing.
    const auto plain = [this](int length) {
        const QList<QTextLayout::FormatRange> formats = view.document()->firstBlock().layout()->formats();
        return formats.size() == 1 && formats[0].start == 0 && formats[0].length == length
               && !formats[0].format.hasProperty(QTextFormat::ForegroundBrush)
               && formats[0].format.fontStyleStrategy() == QFont::PreferNoShaping;
    };
    // A line of exactly plainFrom characters is still coloured; one more makes it plain. The keys
    // below cross that limit in both directions.
    load(longSum(longest));
    EXPECT_GT(view.document()->firstBlock().layout()->formats().size(), 100);
    load(longSum(longest + 1));
    EXPECT_TRUE(plain(longest + 1));
    // Typing it shorter colours it again; longer, it is plain again.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_GT(view.document()->firstBlock().layout()->formats().size(), 100);
    QTest::keyClick(&view, Qt::Key_2);
    EXPECT_TRUE(plain(longest + 1));
    QTest::keyClick(&view, Qt::Key_3);
    EXPECT_TRUE(plain(longest + 2));
    // New names must not bring the colours back to a line over the limit.
    view.highlight({QStringLiteral("x")});
    EXPECT_TRUE(plain(longest + 2));
}

TEST_F(ViewTest, ADoubleClickOnSpacesSelectsNothing)
{
    load(q("ab      cd"));
    view.show();
    const qreal advance = QFontMetricsF(Look::fonts().text).horizontalAdvance(u'x');
    const int y = 8 + 12;
    // A double click ends with the button let go, as a hand's does; QTest's
    // own double click leaves it held for every later case in the process.
    const auto doubleClick = [this](QPoint at) {
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at);
    };
    // The six spaces take positions 2 to 7, so 5.5 characters in lies on the one at 5, and the
    // caret goes there without a selection. "cd" begins at 8.
    doubleClick(QPoint(int(19 + advance * 5.5), y));
    EXPECT_FALSE(view.textCursor().hasSelection());
    EXPECT_EQ(view.textCursor().position(), 5);
    doubleClick(QPoint(int(19 + advance * 8.5), y));
    EXPECT_EQ(view.textCursor().selectedText(), q("cd"));
    // "cd" is still selected from the click before, so this one must also clear that selection.
    doubleClick(QPoint(500, y));   // past the end
    EXPECT_FALSE(view.textCursor().hasSelection());
}

TEST_F(ViewTest, ALongSheetIsLaidOutInStepsWhatIsInViewFirst)
{
    QString text;
    // Three times the amount laid out at once, so that loading is sure to leave lines waiting.
    const int count = SheetLayout::laidOutAtOnce * 3;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1\n").arg(i);
    text += QString(300, u'x');   // the last line takes several rows
    load(text);
    SheetLayout& layout = view.sheetLayout();
    ASSERT_GT(layout.waiting(), 0);
    // The long last line has not been laid out yet, so this is an estimate; it must already allow
    // for wrapping, or the scroll range would be too short.
    const int estimated = layout.rows(count);
    EXPECT_GT(estimated, 1);

    // What is painted, and what the caret needs, is there at once.
    view.viewport()->repaint();
    EXPECT_GT(view.document()->firstBlock().layout()->lineCount(), 0);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    // Moving the caret there lays out the last line at once, and the estimate must give way to the
    // real number of rows.
    EXPECT_EQ(view.document()->lastBlock().layout()->lineCount(), layout.rows(count));
    EXPECT_TRUE(view.lineRect(count)->contains(view.cursorRect().center()));

    // The rest follows between events.
    EXPECT_TRUE(QTest::qWaitFor([&] { return layout.waiting() == 0; }, TestSupport::hangMs));
    int rows = 0;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        // With nothing waiting, every estimate must have been replaced by the rows really made.
        // The totals below are built from those: the 16 is the margin of 8 above and 8 below.
        EXPECT_EQ(layout.rows(block.blockNumber()), block.layout()->lineCount());
        rows += block.layout()->lineCount();
    }
    EXPECT_EQ(layout.rowCount(), rows);
    EXPECT_EQ(layout.documentSize().height(), 16 + 24 * rows);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), int(layout.documentSize().height()) - view.viewport()->height());
}

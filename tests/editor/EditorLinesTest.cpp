// SPDX-License-Identifier: MIT
// Edits reach the sheet as the lines they changed, and leave the sheet with
// the text the view shows.
#include "EditorTestSupport.h"

#include "editor/Editor.h"
#include "editor/SheetTextView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>

#include <functional>

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// "L0" to "L299"; line 150 refers to line 100 (counted from 1).
QString numberedLines()
{
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines.append(i == 150 ? q("see @100") : QStringLiteral("L%1").arg(i));
    return lines.join(u'\n');
}

class LineChangeTest : public ::testing::Test {
protected:
    LineChangeTest()
    {
        view.resize(600, 400);
        view.show();
        view.loadPlainText(numberedLines());
        view.setFocus();
    }

    void caretTo(int line, int column, QTextCursor::MoveMode mode = QTextCursor::MoveAnchor)
    {
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(view.document()->findBlockByNumber(line).position() + column, mode);
        view.setTextCursor(cursor);
    }

    SheetTextView view;
};

} // namespace

TEST_F(LineChangeTest, AnEditHandsOverOnlyTheLinesItChanged)
{
    EXPECT_FALSE(view.takeLineChange().has_value());   // loading is no change
    const struct {
        const char* name;
        std::function<void()> edit;
        qsizetype first;
        qsizetype removed;
        QStringList lines;
    } cases[] = {
        // Below the reference, which keeps its line.
        {"a key", [&] { caretTo(220, 4); QTest::keyClick(&view, Qt::Key_X); }, 220, 1, {q("L220x")}},
        {"Return", [&] { QTest::keyClick(&view, Qt::Key_Return); }, 220, 1, {q("L220x"), QString()}},
        {"joining lines", [&] { QTest::keyClick(&view, Qt::Key_Backspace); }, 220, 2, {q("L220x")}},
        {"typing over three lines",
         [&] {
             caretTo(230, 1);
             caretTo(232, 2, QTextCursor::KeepAnchor);
             QTest::keyClick(&view, Qt::Key_Y);
         },
         230, 3, {q("Ly32")}},
        // Two edits before the sheet takes them: one run of lines covers both.
        {"two edits apart",
         [&] {
             caretTo(5, 0);
             QTest::keyClick(&view, Qt::Key_Z);
             caretTo(198, 0);
             QTest::keyClick(&view, Qt::Key_Z);
         },
         5, 194, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        const auto change = view.takeLineChange();
        ASSERT_TRUE(change.has_value());
        EXPECT_EQ(change->first, c.first);
        EXPECT_EQ(change->removed, c.removed);
        if (!c.lines.isEmpty())
            EXPECT_EQ(change->lines, c.lines);
        else
            EXPECT_EQ(change->lines.size(), c.removed);
        EXPECT_FALSE(view.takeLineChange().has_value());
    }
}

TEST_F(LineChangeTest, EditsBeforeTheSheetTakesThemAreOneRunOfItsLines)
{
    // A line typed in, then lines added or joined above it: the run reaches
    // the typed line where it is now, and counts the sheet's lines before.
    const struct {
        const char* name;
        std::function<void()> above;
        qsizetype removed;
        qsizetype count;
        QString firstLine;
    } cases[] = {
        {"a line added", [&] { caretTo(220, 4); QTest::keyClick(&view, Qt::Key_Return); }, 31, 32, q("L220")},
        {"two lines joined", [&] { caretTo(221, 0); QTest::keyClick(&view, Qt::Key_Backspace); }, 31, 30, q("L220L221")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.loadPlainText(numberedLines());
        caretTo(250, 0);
        QTest::keyClick(&view, Qt::Key_Z);
        c.above();
        const auto change = view.takeLineChange();
        ASSERT_TRUE(change.has_value());
        EXPECT_EQ(change->first, 220);
        EXPECT_EQ(change->removed, c.removed);
        ASSERT_EQ(change->lines.size(), c.count);
        EXPECT_EQ(change->lines.front(), c.firstLine);
        EXPECT_EQ(change->lines.back(), q("zL250"));
    }
}

TEST_F(LineChangeTest, ALineWhoseReferenceMovedIsHandedOverWithTheEdit)
{
    // A line put in above line 100 moves the reference to it: the line of
    // the reference goes with the edit's, and the lines between them.
    ASSERT_EQ(view.plainText().section(u'\n', 150, 150), q("see @100"));
    caretTo(50, 0);
    QTest::keyClick(&view, Qt::Key_Return);
    const auto change = view.takeLineChange();
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->first, 50);
    EXPECT_EQ(change->removed, 101);   // lines 50 to 150
    ASSERT_EQ(change->lines.size(), 102);
    EXPECT_EQ(change->lines.front(), QString());
    EXPECT_EQ(change->lines.at(1), q("L50"));
    EXPECT_EQ(change->lines.back(), q("see @101"));
}

namespace {

// An editor on a sheet with references; every edit is checked against the
// whole text the view shows.
class EditorLinesTest : public ::testing::Test {
protected:
    EditorLinesTest()
        : fixture(q("# costs\nrent := 2,400\nrent / 3\n@2 + 10\n\n1\n2\n3\nsum\n@6 * 2"))
    {
        editor = std::make_unique<Editor>(*fixture.sheet);
        editor->resize(600, 400);
        editor->show();
        view().setFocus();
    }

    SheetTextView& view() { return editor->textView(); }

    void select(int from, int to)
    {
        QTextCursor cursor = view().textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        view().setTextCursor(cursor);
    }

    int lineStart(int line) { return view().document()->findBlockByNumber(line).position(); }

    // Keys for the text, Return for each line feed.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            if (c == u'\n')
                QTest::keyClick(&view(), Qt::Key_Return);
            else
                QTest::keyClicks(&view(), QString(c));
        }
    }

    EditorTest::SheetFixture fixture;
    std::unique_ptr<Editor> editor;
};

} // namespace

TEST_F(EditorLinesTest, EveryKindOfEditLeavesTheSheetWithTheViewsLines)
{
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"a key", [&] { select(lineStart(2) + 8, lineStart(2) + 8); QTest::keyClick(&view(), Qt::Key_0); }},
        {"Return above references", [&] { select(lineStart(1), lineStart(1)); QTest::keyClick(&view(), Qt::Key_Return); }},
        {"joining with Backspace", [&] { QTest::keyClick(&view(), Qt::Key_Backspace); }},
        {"joining with Delete", [&] { select(lineStart(5) - 1, lineStart(5) - 1); QTest::keyClick(&view(), Qt::Key_Delete); }},
        {"typing over lines", [&] { select(lineStart(6) + 1, lineStart(8) + 1); type(q("7\n8")); }},
        {"pasting lines",
         [&] {
             QApplication::clipboard()->setText(q("4\n5\r\n6\n"));
             select(lineStart(2), lineStart(2));
             view().paste();
         }},
        {"undo", [&] { view().undo(); }},
        {"undo again", [&] { view().undo(); }},
        {"redo", [&] { view().redo(); }},
        {"a comment over lines", [&] { select(lineStart(5), lineStart(7)); view().toggleComment(); }},
        {"cutting lines", [&] { select(lineStart(1) + 2, lineStart(4) + 1); view().cut(); }},
        {"a reference put in", [&] { select(lineStart(0), lineStart(0)); view().insertLineReference(3); }},
        {"everything deleted", [&] { view().selectAll(); QTest::keyClick(&view(), Qt::Key_Delete); }},
        {"lines typed into nothing", [&] { type(q("1\n2\n\n3")); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        const auto runs = fixture.engine->runs.size();
        e.edit();
        const QString shown = view().plainText();
        EXPECT_EQ(fixture.sheet->text(), shown);
        EXPECT_EQ(fixture.sheet->lineCount(), view().document()->blockCount());
        ASSERT_GT(fixture.engine->runs.size(), runs);
        EXPECT_EQ(fixture.engine->runs.back().lines, shown.split(u'\n'));
    }
}

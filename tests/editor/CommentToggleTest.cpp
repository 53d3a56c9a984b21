// SPDX-License-Identifier: MIT
#include "editor/CommentToggle.h"
#include "editor/SheetTextView.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString applied(QString text, const CommentToggle::Toggle& toggle)
{
    for (const CommentToggle::Edit& edit : toggle.edits)
        text.replace(edit.at, edit.removed, edit.inserted);
    return text;
}

} // namespace

TEST(CommentToggle, CommentsTheTouchedLinesOrTakesTheirMarkersAway)
{
    const struct {
        const char* text;
        qsizetype start, length;
        const char* expected;   // nullptr: nothing changes
        qsizetype selectionStart, selectionLength;
    } cases[] = {
        {"12 + 3", 2, 0, "# 12 + 3", 4, 0},
        {"    price := 4", 6, 0, "    # price := 4", 8, 0},   // after the indentation
        {"\t x", 0, 0, "\t # x", 2, 0},
        {"# total", 3, 0, "total", 1, 0},
        {"#total", 0, 0, "total", 0, 0},
        {"//  x", 0, 0, " x", 0, 0},                            // one space goes with the marker
        {"  # x", 4, 0, "  x", 2, 0},                           // the indentation stays
        {"# x", 1, 0, "x", 0, 0},                               // never before the line's start
        {"a\n\nb", 0, 4, "# a\n\n# b", 0, 8},                  // the blank line is left alone
        {"# a\n\n# b", 0, 8, "a\n\nb", 0, 4},
        {"# a\nb", 0, 5, "# # a\n# b", 0, 9},                 // not all are comments: all become one
        {"", 0, 0, "# ", 2, 0},                                 // a caret on a blank line
        {"a\n", 2, 0, "a\n# ", 4, 0},
        {"\n  \n", 0, 4, nullptr, 0, 0},                        // only blank lines: nothing
        {"a\nb\nc", 0, 2, "# a\nb\nc", 0, 3},                  // ends after a line end: that line alone
        {"a\nb\nc", 2, 0, "a\n# b\nc", 4, 0},
        {"x\n  // y\n\u3000#z", 2, 10, "x\n  y\n\u3000z", 2, 6},   // Unicode spaces before a marker
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto toggle = CommentToggle::toggle(q(c.text), c.start, c.length);
        if (!c.expected) {
            EXPECT_FALSE(toggle.has_value());
            continue;
        }
        ASSERT_TRUE(toggle.has_value());
        EXPECT_EQ(applied(q(c.text), *toggle), q(c.expected));
        EXPECT_EQ(toggle->selectionStart, c.selectionStart);
        EXPECT_EQ(toggle->selectionLength, c.selectionLength);
    }
}

TEST(CommentToggle, OneUndoTakesTheWholeToggleBack)
{
    SheetTextView view;
    view.resize(400, 300);
    view.show();
    view.loadPlainText(q("a\n@1\nb"));
    QTextCursor all(view.document());
    all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    view.setTextCursor(all);
    QTest::keyClick(&view, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(view.plainText(), q("# a\n# @1\n# b"));
    EXPECT_EQ(view.textCursor().selectedText().size(), 11);   // the pill is one character
    view.undo();
    EXPECT_EQ(view.plainText(), q("a\n@1\nb"));
    // The last line lost its marker at its very start: laid out anew too.
    const QTextLayout* last = view.document()->lastBlock().layout();
    ASSERT_EQ(last->lineCount(), 1);
    EXPECT_EQ(last->lineAt(0).textLength(), 1);
}

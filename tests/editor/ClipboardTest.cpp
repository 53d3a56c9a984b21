// SPDX-License-Identifier: MIT
// What the sheet text view gives the clipboard and takes from it.
#include "EditorTestSupport.h"

#include "editor/Editor.h"
#include "editor/SheetTextView.h"
#include "model/SheetDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The drag and the X11 selection take their data where copying does.
class OpenView : public SheetTextView {
public:
    using SheetTextView::canInsertFromMimeData;
    using SheetTextView::createMimeDataFromSelection;
};

class ClipboardTest : public ::testing::Test {
protected:
    // The clipboard is shared by the whole process, so it is emptied here; otherwise a test could
    // pass on text that an earlier one left behind.
    ClipboardTest()
    {
        view.resize(500, 300);
        view.show();
        QApplication::clipboard()->clear();
    }

    // The anchor goes to `from` and the caret to `to`; equal values leave a bare caret with
    // nothing selected. Positions count document characters, not the characters of the plain text.
    void select(int from, int to)
    {
        QTextCursor cursor(view.document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    }

    // The clipboard owns the data and replaces it on a new copy, so the pointer is fetched afresh
    // for each check and not kept.
    static const QMimeData* clipboard() { return QApplication::clipboard()->mimeData(); }

    OpenView view;
};

// Declines each question and counts the beeps, so a test can tell that a copy was refused without
// a dialog opening.
class Beeps : public SheetDialogs {
public:
    bool confirm(const Question&) override { return false; }
    std::optional<QString> exportLocation(const QString&) override { return std::nullopt; }
    std::optional<QString> exportFolder(const QString&) override { return std::nullopt; }
    void beep() override { ++count; }
    int count = 0;
};

} // namespace

TEST_F(ClipboardTest, CopiesPlainTextWithReferencesAsWritten)
{
    view.loadPlainText(q("12\n@1 × 3"));
    view.setResults({LineResult{LineResult::Kind::Answer, q("12"), {}, {}}});
    // Old HTML is put there first: the check on the formats then shows that copying replaces what
    // was there and adds no rich text of its own.
    auto* rich = new QMimeData;
    rich->setHtml(q("<b>old</b>"));
    rich->setText(q("old"));
    QApplication::clipboard()->setMimeData(rich);

    // The pill is a single document character: it stands at 3, " × 3" fills 4 to 7, and 8 is the
    // end, although "@1" takes two characters as written.
    select(3, 8);   // the pill shows 12 and stands for line 1
    view.copy();
    EXPECT_EQ(clipboard()->formats(), QStringList{q("text/plain")});
    EXPECT_EQ(clipboard()->text(), q("@1 × 3"));
    // A drag carries the same.
    const std::unique_ptr<QMimeData> dragged(view.createMimeDataFromSelection());
    EXPECT_EQ(dragged->formats(), QStringList{q("text/plain")});
    EXPECT_EQ(dragged->text(), q("@1 × 3"));

    select(0, 8);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard()->text(), q("12\n@1 × 3"));
}

TEST_F(ClipboardTest, CutLeavesTheCaretWhereTheTextWasAndRenumbersBelow)
{
    view.loadPlainText(q("a\nb\n@2 @1"));
    select(0, 2);   // "a" and its line end
    view.cut();
    EXPECT_EQ(clipboard()->formats(), QStringList{q("text/plain")});
    EXPECT_EQ(clipboard()->text(), q("a\n"));
    EXPECT_EQ(view.plainText(), q("b\n@1 @1"));
    EXPECT_EQ(view.textCursor().position(), 0);
    EXPECT_FALSE(view.textCursor().hasSelection());

    view.cut();   // nothing selected: nothing cut, the clipboard kept
    EXPECT_EQ(view.plainText(), q("b\n@1 @1"));
    EXPECT_EQ(clipboard()->text(), q("a\n"));
}

TEST_F(ClipboardTest, OnlyPlainTextComesIn)
{
    view.loadPlainText(q("1"));
    select(1, 1);
    auto* htmlOnly = new QMimeData;
    htmlOnly->setHtml(q("<i>2</i>"));
    EXPECT_FALSE(view.canInsertFromMimeData(htmlOnly));
    QApplication::clipboard()->setMimeData(htmlOnly);
    view.paste();
    EXPECT_EQ(view.plainText(), q("1"));

    auto* rich = new QMimeData;
    rich->setHtml(q("<p><b>+ 2</b> and @1</p>"));
    // The plain text starts with a space that the HTML lacks, so "1 + 2 and @1" can only come from
    // the text part.
    rich->setText(q(" + 2 and @1"));
    QApplication::clipboard()->setMimeData(rich);
    view.paste();
    EXPECT_EQ(view.plainText(), q("1 + 2 and @1"));
    // Plain text can't show formatting, so the document's HTML is searched for bold.
    EXPECT_FALSE(view.document()->toHtml().contains(q("font-weight:700")));
}

TEST_F(ClipboardTest, CopyWithNothingSelectedCopiesTheLinesAnswerOrBeeps)
{
    EditorTest::SheetFixture fixture(q("7\nword"));
    Beeps beeps;
    fixture.sheet->setDialogs(&beeps);
    fixture.engine->completeLast();
    Editor editor(*fixture.sheet);
    SheetTextView& text = editor.textView();
    editor.show();

    EXPECT_TRUE(text.canCopy());
    QTest::keyClick(&text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard()->text(), q("7"));
    EXPECT_EQ(fixture.sheet->flash(), q("Copied 7"));

    // The last line, "word", has no answer to fall back on.
    QTextCursor cursor = text.textCursor();
    cursor.movePosition(QTextCursor::End);
    text.setTextCursor(cursor);
    EXPECT_FALSE(text.canCopy());
    text.copy();
    EXPECT_EQ(beeps.count, 1);
    EXPECT_EQ(clipboard()->text(), q("7"));
    // `beeps` is declared after the fixture and so destroyed before it; the sheet must let go of
    // the pointer first.
    fixture.sheet->setDialogs(nullptr);
}

// SPDX-License-Identifier: MIT
// The X11 selection of a real window: what another client reads from it,
// and the middle click that pastes it.
#include "EditorTestSupport.h"

#include "editor/Editor.h"
#include "editor/LineRefs.h"
#include "editor/SheetTextView.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <QTextBlock>

namespace {

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}


// What the other client read, line by line.
QStringList readSelection()
{
    QProcess reader;
    reader.start(QStringLiteral(CLIPBOARD_READER), {QStringLiteral("--selection")});
    // Our own event loop must run meanwhile: the text comes from us.
    if (!QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, TestSupport::hangMs))
        return {};
    return QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(SelectionWindow, AnotherClientReadsTheSelectionAsPlainTextAndAMiddleClickPastesIt)
{
    EditorTest::SheetFixture fixture(QStringLiteral("5\n@1 * 2\n"));
    fixture.engine->completeLast();
    Sheet& sheet = *fixture.sheet;
    Editor editor(sheet);
    editor.resize(500, 300);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, TestSupport::hangMs));
    SheetTextView& view = editor.textView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }, TestSupport::hangMs));

    // Line 2 dragged over with the mouse, its pill and all.
    const QRectF line = *view.lineRect(1);
    const auto at = [&](QPoint inViewport) {
        return TestSupport::pointerTo(editor.winId(), view.viewport()->mapTo(&editor, inViewport));
    };
    const QPoint start(int(SheetTextView::textLeft) + 1, int(line.center().y()));
    const QPoint end(300, int(line.center().y()));
    ASSERT_TRUE(xdotool(at(start) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(xdotool(at(start + QPoint(20, 0))));
    ASSERT_TRUE(xdotool(at(end) + QStringList{QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.textCursor().selectedText().size() == 5; }, TestSupport::hangMs));

    const QStringList read = readSelection();
    ASSERT_FALSE(read.isEmpty());
    EXPECT_EQ(read.last(), QStringLiteral("text @1 * 2"));
    // Besides the targets of the X protocol itself, plain text alone.
    QStringList formats;
    for (const QString& line : read.first(read.size() - 1)) {
        const QString format = line.section(u' ', 1);
        if (format != format.toUpper())
            formats.append(format);
    }
    EXPECT_EQ(formats, QStringList{QStringLiteral("text/plain")});

    // Pasted on the empty last line: "@1" in it becomes a pill again.
    const QPoint empty(60, int(view.lineRect(2)->center().y()));
    ASSERT_TRUE(xdotool(at(empty) + QStringList{QStringLiteral("click"), QStringLiteral("2")}));
    const QString expected = QStringLiteral("5\n@1 * 2\n@1 * 2");
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.text() == expected; }, TestSupport::hangMs)) << sheet.text().toStdString();
    EXPECT_TRUE(view.lineRefs().targetAt(view.document()->lastBlock().position()).has_value());
}

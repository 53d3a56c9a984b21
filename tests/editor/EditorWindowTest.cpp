// SPDX-License-Identifier: MIT
// The editor in a real window on a real X server, typed into as a person
// would: keys go through the X server and the window manager.
#include "EditorTestSupport.h"

#include "editor/AnswerColumn.h"
#include "editor/Editor.h"
#include "editor/SheetTextView.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

namespace {

// Types and clicks through the xdotool program, so the input takes the whole way from the X server
// to a shown Editor and on into its Sheet. Each test waits until the window is active before it
// sends anything, as keys go to whichever window has the focus. The helper blocks until the tool
// has ended, and the input is then handled while qWaitFor runs the event loop. A tool that is
// absent or fails gives a result other than 0, which stops the test.
bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

} // namespace

TEST(EditorWindow, TypedKeysReachTheSheet)
{
    EditorTest::SheetFixture fixture(QStringLiteral("1\n2"));
    Sheet& sheet = *fixture.sheet;
    Editor editor(sheet);
    editor.resize(500, 300);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, TestSupport::hangMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.textView().hasFocus(); }, TestSupport::hangMs));

    // The caret starts at the front of "1", so End and Return open a new line between "1" and "2".
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("End"),
                         QStringLiteral("Return")}));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                         QStringLiteral("20 kg in lb")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift+Return"), QStringLiteral("x")}));
    const QString expected = QStringLiteral("1\n20 kg in lb\nx\n2");
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.text() == expected; }, TestSupport::hangMs)) << sheet.text().toStdString();
    EXPECT_EQ(editor.textView().plainText(), expected);
    // Counted from 0, this is the line with "x": Shift+Return has to start a line of its own, not
    // a soft break inside the line above.
    EXPECT_EQ(sheet.currentLine(), 2);
}

TEST(EditorWindow, AClickCopiesAnAnswerForOtherApplicationsAndCtrlClickReferencesIt)
{
    EditorTest::SheetFixture fixture(QStringLiteral("1200\n300"));
    Sheet& sheet = *fixture.sheet;
    // The answers have to be there before the editor is shown, as the click needs the rectangle of
    // an answer.
    fixture.engine->completeLast();
    Editor editor(sheet);
    editor.resize(500, 300);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, TestSupport::hangMs));
    SheetTextView& view = editor.textView();
    const auto chip = view.answers().chipRect(1);
    ASSERT_TRUE(chip.has_value());

    // The rectangle is in viewport coordinates, while the pointer is placed relative to the
    // editor's window.
    const QPoint at = view.viewport()->mapTo(&editor, chip->center().toPoint());
    ASSERT_TRUE(xdotool(TestSupport::pointerTo(editor.winId(), at) + QStringList{QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.copied() == 1; }, TestSupport::hangMs));
    EXPECT_EQ(sheet.flash(), QStringLiteral("Copied 300"));

    // Another client reads it while this one answers for the clipboard.
    QProcess reader;
    reader.start(QStringLiteral(CLIPBOARD_READER), {});
    // The wait keeps this process's event loop running, which has to serve the clipboard request;
    // a blocking wait would leave the reader without an answer. A reader that fails to start also
    // ends the wait, and the empty output then fails the check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, TestSupport::hangMs));
    EXPECT_EQ(reader.readAllStandardOutput(), QByteArray("300"));

    // Ctrl+click reaches the window under the window manager: a reference
    // at the caret, which the copying click left at the start.
    const QPoint first = view.viewport()->mapTo(&editor, view.answers().chipRect(0)->center().toPoint());
    // One call holds Ctrl down around the click and lets it go after. Row 0 is referenced as "@1",
    // since references count from 1, and a space parts it from "1200".
    ASSERT_TRUE(xdotool(TestSupport::pointerTo(editor.winId(), first)
                        + QStringList{QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"),
                                      QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("ctrl")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.text() == QStringLiteral("@1 1200\n300"); }, TestSupport::hangMs))
        << sheet.text().toStdString();
}

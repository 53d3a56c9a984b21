// SPDX-License-Identifier: MIT
// The main menu: its description in each state of its inputs, the menu on
// screen kept in line with it, and its keys at work in the windows.
#include "SheetWindowFixture.h"

#include "app/MainMenu.h"
#include "app/SettingsWindow.h"
#include "app/SheetWindow.h"
#include "app/IconButton.h"
#include "app/TitleBar.h"
#include "editor/Editor.h"
#include "editor/SheetTextView.h"
#include "model/Library.h"
#include "model/Preferences.h"
#include "model/Sheet.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <functional>

using MenuModel::Command;
using MenuModel::Inputs;
using WindowTest::SheetFixture;

namespace {

// Tests the menu at two levels. The model tests turn a set of Inputs into lines of text and
// compare those, with no window needed. The MainMenu tests build a sheet fixture and a real
// window, then press keys or trigger actions and look at the sheet, the preferences, the clipboard
// or the actions' state. Preferences, the clipboard and the settings window are shared by the
// whole process, so tests set the values they depend on before acting. Key presses wait for the
// window to be active first, as shortcuts depend on that.
QStringList described(const Inputs& inputs)
{
    return MenuModel::lines(MenuModel::describe(inputs));
}

// The lines between two items of one menu.
QStringList between(const QStringList& lines, const QString& from, const QString& to)
{
    // indexOf gives -1 for an absent line. With the default menu, copying the sheet is at 8 and
    // clearing it at 10, so mid(9, 1) returns the one divider between them.
    const qsizetype start = lines.indexOf(from);
    const qsizetype end = lines.indexOf(to);
    // An absent end is -1 and so falls below any valid start, which lets the second test catch it
    // as well as a wrong order. The marker keeps this apart from an empty list, which means two
    // neighbours.
    if (start < 0 || end < start)
        return {QStringLiteral("missing")};
    return lines.mid(start + 1, end - start - 1);
}

} // namespace

TEST(MenuModel, TheWholeMenuWithTheSettingsDefaults)
{
    // The lists are compared whole, so order and dividers count as much as the words. A line holds
    // the menu's path, the title and the keys, then (off) for a disabled item or a box for one
    // that can be checked; a dash stands for a divider.
    const QStringList expected = {
        QStringLiteral("reckonette: Settings… Ctrl+,"),
        QStringLiteral("reckonette: —"),
        QStringLiteral("reckonette: Quit Ctrl+Q"),
        QStringLiteral("File: New Sheet Ctrl+N"),
        QStringLiteral("File: Find Sheet… Ctrl+F"),
        QStringLiteral("File: —"),
        QStringLiteral("File: Copy Answer Ctrl+Return"),
        QStringLiteral("File: Copy Total Ctrl+Shift+C (off)"),
        QStringLiteral("File: Copy Sheet with Answers Ctrl+Alt+C"),
        QStringLiteral("File: —"),
        QStringLiteral("File: Clear Sheet Ctrl+Shift+Backspace"),
        QStringLiteral("File: —"),
        QStringLiteral("File: Archive Sheet Ctrl+E"),
        QStringLiteral("File: Export Sheet… Ctrl+Shift+E"),
        QStringLiteral("File: Export All Sheets…"),
        QStringLiteral("File: Delete Sheet…"),
        QStringLiteral("File: —"),
        QStringLiteral("File: Close Ctrl+W"),
        QStringLiteral("Edit: Undo Ctrl+Z (off)"),
        QStringLiteral("Edit: Redo Ctrl+Shift+Z (off)"),
        QStringLiteral("Edit: —"),
        QStringLiteral("Edit: Cut Ctrl+X (off)"),
        QStringLiteral("Edit: Copy Ctrl+C (off)"),
        QStringLiteral("Edit: Paste Ctrl+V"),
        QStringLiteral("Edit: Select All Ctrl+A"),
        QStringLiteral("Edit: —"),
        QStringLiteral("Edit: Comment Line Ctrl+/"),
        QStringLiteral("View: Hide Answers Ctrl+B"),
        QStringLiteral("View: Switch Light and Dark Ctrl+Shift+L"),
        QStringLiteral("View: Theme Switch in Title Bar [x]"),
        QStringLiteral("View: Keep on Top [ ]"),
        QStringLiteral("View: Show Block Subtotals [x]"),
        QStringLiteral("View: Line Numbers"),
        QStringLiteral("View/Line Numbers: Off [x]"),
        QStringLiteral("View/Line Numbers: On Hover [ ]"),
        QStringLiteral("View/Line Numbers: Always [ ]"),
        QStringLiteral("View: —"),
        QStringLiteral("View: Bigger Text Ctrl++"),
        QStringLiteral("View: Smaller Text Ctrl+-"),
        QStringLiteral("View: Actual Size Ctrl+0"),
        QStringLiteral("Help: reckonette on the Web"),
    };
    EXPECT_EQ(described(Inputs{}), expected);
}

TEST(MenuModel, FollowsItsInputs)
{
    // A case starts from the default Inputs and changes only what it names. The lines in shown
    // must all be present and those in absent must all be missing; lines in neither list are not
    // looked at.
    struct MenuCase {
        const char* name;
        std::function<void(Inputs&)> set;
        QStringList shown;
        QStringList absent;
    };
    const QString quitCompletely = QStringLiteral("reckonette: Quit Completely Ctrl+Alt+Q");
    // Some cases differ from a neighbour by one input to show that two are needed together. Quit
    // Completely takes a shortcut and staying in the background, and Bring Back Sheet takes an
    // open finder that is on the archive.
    const MenuCase cases[] = {
        {"no shortcut", [](Inputs&) {}, {}, {quitCompletely}},
        {"shortcut, staying in the background", [](Inputs& in) { in.shortcutSet = true; }, {quitCompletely}, {}},
        {"shortcut, not staying",
         [](Inputs& in) {
             in.shortcutSet = true;
             in.stayInBackground = false;
         },
         {},
         {quitCompletely}},
        {"finder closed on the archive", [](Inputs& in) { in.findingArchive = true; },
         {QStringLiteral("File: Find Sheet… Ctrl+F"), QStringLiteral("File: Archive Sheet Ctrl+E")}, {}},
        {"finder on the live sheets", [](Inputs& in) { in.finding = true; },
         {QStringLiteral("File: Back to the Sheet Ctrl+F"), QStringLiteral("File: Archive Sheet Ctrl+E")}, {}},
        {"finder on the archive",
         [](Inputs& in) {
             in.finding = true;
             in.findingArchive = true;
         },
         {QStringLiteral("File: Back to the Sheet Ctrl+F"), QStringLiteral("File: Bring Back Sheet Ctrl+E")}, {}},
        {"a total", [](Inputs& in) { in.hasTotal = true; }, {QStringLiteral("File: Copy Total Ctrl+Shift+C")}, {}},
        {"no target", [](Inputs& in) { in.hasTarget = false; },
         {QStringLiteral("File: Archive Sheet Ctrl+E (off)"), QStringLiteral("File: Export Sheet… Ctrl+Shift+E (off)"),
          QStringLiteral("File: Delete Sheet… (off)"), QStringLiteral("File: Export All Sheets…")},
         {}},
        {"opening in the browser", [](Inputs& in) { in.openInBrowser = true; },
         {QStringLiteral("File: Open Line in Browser Ctrl+O")}, {}},
        {"answers hidden", [](Inputs& in) { in.answersHidden = true; }, {QStringLiteral("View: Show Answers Ctrl+B")}, {}},
        {"editing",
         [](Inputs& in) {
             // All four are set at once, since the default menu has already shown these items
             // switched off.
             in.canUndo = true;
             in.canRedo = true;
             in.canCut = true;
             in.canCopy = true;
         },
         {QStringLiteral("Edit: Undo Ctrl+Z"), QStringLiteral("Edit: Redo Ctrl+Shift+Z"), QStringLiteral("Edit: Cut Ctrl+X"),
          QStringLiteral("Edit: Copy Ctrl+C")},
         {}},
        {"copying an answer without a selection", [](Inputs& in) { in.canCopy = true; },
         {QStringLiteral("Edit: Cut Ctrl+X (off)"), QStringLiteral("Edit: Copy Ctrl+C")}, {}},
        {"checks",
         [](Inputs& in) {
             in.themeSwitch = false;
             in.onTop = true;
             in.autoSubtotals = false;
             // Hover must also take the check away from Off, so the case looks at both lines.
             in.lineNumbers = Preferences::LineNumbers::Hover;
         },
         {QStringLiteral("View: Theme Switch in Title Bar [ ]"), QStringLiteral("View: Keep on Top [x]"),
          QStringLiteral("View: Show Block Subtotals [ ]"), QStringLiteral("View/Line Numbers: Off [ ]"),
          QStringLiteral("View/Line Numbers: On Hover [x]")},
         {}},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh inputs for each case keep one case's changes out of the next.
        Inputs in;
        c.set(in);
        const QStringList lines = described(in);
        // The list's contains matches whole lines, so an item that is present but off fails here:
        // its line ends in (off).
        for (const QString& line : c.shown)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        for (const QString& line : c.absent)
            EXPECT_FALSE(lines.contains(line)) << line.toStdString();
    }
}

TEST(MenuModel, OneDividerAboveClearingWithoutTheBrowserItem)
{
    const QString copyAll = QStringLiteral("File: Copy Sheet with Answers Ctrl+Alt+C");
    const QString clear = QStringLiteral("File: Clear Sheet Ctrl+Shift+Backspace");
    // The browser item brings a divider of its own. Without it there must be a single divider, not
    // two in a row.
    EXPECT_EQ(between(described(Inputs{}), copyAll, clear), QStringList{QStringLiteral("File: —")});
    Inputs browser;
    browser.openInBrowser = true;
    EXPECT_EQ(between(described(browser), copyAll, clear),
              (QStringList{QStringLiteral("File: —"), QStringLiteral("File: Open Line in Browser Ctrl+O"),
                           QStringLiteral("File: —")}));
}

TEST(MenuModel, KeysBecomeTheDesktopsSequences)
{
    struct KeyCase {
        const char* glyphs;
        QKeySequence sequence;
    };
    // The model writes its keys as glyphs: ⌘ becomes Ctrl, ⌥ becomes Alt and ⇧ becomes Shift, and
    // the last glyph is the key itself. So ⌥⌘Q gives Ctrl+Alt+Q, whatever the order of the
    // modifiers in the text.
    const KeyCase cases[] = {
        {"⌘,", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"⌥⌘Q", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q)},
        {"⌘↩", QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {"⇧⌘C", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {"⇧⌘⌫", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace)},
        {"⌘/", QKeySequence(Qt::CTRL | Qt::Key_Slash)},
        {"⌘+", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"⌘=", QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        {"⌘-", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"⌘0", QKeySequence(Qt::CTRL | Qt::Key_0)},
        {"⌘Z", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"⇧⌘Z", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(MainMenu::sequence(QString::fromUtf8(c.glyphs)), c.sequence) << c.glyphs;

    // Two items on one key would leave both dead.
    QList<QKeySequence> seen;
    // Keys are compared across all menus, not within one, because they share the same window. Only
    // the description of the default inputs is covered.
    for (const MenuModel::Menu& menu : MenuModel::describe(Inputs{})) {
        for (const MenuModel::Item& item : menu.items) {
            // An item may have a second key, which must not clash with another item either.
            for (const QString& keys : {item.keys, item.alsoKeys}) {
                if (keys.isEmpty())
                    continue;
                const QKeySequence sequence = MainMenu::sequence(keys);
                // An empty sequence would mean glyphs that could not be turned into a key.
                EXPECT_FALSE(sequence.isEmpty()) << keys.toStdString();
                EXPECT_FALSE(seen.contains(sequence)) << keys.toStdString();
                seen.append(sequence);
            }
        }
    }
}

TEST(MainMenu, ChangesOnlyWhatDiffersInPlace)
{
    SheetFixture f(QStringLiteral("12\n30"));
    SheetWindow window(*f.sheet, Preferences::shared());
    MainMenu& menu = window.mainMenu();
    // The pointer is kept to show later that the same action is updated rather than replaced.
    QAction* find = menu.action(Command::FindSheet);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(menu.shownLines(), described(menu.inputs()));

    // Typing changes nothing the menu shows: no action hears of it.
    QList<QAction*> all = menu.menu()->findChildren<QAction*>();
    // The counter is connected only after the menu is built, so changes made while filling it do
    // not count.
    int changes = 0;
    for (QAction* a : all)
        QObject::connect(a, &QAction::changed, [&] { ++changes; });
    // The new line changes the total's value, but there was a total before and there is one after,
    // so Copy Total stays enabled.
    f.sheet->setText(QStringLiteral("12\n30\n4"));
    f.sheet->setCurrentLine(1);
    EXPECT_EQ(changes, 0);

    f.sheet->setFinding(true);
    // Which key it is does not matter here; having a shortcut at all is what makes Quit Completely
    // visible.
    Preferences::shared().setHotkey(Shortcut{49, 0x180000});
    f.sheet->setAnswersHidden(true);
    EXPECT_EQ(menu.shownLines(), described(menu.inputs()));
    // The key follows a tab in the action's text, which is how Qt menus place it in the shortcut
    // column.
    EXPECT_EQ(find->text(), QStringLiteral("Back to the Sheet\tCtrl+F"));
    // Code that holds an action, as this test does, relies on it staying the same object when its
    // title changes.
    EXPECT_EQ(menu.action(Command::FindSheet), find);
    EXPECT_TRUE(menu.action(Command::QuitCompletely)->isVisible());
    f.sheet->setFinding(false);
    f.sheet->setAnswersHidden(false);
    EXPECT_EQ(find->text(), QStringLiteral("Find Sheet…\tCtrl+F"));
}

TEST(MainMenu, KeysWorkWhileTheSettingsWindowIsActive)
{
    SheetFixture f(QStringLiteral("12"));
    SheetWindow window(*f.sheet, Preferences::shared());
    window.show();
    // The limit is only an upper bound: the wait ends as soon as the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestSupport::hangMs));
    SettingsWindow::show(true);
    QWidget* settings = SettingsWindow::window();
    ASSERT_NE(settings, nullptr);
    settings->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings, TestSupport::hangMs));

    // The key goes to the settings window, yet it must change the sheet behind it.
    QTest::keyClick(settings, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(f.sheet->answersHidden());
    // Also with the sheet window put away.
    window.hide();
    // A second press toggles the answers back, which shows that the command still runs while its
    // own window is hidden.
    QTest::keyClick(settings, Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(f.sheet->answersHidden());

    // Close acts on the active window, here the settings window.
    window.show();
    settings->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings, TestSupport::hangMs));
    // The action belongs to the sheet window's menu, so a close that simply took its own window
    // would hide the wrong one.
    window.mainMenu().action(Command::Close)->trigger();
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(window.isVisible());
}

TEST(MainMenu, BiggerTextTakesBothKeysOfItsKey)
{
    SheetFixture f;
    SheetWindow window(*f.sheet, Preferences::shared());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, TestSupport::hangMs));
    Preferences& prefs = Preferences::shared();
    // A fixed start makes the steps below exact: 13 goes to 14 and 15 with the two keys, back to
    // 14 with minus, and Ctrl+0 returns it to 13.
    prefs.setFontSize(13);
    QTest::keyClick(&window, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(prefs.fontSize(), 14);
    // What Ctrl with the shifted key gives on a real keyboard.
    QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(prefs.fontSize(), 15);
    QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(prefs.fontSize(), 14);
    QTest::keyClick(&window, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(prefs.fontSize(), 13);
    // 32 is the largest size, so one more step leaves it there.
    prefs.setFontSize(32);
    window.mainMenu().action(Command::BiggerText)->trigger();
    EXPECT_EQ(prefs.fontSize(), 32);
}

TEST(MainMenu, TheTextSizeCommandsStayWithinTheRange)
{
    SheetFixture f;
    SheetWindow window(*f.sheet, Preferences::shared());
    Preferences& prefs = Preferences::shared();
    // A step is one point, cut off at 9 and 32. From 31.5 a full step would give 32.5 and ends at
    // 32; from 9.5 it would give 8.5 and ends at 9. Actual Size goes to 13 from wherever it
    // starts.
    const struct {
        const char* name;
        Command command;
        double from;
        double to;
    } cases[] = {
        {"bigger", Command::BiggerText, 13, 14},
        {"bigger up to the largest", Command::BiggerText, 31.5, 32},
        {"bigger at the largest", Command::BiggerText, 32, 32},
        {"smaller", Command::SmallerText, 13, 12},
        {"smaller down to the smallest", Command::SmallerText, 9.5, 9},
        {"smaller at the smallest", Command::SmallerText, 9, 9},
        {"actual size", Command::ActualSize, 20, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.setFontSize(c.from);
        // Read after the size is set, so that this write is not counted and the command alone
        // accounts for the one step in version.
        const int version = prefs.version();
        window.mainMenu().action(c.command)->trigger();
        EXPECT_EQ(prefs.fontSize(), c.to);
        EXPECT_EQ(prefs.version(), version + 1);   // written even where the size stays
    }
    // The preferences are shared, so the last case's size must not carry over.
    prefs.resetFontSize();
}

TEST(MainMenu, ClearingTheSheetCanBeUndone)
{
    const QString text = QStringLiteral("rent 2400\n12\n30");
    SheetFixture f(text);
    SheetWindow window(*f.sheet, Preferences::shared());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, TestSupport::hangMs));
    SheetTextView& view = window.editor().textView();
    view.setFocus();

    QTest::keyClick(&view, Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
    // The sheet and the view each hold the text, so both are checked to show that the change
    // reached the two of them.
    EXPECT_EQ(f.sheet->text(), QString());
    EXPECT_EQ(view.plainText(), QString());
    // A single undo must bring back all three lines, so clearing has to be one step in the
    // history.
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view.plainText(), text);
    EXPECT_EQ(f.sheet->text(), text);
}

TEST(MainMenu, CopyAnswerCopiesTheCaretLinesAnswerOrBeeps)
{
    SheetFixture f(QStringLiteral("12\nword"));
    SheetWindow window(*f.sheet, Preferences::shared());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, TestSupport::hangMs));
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text makes it visible whether the failed copy below leaves the clipboard alone.
    clipboard->setText(QStringLiteral("before"));

    // Lines count from zero, so this is "word", which has no answer to copy.
    f.sheet->setCurrentLine(1);
    QTest::keyClick(&window, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.dialogs.beeps, 1);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));

    f.sheet->setCurrentLine(0);
    QTest::keyClick(&window, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("12"));
    // Still one beep: the copy that worked added none.
    EXPECT_EQ(f.dialogs.beeps, 1);
}

TEST(MainMenu, EditingCommandsGoToTheFocusedWidget)
{
    SheetFixture f;
    SheetWindow window(*f.sheet, Preferences::shared());
    // The field is a child of the window but lives on the stack. Declared after the window, it is
    // destroyed first and takes itself off the window's children, which the window would otherwise
    // delete.
    QLineEdit field(&window);
    field.setText(QStringLiteral("words"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, TestSupport::hangMs));
    field.setFocus();
    // The window has a sheet view that could also select all, so the selection in the field shows
    // that focus decides.
    window.mainMenu().action(Command::SelectAll)->trigger();
    EXPECT_EQ(field.selectedText(), QStringLiteral("words"));
    // A widget without the command is left alone.
    window.mainMenu().action(Command::ToggleComment)->trigger();
    EXPECT_EQ(field.text(), QStringLiteral("words"));
}

TEST(MainMenu, CutAndCopyFollowTheSelectionAndTheLinesAnswer)
{
    SheetFixture f(QStringLiteral("12\nword"));
    SheetWindow window(*f.sheet, Preferences::shared());
    QLineEdit field(&window);
    field.setText(QStringLiteral("words"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, TestSupport::hangMs));
    SheetTextView& view = window.editor().textView();
    MainMenu& menu = window.mainMenu();
    // Equal positions give a bare caret, different ones a selection. In "12\nword" the first line
    // spans positions 0 to 2 and the second 3 to 7, so (1, 1) is on the answered line, (5, 5) on
    // the other, and (3, 6) selects "wor".
    const auto select = [&view](int from, int to) {
        view.setFocus();
        QTextCursor cursor(view.document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    };
    struct EditCase {
        const char* name;
        std::function<void()> set;
        QWidget* focus;
        bool cut;
        bool copy;
    };
    // Cut needs a selection, while Copy is also enabled by an answer on the caret's line. The
    // field has no answers, so there both follow the selection. The last case returns to the view
    // to show that the field's state does not linger.
    const EditCase cases[] = {
        {"caret on a line without an answer", [&] { select(5, 5); }, &view, false, false},
        {"caret on a line with an answer", [&] { select(1, 1); }, &view, false, true},
        {"a selection", [&] { select(3, 6); }, &view, true, true},
        {"a field without a selection",
         [&] {
             field.setFocus();
             field.deselect();
         },
         &field, false, false},
        {"a field with a selection",
         [&] {
             field.setFocus();
             field.selectAll();
         },
         &field, true, true},
        {"back on the line without an answer", [&] { select(7, 7); }, &view, false, false},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        // Focus may arrive a little later, and the enabled state is read for the widget that has
        // it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.focus->hasFocus(); }, TestSupport::hangMs));
        EXPECT_EQ(menu.action(Command::Cut)->isEnabled(), c.cut);
        EXPECT_EQ(menu.action(Command::Copy)->isEnabled(), c.copy);
    }

    // The open menu keeps what the sheet allows.
    select(1, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }, TestSupport::hangMs));
    QTest::keyClick(&view, Qt::Key_F10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.menu()->isVisible(); }, TestSupport::hangMs));
    // As the window system may hand it the keyboard.
    menu.menu()->setFocus(Qt::PopupFocusReason);
    // Without this the checks below could pass merely because the view still had the focus.
    ASSERT_EQ(QApplication::focusWidget(), menu.menu());
    // These are the states of the caret on "12": nothing to cut, but an answer to copy. The menu
    // has neither itself, so they must come from the view.
    EXPECT_FALSE(menu.action(Command::Cut)->isEnabled());
    EXPECT_TRUE(menu.action(Command::Copy)->isEnabled());
    menu.menu()->hide();
}

TEST(MainMenu, UndoAndRedoFollowTheSheetsHistoryAndEachKeyActsOnce)
{
    SheetFixture f(QStringLiteral("12"));
    SheetWindow window(*f.sheet, Preferences::shared());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, TestSupport::hangMs));
    SheetTextView& view = window.editor().textView();
    view.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }, TestSupport::hangMs));
    QAction* undo = window.mainMenu().action(Command::Undo);
    QAction* redo = window.mainMenu().action(Command::Redo);
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo\tCtrl+Z"));
    EXPECT_EQ(redo->text(), QStringLiteral("Redo\tCtrl+Shift+Z"));
    // A sheet as loaded has nothing to take back.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    QTextCursor end(view.document());
    end.movePosition(QTextCursor::End);
    // textCursor and document give copies and handles, not the visible caret, so the moved cursor
    // has to be set on the view.
    view.setTextCursor(end);
    QTest::keyClick(&view, Qt::Key_5);
    // Later steps count on this exact history, so the test stops here if the typing did not
    // arrive.
    ASSERT_EQ(f.sheet->text(), QStringLiteral("125"));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    // Two steps: one press of each key takes back or does again only one.
    QTest::keyClick(&view, Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(f.sheet->text(), QString());
    // The history now runs "12", "125", empty. A key handled by both the view and the menu would
    // go back two steps to "12" instead of stopping at "125".
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.sheet->text(), QStringLiteral("125"));
    EXPECT_TRUE(redo->isEnabled());
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.sheet->text(), QString());

    // The menu's items act on the same history.
    undo->trigger();
    EXPECT_EQ(f.sheet->text(), QStringLiteral("125"));
    undo->trigger();
    EXPECT_EQ(f.sheet->text(), QStringLiteral("12"));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(f.sheet->text(), QStringLiteral("125"));
}

TEST(MainMenu, EveryCommandAnswersItsKeyFromTheSheet)
{
    struct KeyCase {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Tells whether the command has had its effect. It is polled, so it must only look and not
        // change anything.
        std::function<bool(SheetFixture&, SheetWindow&)> done;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const auto clipboard = [] { return QGuiApplication::clipboard()->text(); };
    // The expected values come from the sheet "12\n30" with the caret on its first line: the
    // answer is 12 and the total 12 + 30 = 42. Select All gives 5 characters, two for each number
    // and one for the line break, which Qt returns as a single separator.
    const KeyCase cases[] = {
        {"New Sheet", Qt::Key_N, ctrl, [](SheetFixture& f, SheetWindow&) { return f.sheet->library().docs().size() == 2; }},
        {"Find Sheet", Qt::Key_F, ctrl, [](SheetFixture& f, SheetWindow&) { return f.sheet->finding(); }},
        {"Copy Answer", Qt::Key_Return, ctrl, [&](SheetFixture&, SheetWindow&) { return clipboard() == u"12"; }},
        {"Copy Total", Qt::Key_C, ctrlShift, [&](SheetFixture&, SheetWindow&) { return clipboard() == u"42"; }},
        {"Copy Sheet with Answers", Qt::Key_C, ctrl | Qt::AltModifier,
         [&](SheetFixture&, SheetWindow&) { return clipboard().contains(u"30"); }},
        {"Open Line in Browser", Qt::Key_O, ctrl, [](SheetFixture& f, SheetWindow&) { return f.opened.size() == 1; }},
        {"Clear Sheet", Qt::Key_Backspace, ctrlShift, [](SheetFixture& f, SheetWindow&) { return f.sheet->text().isEmpty(); }},
        {"Archive Sheet", Qt::Key_E, ctrl, [](SheetFixture& f, SheetWindow&) { return f.sheet->library().archived().size() == 1; }},
        {"Export Sheet", Qt::Key_E, ctrlShift, [](SheetFixture& f, SheetWindow&) { return f.dialogs.exports == 1; }},
        {"Close", Qt::Key_W, ctrl, [](SheetFixture&, SheetWindow& w) { return !w.isVisible(); }},
        {"Select All", Qt::Key_A, ctrl,
         [](SheetFixture&, SheetWindow& w) { return w.editor().textView().textCursor().selectedText().size() == 5; }},
        {"Comment Line", Qt::Key_Slash, ctrl, [](SheetFixture& f, SheetWindow&) { return f.sheet->text().startsWith(u"# 12"); }},
        {"Hide Answers", Qt::Key_B, ctrl, [](SheetFixture& f, SheetWindow&) { return f.sheet->answersHidden(); }},
        {"Switch Light and Dark", Qt::Key_L, ctrlShift,
         [](SheetFixture&, SheetWindow&) { return Preferences::shared().mode() != Preferences::Mode::System; }},
        {"Settings", Qt::Key_Comma, ctrl,
         [](SheetFixture&, SheetWindow&) { return SettingsWindow::window() && SettingsWindow::window()->isVisible(); }},
    };
    Preferences::shared().setOpenInBrowser(true);
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty clipboard keeps text copied by an earlier case from passing for this one's
        // result.
        QGuiApplication::clipboard()->clear();
        // The settings window outlives the cases, and one left open would make the Settings case
        // pass without its key.
        if (SettingsWindow::window())
            SettingsWindow::window()->hide();
        // Commands such as Archive, Clear and Close change the sheet or the window, so each case
        // gets new ones.
        SheetFixture f(QStringLiteral("12\n30"));
        f.sheet->setCurrentLine(0);
        // Open Line in Browser is in the menu only while this is on, so its key would do nothing
        // otherwise.
        Preferences::shared().setOpenInBrowser(true);
        SheetWindow window(*f.sheet, Preferences::shared());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, TestSupport::hangMs));
        SheetTextView& view = window.editor().textView();
        view.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }, TestSupport::hangMs));
        QTest::keyClick(&view, c.key, c.modifiers);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.done(f, window); }, TestSupport::hangMs));
        // Undoes the Hide Answers case, so that its state does not outlast it.
        f.sheet->setAnswersHidden(false);
    }
    // The last case opens the settings window, which would otherwise stay on screen for the tests
    // that follow.
    if (SettingsWindow::window())
        SettingsWindow::window()->hide();
}

TEST(MainMenu, F10OpensTheMenuUnderItsButton)
{
    SheetFixture f;
    SheetWindow window(*f.sheet, Preferences::shared());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, TestSupport::hangMs));
    // The key is sent to the text view, where the keyboard is in normal use, and not to the menu
    // button.
    QTest::keyClick(&window.editor().textView(), Qt::Key_F10);
    QMenu* menu = window.mainMenu().menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, TestSupport::hangMs));
    const QWidget* button = window.titleBar().menuButton();
    // The menu's right edge lines up with the button's. QRect::right() is the last column inside
    // the rectangle, one less than left plus width: a button ending at x = 412 means a menu whose
    // right() is 411.
    EXPECT_EQ(menu->geometry().right(), button->mapToGlobal(QPoint(button->width(), 0)).x() - 1);
    // The top may be lower than the button's bottom edge, but must not cover the button.
    EXPECT_GE(menu->geometry().top(), button->mapToGlobal(QPoint(0, button->height())).y());
    menu->hide();
}

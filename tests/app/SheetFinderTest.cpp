// SPDX-License-Identifier: MIT
#include "FinderFixture.h"

#include "app/SheetFinder.h"
#include "app/SheetOpener.h"
#include "model/Keys.h"
#include "model/Library.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace FinderTest;
using Action = SheetFinder::Action;

namespace {

// Turns an action into a word, so that a failed row of the key table prints "Next" against "Last"
// rather than two enum values.
const char* nameOf(Action action)
{
    // Indexed by the enumerator's integer value, so the order here has to follow the declaration
    // of Action. A new enumerator needs its name at the same place, or the lookup gives a wrong
    // word or reads past the eleven entries.
    static const char* const names[] = {"None", "PassOn", "Next", "Previous", "Last", "First",
                                        "Open", "Menu",   "Flip", "Doom",     "Close"};
    return names[int(action)];
}

// SheetFinder::action() takes its modifiers as plain bits, not as Qt flags. The rows below stay in
// Qt's terms and are converted here.
std::uint64_t bitsOf(Qt::KeyboardModifiers modifiers)
{
    return Keys::bits(modifiers);
}

} // namespace

// Checks the mapping from key to action by itself, with no finder, library or window. What an
// action then does is tested further down through handle().
TEST(SheetFinder, KeyTable)
{
    constexpr auto none = Qt::NoModifier;
    constexpr auto ctrl = Qt::ControlModifier;
    constexpr auto shift = Qt::ShiftModifier;
    constexpr auto alt = Qt::AltModifier;
    constexpr auto meta = Qt::MetaModifier;
    constexpr auto keypad = Qt::KeypadModifier;
    // queryEmpty and chosen are the only state the mapping sees. queryEmpty decides what a plain
    // Backspace means, and chosen whether Ctrl+Backspace has a sheet to act on.
    struct KeyCase {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool queryEmpty;
        bool chosen;
        Action action;
    };
    // Modifiers have to match exactly, apart from the keypad bit, which counts for nothing: Down
    // with it is still Next, while Down with Shift is None. Return gives Open even with nothing
    // chosen, whereas Ctrl+Backspace then gives None.
    const KeyCase cases[] = {
        {"down", Qt::Key_Down, none, true, true, Action::Next},
        {"down on the keypad", Qt::Key_Down, keypad, true, true, Action::Next},
        {"up", Qt::Key_Up, none, true, true, Action::Previous},
        {"ctrl down", Qt::Key_Down, ctrl, true, true, Action::Last},
        {"ctrl up", Qt::Key_Up, ctrl, true, true, Action::First},
        {"shift down", Qt::Key_Down, shift, true, true, Action::None},
        {"ctrl alt up", Qt::Key_Up, ctrl | alt, true, true, Action::None},
        {"return", Qt::Key_Return, none, false, true, Action::Open},
        {"return with nothing chosen", Qt::Key_Return, none, false, false, Action::Open},
        {"keypad enter", Qt::Key_Enter, keypad, true, true, Action::Open},
        {"super return", Qt::Key_Return, meta, true, true, Action::Menu},
        {"super keypad enter", Qt::Key_Enter, meta | keypad, true, false, Action::Menu},
        {"ctrl return", Qt::Key_Return, ctrl, true, true, Action::None},
        {"shift return", Qt::Key_Return, shift, true, true, Action::None},
        {"menu key", Qt::Key_Menu, none, true, true, Action::Menu},
        {"tab", Qt::Key_Tab, none, false, true, Action::Flip},
        {"shift tab", Qt::Key_Backtab, shift, false, true, Action::Flip},
        {"ctrl tab", Qt::Key_Tab, ctrl, true, true, Action::None},
        {"alt tab", Qt::Key_Tab, alt, true, true, Action::None},
        {"ctrl shift tab", Qt::Key_Backtab, ctrl | shift, true, true, Action::None},
        {"ctrl backspace", Qt::Key_Backspace, ctrl, false, true, Action::Doom},
        {"ctrl backspace with nothing chosen", Qt::Key_Backspace, ctrl, true, false, Action::None},
        {"ctrl shift backspace", Qt::Key_Backspace, ctrl | shift, true, true, Action::None},
        {"backspace on an empty query", Qt::Key_Backspace, none, true, true, Action::Close},
        {"backspace in a query", Qt::Key_Backspace, none, false, true, Action::None},
        {"shift backspace on an empty query", Qt::Key_Backspace, shift, true, true, Action::None},
        {"escape", Qt::Key_Escape, none, false, false, Action::Close},
        {"shift escape", Qt::Key_Escape, shift, true, true, Action::None},
        {"ctrl escape", Qt::Key_Escape, ctrl, true, true, Action::None},
        {"alt escape", Qt::Key_Escape, alt, true, true, Action::None},
        {"super escape", Qt::Key_Escape, meta, true, true, Action::None},
        {"ctrl e", Qt::Key_E, ctrl, true, true, Action::PassOn},
        {"ctrl shift e", Qt::Key_E, ctrl | shift, true, true, Action::PassOn},
        {"ctrl f", Qt::Key_F, ctrl, true, true, Action::PassOn},
        {"e", Qt::Key_E, none, true, true, Action::None},
        {"ctrl alt e", Qt::Key_E, ctrl | alt, true, true, Action::None},
        {"a letter", Qt::Key_A, none, true, true, Action::None},
        {"delete", Qt::Key_Delete, none, true, true, Action::None},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(nameOf(SheetFinder::action(c.key, bitsOf(c.modifiers), c.queryEmpty, c.chosen)),
                     nameOf(c.action));
    }
}

// Checks the conditions under which the finder may look at a key at all. Each of the first three
// flags can refuse by itself, and so can a key from the wrong window.
TEST(SheetFinder, Guards)
{
    // The widgets are not shown: only their addresses matter, as two windows to tell apart.
    QWidget sheetWindow;
    QWidget otherWindow;
    struct GuardCase {
        const char* name;
        bool finding;
        bool deletionAsked;
        bool recording;
        const QWidget* keyWindow;
        const QWidget* sheetWindow;
        bool passes;
    };
    // The window rule is plain equality of the two pointers. That is why null against null passes,
    // while null against a real window fails either way round.
    const GuardCase cases[] = {
        {"open, in the sheet window", true, false, false, &sheetWindow, &sheetWindow, true},
        {"closed", false, false, false, &sheetWindow, &sheetWindow, false},
        {"a deletion awaits its answer", true, true, false, &sheetWindow, &sheetWindow, false},
        {"the recorder listens", true, false, true, &sheetWindow, &sheetWindow, false},
        {"another window's key", true, false, false, &otherWindow, &sheetWindow, false},
        {"a key of no window", true, false, false, nullptr, &sheetWindow, false},
        {"a key of no window and no sheet window", true, false, false, nullptr, nullptr, true},
        {"a window's key and no sheet window", true, false, false, &otherWindow, nullptr, false},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SheetFinder::guardsPass(c.finding, c.deletionAsked, c.recording, c.keyWindow, c.sheetWindow),
                  c.passes);
    }
}

// A snippet is the line shown for a sheet besides its title. The first word of the query picks the
// line, in any case; without a match it falls back to the second line that isn't blank.
TEST(SheetFinder, Snippets)
{
    const QString trip = QString::fromUtf8("Trip to Rome\n\n  flights 420\nhotel 3 \xC3\x97 180\ntrain 40\n");
    struct SnippetCase {
        const char* name;
        QString text;
        QString query;
        // No value means that the sheet has no line to show, which is not the same as an empty
        // snippet.
        std::optional<QString> snippet;
    };
    // The title line doesn't count as a match: "rome train" looks for "rome", which stands only in
    // the title, and so falls back to "flights 420". For the same reason "tax" on the one-line
    // sheet gives no snippet.
    const SnippetCase cases[] = {
        {"no query: the second line, trimmed", trip, "", QStringLiteral("flights 420")},
        {"the first word's line", trip, "train rome", QStringLiteral("train 40")},
        {"only the first word counts", trip, "rome train", QStringLiteral("flights 420")},
        {"any case, the line's own kept", trip, "HOTEL", QString::fromUtf8("hotel 3 \xC3\x97 180")},
        {"no line holds the word", trip, "zebra", QStringLiteral("flights 420")},
        {"a one-space query", trip, " ", QStringLiteral("flights 420")},
        {"a one-line sheet", "Taxes 2023", "", std::nullopt},
        {"a one-line sheet with a query", "Taxes 2023", "tax", std::nullopt},
        {"blank lines and white space around", "\n\t\n  Title  \n \t \n\tsecond\t\n", "", QStringLiteral("second")},
        {"an empty sheet", "", "", std::nullopt},
    };
    for (const SnippetCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SheetFinder::snippet(Library::Doc{QStringLiteral("id"), c.text, {}}, c.query), c.snippet);
    }
}

// The note for a list without rows quotes the query exactly as typed, spaces included. Only a
// query of no characters counts as none, so a single space still gets the "has it" wording.
TEST(SheetFinder, EmptyNotes)
{
    struct NoteCase {
        QString query;
        bool archive;
        QString note;
    };
    // The literal is split before abc because a hex escape takes in every hex digit after it:
    // unsplit, a, b and c would become part of \x9C.
    const NoteCase cases[] = {
        {"abc", false, QString::fromUtf8("No sheet has \xE2\x80\x9C" "abc\xE2\x80\x9D in it")},
        {" ", false, QString::fromUtf8("No sheet has \xE2\x80\x9C \xE2\x80\x9D in it")},
        {" ", true, QString::fromUtf8("No archived sheet has \xE2\x80\x9C \xE2\x80\x9D in it")},
        {" a b ", true, QString::fromUtf8("No archived sheet has \xE2\x80\x9C a b \xE2\x80\x9D in it")},
        {"", false, "No sheets"},
        {"", true, "Nothing archived.\nCtrl+E in the list puts a sheet here."},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.query.toStdString() + (c.archive ? " in the archive" : " in the live list"));
        EXPECT_EQ(SheetFinder::emptyNote(c.query, c.archive), c.note);
    }
}

TEST(SheetFinder, RowMenuOpensUnderItsRow)
{
    // The point is 26 to the right of the row's left edge and just below its last pixel line: 0 +
    // 26 and 40 + 30 give (26, 70). QRect::bottom() would give 69. Without a row the offset is
    // taken from the origin.
    EXPECT_EQ(SheetFinder::menuPosition(QRect(0, 40, 300, 30)), QPoint(26, 70));
    EXPECT_EQ(SheetFinder::menuPosition(QRect(10, 0, 300, 44)), QPoint(36, 44));
    EXPECT_EQ(SheetFinder::menuPosition(std::nullopt), QPoint(26, 0));
}

// The rules that keep the highlight, on the fixture's library.
TEST(SheetFinder, OpeningHighlightsTheCurrentSheetAndTypingTheFirstMatch)
{
    // The fixture's live list is alpha, bravo, charlie, with bravo current. The index 1 after
    // appear() is therefore the current sheet and not a default.
    FinderFixture f;
    SheetFinder finder(*f.sheet);
    EXPECT_EQ(ids(finder.found()), QStringList({"alpha", "bravo", "charlie"}));
    finder.appear();
    EXPECT_EQ(finder.selected(), 1);
    EXPECT_EQ(f.sheet->finderChoice(), QStringLiteral("bravo"));

    // Each change of the query puts the highlight back on the first row, and the sheet's
    // finderChoice() follows it. All three sheets hold an "r", so the highlight moves from bravo
    // to alpha although bravo still matches.
    finder.setQuery(QStringLiteral("r"));
    EXPECT_EQ(finder.selected(), 0);
    EXPECT_EQ(f.sheet->finderChoice(), QStringLiteral("alpha"));
    // The words are looked for separately: charlie has "rent / 3", not "rent 3" in one piece.
    // Alpha has a 3 but no rent, so it drops out.
    finder.setQuery(QStringLiteral("rent 3"));
    EXPECT_EQ(ids(finder.found()), QStringList({"charlie"}));
    EXPECT_EQ(f.sheet->finderChoice(), QStringLiteral("charlie"));
    finder.setQuery(QStringLiteral("zebra"));
    EXPECT_TRUE(finder.found().isEmpty());
    // With no rows there is no chosen sheet, and the sheet's copy of the choice has to be cleared
    // too, or it would still name charlie.
    EXPECT_EQ(finder.chosen(), std::nullopt);
    EXPECT_EQ(f.sheet->finderChoice(), std::nullopt);
}

TEST(SheetFinder, TheHighlightStopsAtBothEnds)
{
    FinderFixture f;
    f.sheet->setFinding(true);
    SheetFinder finder(*f.sheet);
    finder.appear();
    // Gives what handle() returns: true when the finder took the key, false when it is left to
    // whoever comes next.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return finder.handle(key, Keys::bits(modifiers), nullptr);
    };
    // The highlight starts at 1, so the first press reaches the last row, 2, and the second has
    // nowhere to go. It is still taken, and doesn't wrap round to 0.
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_EQ(finder.selected(), 2);
    EXPECT_EQ(f.sheet->finderChoice(), QStringLiteral("charlie"));
    EXPECT_TRUE(press(Qt::Key_Up, Qt::ControlModifier));
    EXPECT_EQ(finder.selected(), 0);
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_EQ(finder.selected(), 0);
    EXPECT_TRUE(press(Qt::Key_Down, Qt::ControlModifier));
    EXPECT_EQ(finder.selected(), 2);

    // An empty list: the keys are taken and nothing moves or opens.
    finder.setQuery(QStringLiteral("zebra"));
    EXPECT_TRUE(press(Qt::Key_Down, Qt::ControlModifier));
    // The index rests at 0 on an empty list, so selected() alone doesn't tell whether a row
    // exists; chosen() does.
    EXPECT_EQ(finder.selected(), 0);
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_TRUE(press(Qt::Key_Return, Qt::MetaModifier));
    // Unlike Return, this key is not taken when nothing is chosen, in line with the key table, and
    // no question is raised.
    EXPECT_FALSE(press(Qt::Key_Backspace, Qt::ControlModifier));
    EXPECT_EQ(finder.doomed(), std::nullopt);
    EXPECT_TRUE(f.sheet->finding());
    EXPECT_EQ(f.sheet->library().currentID(), QStringLiteral("bravo"));
}

// Covers archive() in both directions, and what the index does when its row leaves the list.
TEST(SheetFinder, ArchivingAndBringingBackKeepTheHighlightInTheList)
{
    FinderFixture f;
    f.sheet->setFinding(true);
    SheetFinder finder(*f.sheet);
    finder.appear();
    // Takes the last row on purpose: once charlie is gone, index 2 lies past the two rows left and
    // has to come back to 1.
    finder.select(2);
    finder.archive(*finder.chosen());
    EXPECT_EQ(ids(finder.found()), QStringList({"alpha", "bravo"}));
    EXPECT_EQ(finder.selected(), 1);
    EXPECT_EQ(f.sheet->finderChoice(), QStringLiteral("bravo"));
    EXPECT_TRUE(f.sheet->finding());

    // A query is set before the flip to show that it survives the change of list, while the
    // highlight returns to the first row.
    finder.setQuery(QStringLiteral("e"));
    finder.flip();
    EXPECT_TRUE(f.sheet->findingArchive());
    EXPECT_EQ(finder.query(), QStringLiteral("e"));
    EXPECT_EQ(finder.selected(), 0);
    EXPECT_EQ(ids(finder.found()), QStringList({"charlie", "xray", "yankee"}));
    // In the archive the same call brings a sheet back. Yankee leaves the last row, so the
    // highlight drops from 2 to 1 again, and the sheet lands on top of the live list rather than
    // at its end.
    finder.select(2);
    finder.archive(*finder.chosen());
    EXPECT_TRUE(f.sheet->findingArchive());
    EXPECT_EQ(ids(finder.found()), QStringList({"charlie", "xray"}));
    EXPECT_EQ(finder.selected(), 1);
    EXPECT_EQ(f.sheet->library().docs().first().id, QStringLiteral("yankee"));

    // Closing shows the live list at the next opening.
    finder.disappear();
    EXPECT_FALSE(f.sheet->findingArchive());
}

// Opens one sheet from the live list and one from the archive. Both ways have to change the
// current sheet and turn finding off.
TEST(SheetFinder, ReturnOpensTheChosenSheetAndClosesTheFinder)
{
    FinderFixture f;
    f.sheet->setFinding(true);
    {
        // This finder lives in its own block, so it is gone before a second one is built on the
        // same sheet.
        SheetFinder finder(*f.sheet);
        finder.appear();
        // One step down from bravo, the current sheet, reaches charlie.
        ASSERT_TRUE(finder.handle(Qt::Key_Down, 0, nullptr));
        ASSERT_TRUE(finder.handle(Qt::Key_Return, 0, nullptr));
        EXPECT_EQ(f.sheet->library().currentID(), QStringLiteral("charlie"));
        EXPECT_EQ(f.sheet->text(), QStringLiteral("rent := 2,400\nrent / 3"));
        EXPECT_FALSE(f.sheet->finding());
    }
    // From the archive: the sheet comes back to the top of the live list.
    f.sheet->setFinding(true);
    SheetFinder finder(*f.sheet);
    finder.appear();
    ASSERT_TRUE(finder.handle(Qt::Key_Tab, 0, nullptr));
    // Tab has switched to the archive, where the highlight starts on the first row. The check also
    // makes sure that there is a sheet for Enter to open.
    ASSERT_EQ(finder.chosen()->id, QStringLiteral("xray"));
    // Enter on the keypad arrives with the keypad modifier set, and has to open the sheet just as
    // Return does.
    ASSERT_TRUE(finder.handle(Qt::Key_Enter, Keys::bits(Qt::KeypadModifier), nullptr));
    EXPECT_EQ(f.sheet->library().currentID(), QStringLiteral("xray"));
    EXPECT_EQ(f.sheet->library().docs().first().id, QStringLiteral("xray"));
    EXPECT_EQ(f.sheet->library().archived().size(), 1);
    EXPECT_FALSE(f.sheet->finding());
}

TEST(SheetFinder, EscapeAndBackspaceOnAnEmptyQueryClose)
{
    FinderFixture f;
    SheetFinder finder(*f.sheet);
    f.sheet->setFinding(true);
    finder.appear();
    finder.setQuery(QStringLiteral("a"));
    // With text in the query the key isn't taken, so it stays free to erase a character in the
    // field. Only once the query is empty does the same key close the finder.
    EXPECT_FALSE(finder.handle(Qt::Key_Backspace, 0, nullptr));
    EXPECT_TRUE(f.sheet->finding());
    finder.setQuery(QString());
    EXPECT_TRUE(finder.handle(Qt::Key_Backspace, 0, nullptr));
    EXPECT_FALSE(f.sheet->finding());

    // Setting the sheet's flag is enough for keys to be taken again; appear() isn't called a
    // second time.
    f.sheet->setFinding(true);
    EXPECT_FALSE(finder.handle(Qt::Key_Escape, Keys::bits(Qt::ShiftModifier), nullptr));
    EXPECT_TRUE(f.sheet->finding());
    EXPECT_TRUE(finder.handle(Qt::Key_Escape, 0, nullptr));
    EXPECT_FALSE(f.sheet->finding());
    // Closed, the finder takes nothing.
    EXPECT_FALSE(finder.handle(Qt::Key_Down, 0, nullptr));
}

// Runs the same deletion twice, answered no and then yes. handle() returns while the question is
// still open, and doomed() holds the sheet in question until the answer is in.
TEST(SheetFinder, DeletingAsksAndKeepsTheFinderAsItWas)
{
    FinderFixture f;
    f.sheet->setFinding(true);
    SheetFinder finder(*f.sheet);
    finder.appear();
    finder.setQuery(QStringLiteral("r"));
    // Picks bravo, which is also the current sheet, so that the yes further down has to find
    // another sheet to show.
    finder.select(1);
    ASSERT_EQ(finder.chosen()->id, QStringLiteral("bravo"));

    // No: nothing goes.
    f.dialogs.answer = false;
    ASSERT_TRUE(finder.handle(Qt::Key_Backspace, Keys::command, nullptr));
    EXPECT_EQ(finder.doomed()->id, QStringLiteral("bravo"));
    // While the question waits, its keys are its own.
    EXPECT_FALSE(finder.handle(Qt::Key_Escape, 0, nullptr));
    EXPECT_FALSE(finder.handle(Qt::Key_Return, 0, nullptr));
    // The answer comes only when the event loop runs, so the test has to wait here. doomed()
    // empties after a no as well as after a yes, so the library is what tells them apart.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finder.doomed(); }, TestSupport::hangMs));
    // Exactly one question: the Escape and Return sent meanwhile raised no other. It also guards
    // the index into asked below.
    ASSERT_EQ(f.dialogs.asked.size(), 1u);
    EXPECT_EQ(f.dialogs.asked[0].message, QString::fromUtf8("Delete \xE2\x80\x9CTrip to Rome\xE2\x80\x9D?"));
    EXPECT_EQ(f.dialogs.asked[0].informativeText, QStringLiteral("The sheet and everything on it go. This can't be undone."));
    EXPECT_EQ(f.sheet->library().docs().size(), 3);

    // Yes: the current sheet goes, the next one shows behind the finder,
    // and the finder keeps its query, its view and its place.
    f.dialogs.answer = true;
    ASSERT_TRUE(finder.handle(Qt::Key_Backspace, Keys::command, nullptr));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finder.doomed(); }, TestSupport::hangMs));
    EXPECT_EQ(ids(f.sheet->library().docs()), QStringList({"alpha", "charlie"}));
    EXPECT_EQ(f.sheet->library().currentID(), QStringLiteral("alpha"));
    EXPECT_EQ(f.sheet->text(), QStringLiteral("# Groceries\nmilk 2\neggs 12\nbread 3"));
    EXPECT_TRUE(f.sheet->finding());
    EXPECT_FALSE(f.sheet->findingArchive());
    EXPECT_EQ(finder.query(), QStringLiteral("r"));
    // The index stays at 1 while the list closes up, so the highlight now falls on charlie, the
    // sheet that followed bravo.
    EXPECT_EQ(finder.selected(), 1);
    EXPECT_EQ(f.sheet->finderChoice(), QStringLiteral("charlie"));
    EXPECT_TRUE(finder.isShown());
}

// A row's menu acts on the sheet it was made for, not on the highlighted one: here alpha, while
// the highlight stays on bravo at index 1.
TEST(SheetFinder, RowMenuItemsLeaveTheHighlightAlone)
{
    FinderFixture f;
    f.sheet->setFinding(true);
    SheetFinder finder(*f.sheet);
    finder.appear();
    // Reads the titles and then deletes the menu. The menus are made without a parent, so the
    // caller has to free them, and one passed in here must not be used again.
    const auto titles = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        delete menu;
        return out;
    };
    const Library::Doc alpha = finder.found().first();
    EXPECT_EQ(titles(finder.menu(alpha, nullptr)),
              QStringList({"Archive", QString::fromUtf8("Export\xE2\x80\xA6"), "-", QString::fromUtf8("Delete\xE2\x80\xA6")}));

    f.dialogs.answer = false;
    QMenu* menu = finder.menu(alpha, nullptr);
    // Delete is the last entry, so a new entry after it would make this trigger something else.
    menu->actions().last()->trigger();
    // The menu may go while the question is still open: doomed() gives alpha even after this.
    delete menu;
    EXPECT_EQ(finder.doomed()->id, QStringLiteral("alpha"));
    EXPECT_EQ(finder.selected(), 1);
    // The question has to be settled before the test goes on to flip the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finder.doomed(); }, TestSupport::hangMs));

    finder.flip();
    EXPECT_EQ(titles(finder.menu(finder.found().first(), nullptr)).first(), QStringLiteral("Bring Back"));
}

// The keys as they arrive: through the application, to a focused field of
// the sheet window, with a menu shortcut of the application's.
TEST(SheetFinder, KeysOfTheSheetWindowReachTheFinderBeforeTheField)
{
    // Here keys go through Qt's own delivery instead of direct calls to handle(), so the test also
    // shows who gets a key first: the finder, the shortcut or the field.
    FinderFixture f;
    QWidget window;
    auto* field = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(field);
    QAction archive(&window);
    archive.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Stands in for a menu shortcut that works anywhere in the application. The counter below
    // shows whether Ctrl+E still reaches it with the finder open.
    archive.setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(&archive);
    int archived = 0;
    QObject::connect(&archive, &QAction::triggered, [&] { ++archived; });
    QWidget other;
    auto* otherField = new QLineEdit(&other);
    other.show();
    window.show();
    window.activateWindow();
    // The window has to be active before keys are sent, as focus and shortcuts depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, TestSupport::hangMs));
    // Names the window whose keys belong to the finder. Keys sent to the other window fail that
    // comparison.
    SheetOpener::setWindow(&window);

    f.sheet->setFinding(true);
    SheetFinder finder(*f.sheet);
    // Typing reaches the finder only by this way round: the field takes the letters, and its new
    // text becomes the query.
    QObject::connect(field, &QLineEdit::textChanged, &finder, &SheetFinder::setQuery);
    finder.appear();
    field->setFocus();

    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(finder.selected(), 2);
    // Up would move the highlight from 2 to 1 if the finder listened to the other window.
    QTest::keyClick(otherField, Qt::Key_Up);
    EXPECT_EQ(finder.selected(), 2);

    // Letters are left to the field. Each one changes the query, which puts the highlight back
    // from 2 to 0.
    QTest::keyClicks(field, "re");
    EXPECT_EQ(finder.query(), QStringLiteral("re"));
    EXPECT_EQ(finder.selected(), 0);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("r"));

    // The finder neither keeps this key nor lets it alter the text: the shortcut fires exactly
    // once.
    QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(archived, 1);
    EXPECT_EQ(field->text(), QStringLiteral("r"));

    // The recorder listening: the keys are the field's.
    KeyRecording::setRecording(true);
    // While recording is on, Down doesn't move the highlight from 0. The flag is set through a
    // static call and not on this finder, so it is switched off again before the next keys.
    QTest::keyClick(field, Qt::Key_Down);
    KeyRecording::setRecording(false);
    EXPECT_EQ(finder.selected(), 0);

    f.dialogs.answer = false;
    // A line edit would erase the word before the cursor on this key. The text staying "r" shows
    // that the finder took it first.
    QTest::keyClick(field, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("r"));
    EXPECT_EQ(finder.doomed()->id, QStringLiteral("alpha"));
    // Until the answer is in, the finder takes no keys, so the Tab below would not flip the list
    // without this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finder.doomed(); }, TestSupport::hangMs));

    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(f.sheet->findingArchive());
    // Tab normally moves the focus on to the next widget. Because the finder takes it, the field
    // keeps the focus and the Escape that follows still arrives.
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(f.sheet->finding());
}

// SPDX-License-Identifier: MIT
#include "FinderFixture.h"

#include "app/FinderList.h"
#include "app/FinderPanel.h"
#include "app/SheetFinder.h"
#include "app/SheetOpener.h"
#include "app/SheetWindow.h"
#include "editor/Editor.h"
#include "editor/Look.h"
#include "editor/Motion.h"
#include "editor/SheetTextView.h"
#include "model/Fonts.h"
#include "model/Keys.h"
#include "model/Preferences.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

using namespace FinderTest;

namespace {

// The sheet window on the fixture's sheet, its finder's panel appearing
// and going without a fade.
struct FinderWindow {
    // Members are initialised in the order they are declared, so the comma expression turns motion
    // off before the window is built. Moving `instant` below `window` would lose that.
    explicit FinderWindow(FinderFixture& f, QSize size = {412, 296})
        : fixture(f), instant((Motion::setScale(0), true)), window(*f.sheet, Preferences::shared())
    {
        // The hook belongs to the class, not to this window, and is set before the window can be
        // asked for a finder.
        SheetWindow::setFinderPanel(&FinderPanel::open);
        window.resize(size);
        window.show();
        window.activateWindow();
        // Kept for the test to assert, because a constructor cannot use the ASSERT macros.
        ready = QTest::qWaitForWindowActive(&window, TestSupport::hangMs);
        SheetOpener::setWindow(&window);
    }
    // Clears the class-wide hook, so that a window made by a later test does not inherit it.
    ~FinderWindow() { SheetWindow::setFinderPanel({}); }

    // Opens the finder and waits until its field has the keyboard and its
    // list has been drawn with the highlighted row, which places the row
    // menus.
    bool open()
    {
        fixture.sheet->setFinding(true);
        return QTest::qWaitFor([&] {
            if (!panel() || !panel()->field().hasFocus())
                return false;
            // With no row chosen, as in an empty list, there is no frame to wait for and the focus
            // is enough.
            const std::optional<Library::Doc> chosen = finder()->chosen();
            return !chosen || finder()->rowFrame(chosen->id).has_value();
        }, TestSupport::hangMs);
    }
    // Looked up afresh on each call, since the panel comes and goes with the finder; null while
    // there is none. viewport(), row() and listImage() need an open panel.
    FinderPanel* panel() const { return qobject_cast<FinderPanel*>(window.finderPanel()); }
    SheetFinder* finder() const { return panel() ? &panel()->finder() : nullptr; }
    QWidget* viewport() const { return panel()->list().viewport(); }
    // In the viewport's coordinates: a row scrolled off the top has a negative top, and one in
    // full view ends at the viewport's height less 1 at most.
    QRect row(int i) const
    {
        FinderList& list = panel()->list();
        return list.visualRect(list.model()->index(i, 0));
    }
    QImage listImage() const { return viewport()->grab().toImage(); }

    FinderFixture& fixture;
    bool instant;
    SheetWindow window;
    bool ready = false;
};

// Sheets named "sheet-0" and up, each an hour older than the one before, so that a sheet's number
// is also its row in the list.
std::vector<StoredSheet> manySheets(int count)
{
    // StoredSheet keeps only a pointer to its id, so the bytes have to outlive this call. Growing
    // the vector moves the byte arrays but leaves their data where it is.
    static std::vector<QByteArray> names;
    std::vector<StoredSheet> sheets;
    for (int i = 0; i < count; ++i) {
        names.push_back(QByteArray("sheet-") + QByteArray::number(i));
        sheets.push_back({names.back().constData(), "Budget\nrent 2,400", qint64(i + 1)});
    }
    return sheets;
}

// Allows a total difference of 6 over the three channels: 2 off in each still matches, 3, 3 and 1
// does not.
bool holdsColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue()) <= 6)
                return true;
        }
    return false;
}

} // namespace

TEST(FinderView, ThePanelFollowsTheFinderAtTheEndOfTheTurn)
{
    FinderFixture f;
    FinderWindow w(f);
    ASSERT_TRUE(w.ready);
    // Opening makes the panel at once, so keys typed right after the
    // shortcut reach its field; closing is decided at the end of the turn.
    f.sheet->setFinding(true);
    // No events are processed between the call and this check, so a panel made only at the end of
    // the turn would fail here.
    EXPECT_NE(w.panel(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.panel() && w.panel()->field().hasFocus(); }, TestSupport::hangMs));
    EXPECT_EQ(w.panel()->geometry(), w.window.contentRect());
    // The highlight starts on the sheet on screen, not on the newest one.
    EXPECT_EQ(f.sheet->finderChoice(), QStringLiteral("bravo"));

    // Closed and opened within one turn: the same panel and finder stay.
    FinderPanel* panel = w.panel();
    f.sheet->setFinding(false);
    f.sheet->setFinding(true);
    QCoreApplication::processEvents();
    // Comparing pointers tells a panel that stayed from one that was closed and made anew.
    EXPECT_EQ(w.panel(), panel);

    w.window.resize(500, 320);
    EXPECT_EQ(w.panel()->geometry(), w.window.contentRect());

    // Switched to the archive first, so that the check below can show that closing resets it.
    f.sheet->setFindingArchive(true);
    f.sheet->setFinding(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.panel() == nullptr; }, TestSupport::hangMs));
    EXPECT_FALSE(f.sheet->findingArchive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.window.editor().textView().hasFocus(); }, TestSupport::hangMs));
}

TEST(FinderView, DeletingKeepsTheQueryTheViewAndTheHighlight)
{
    FinderFixture f;
    FinderWindow w(f);
    ASSERT_TRUE(w.ready);
    ASSERT_TRUE(w.open());
    FinderPanel* panel = w.panel();
    QTest::keyClicks(&panel->field(), "e");
    // Tab goes over to the archive with the query kept; both archived sheets have an "e" in them.
    QTest::keyClick(&panel->field(), Qt::Key_Tab);
    ASSERT_TRUE(f.sheet->findingArchive());
    ASSERT_EQ(ids(w.finder()->found()), QStringList({"xray", "yankee"}));
    // Down to "yankee", the last row, so that the deletion leaves the highlight's old place empty
    // and it has to move up to row 0.
    QTest::keyClick(&panel->field(), Qt::Key_Down);

    // Set before the key is sent, because the scripted dialog answers the moment it is asked.
    f.dialogs.answer = true;
    QTest::keyClick(&panel->field(), Qt::Key_Backspace, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.dialogs.asked.size() == 1 && !w.finder()->doomed(); }, TestSupport::hangMs));
    // The panel's closing is decided at the end of a turn, so turns have to pass before its
    // staying proves anything.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.panel(), panel);
    EXPECT_EQ(panel->field().text(), QStringLiteral("e"));
    EXPECT_TRUE(f.sheet->findingArchive());
    EXPECT_EQ(ids(w.finder()->found()), QStringList({"xray"}));
    EXPECT_EQ(w.finder()->selected(), 0);
    EXPECT_TRUE(panel->field().hasFocus());
    EXPECT_EQ(panel->field().placeholderText(), QStringLiteral("Find an archived sheet"));
}

TEST(FinderView, TheMenusKeysActOnTheHighlightedSheet)
{
    FinderFixture f;
    FinderWindow w(f);
    ASSERT_TRUE(w.ready);
    ASSERT_TRUE(w.open());
    QLineEdit& field = w.panel()->field();
    QTest::keyClicks(&field, "e");
    // Ctrl+Down jumps to the last row. All three live sheets have an "e" in them, so that is
    // "charlie".
    QTest::keyClick(&field, Qt::Key_Down, Qt::ControlModifier);
    ASSERT_EQ(f.sheet->finderChoice(), QStringLiteral("charlie"));

    QTest::keyClick(&field, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(ids(f.sheet->library().archived()).first(), QStringLiteral("charlie"));
    EXPECT_EQ(field.text(), QStringLiteral("e"));
    // Row 2 left the list, so the highlight falls back to the new last row, "bravo".
    EXPECT_EQ(w.finder()->selected(), 1);
    EXPECT_EQ(f.sheet->finderChoice(), QStringLiteral("bravo"));

    QTest::keyClick(&field, Qt::Key_F, Qt::ControlModifier);
    // The model closes at once; the panel goes later, hence the wait below.
    EXPECT_FALSE(f.sheet->finding());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.panel() == nullptr; }, TestSupport::hangMs));
}

TEST(FinderView, TabsPlaceholderAndTheNoteInPlaceOfAnEmptyList)
{
    // An empty archive shows no count, not a zero.
    EXPECT_EQ(FinderPanel::archiveTab(0), QStringLiteral("Archive"));
    EXPECT_EQ(FinderPanel::archiveTab(1), QStringLiteral("Archive 1"));
    EXPECT_EQ(FinderPanel::archiveTab(12), QStringLiteral("Archive 12"));

    // No archived sheets, so the second tab has a note to show from the start.
    FinderFixture f(liveSheets, {});
    FinderWindow w(f);
    ASSERT_TRUE(w.ready);
    ASSERT_TRUE(w.open());
    FinderPanel& panel = *w.panel();
    EXPECT_EQ(panel.field().placeholderText(), QStringLiteral("Find a sheet"));
    EXPECT_EQ(panel.note(), QString());

    // A click on the other tab switches; on the current one, nothing.
    QWidget& tabs = panel.tabs();
    // Two pixels in from either end hits the first and the last tab whatever the width of their
    // labels.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(2, tabs.height() / 2));
    EXPECT_FALSE(f.sheet->findingArchive());
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(tabs.width() - 2, tabs.height() / 2));
    EXPECT_TRUE(f.sheet->findingArchive());
    EXPECT_EQ(panel.field().placeholderText(), QStringLiteral("Find an archived sheet"));
    EXPECT_EQ(panel.note(), QStringLiteral("Nothing archived.\nCtrl+E in the list puts a sheet here."));
    // A lone space counts as a query: the note changes from the one for an empty archive to the
    // one for a search without a match.
    QTest::keyClick(&panel.field(), Qt::Key_Space);
    EXPECT_EQ(panel.note(), QString::fromUtf8("No archived sheet has \xE2\x80\x9C \xE2\x80\x9D in it"));
    QTest::keyClick(&panel.field(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(f.sheet->findingArchive());
    // Every live sheet has a space in its text, so even under that query the list has rows and
    // needs no note.
    EXPECT_EQ(panel.note(), QString());
}

TEST(FinderView, TheCurrentSheetsDotShowsOnlyInTheLiveList)
{
    FinderFixture f;
    FinderWindow w(f);
    ASSERT_TRUE(w.ready);
    ASSERT_TRUE(w.open());
    const QColor dot = Look::answerInk();
    // Row 1 is "bravo", the sheet on screen; row 0 is "alpha", which must not have the dot's
    // colour anywhere.
    EXPECT_TRUE(holdsColour(w.listImage().copy(w.row(1)), dot));
    EXPECT_FALSE(holdsColour(w.listImage().copy(w.row(0)), dot));
    QTest::keyClick(&w.panel()->field(), Qt::Key_Tab);
    EXPECT_FALSE(holdsColour(w.listImage(), dot));
}

TEST(FinderView, TheHighlightedRowScrollsIntoViewByTheLeastAmount)
{
    FinderFixture f(manySheets(40), {}, QStringLiteral("sheet-0"));
    FinderWindow w(f);
    ASSERT_TRUE(w.ready);
    ASSERT_TRUE(w.open());
    QLineEdit& field = w.panel()->field();
    const int height = w.viewport()->height();
    int scrolled = 0;
    for (int i = 1; i < 40; ++i) {
        QTest::keyClick(&field, Qt::Key_Down);
        // Read after the key press, since scrolling changes where the row lies.
        const QRect row = w.row(i);
        ASSERT_GE(row.top(), 0) << i;
        ASSERT_LE(row.bottom(), height - 1) << i;
        // Once the list scrolls, the row just reaches the bottom edge
        // (the last one with the list's padding under it).
        if (w.panel()->list().verticalScrollBar()->value() > 0) {
            ++scrolled;
            // Scrolling further than needed would leave the row above the edge, and scrolling too
            // little would cut it off.
            EXPECT_EQ(row.bottom(), height - 1) << i;
        }
    }
    // Without this, a list tall enough for all forty rows would pass with the edge never checked.
    EXPECT_GT(scrolled, 0);
    // Ctrl+Up jumps to the first row, so the list has to scroll all the way back.
    QTest::keyClick(&field, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(w.row(0).top(), 0);
}

TEST(FinderView, OpeningScrollsNoFurtherThanTheCurrentSheetNeeds)
{
    struct Case {
        const char* current;   // of eleven sheets, newest first; four rows fit the list
        int row;
        bool scrolls;
    };
    // Four rows fit, 0 to 3, so "sheet-3" is the last that needs no scrolling and "sheet-4" the
    // first that does.
    const Case cases[] = {
        {"sheet-3", 3, false},   // the fourth newest: in view from the start
        {"sheet-4", 4, true},    // just below the list's end
        {"sheet-10", 10, true},  // the oldest, far below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        // A fresh fixture and window for each case, because only the scrolling done on opening is
        // of interest.
        FinderFixture f(manySheets(11), {}, QString::fromLatin1(c.current));
        FinderWindow w(f);
        ASSERT_TRUE(w.ready);
        ASSERT_TRUE(w.open());
        // The edge checks below mean something only if the highlight is on the current sheet's
        // row.
        ASSERT_EQ(w.finder()->selected(), c.row);
        const int height = w.viewport()->height();
        if (!c.scrolls) {
            // Every newer sheet above it stays in view, the first at the top.
            EXPECT_EQ(w.panel()->list().verticalScrollBar()->value(), 0);
            for (int i = 0; i <= c.row; ++i) {
                EXPECT_GE(w.row(i).top(), 0) << i;
                EXPECT_LE(w.row(i).bottom(), height - 1) << i;
            }
            EXPECT_EQ(w.row(0).top(), 0);
        } else {
            // Just enough: the row's bottom on the list's bottom edge (the
            // last one with the list's padding under it).
            EXPECT_GT(w.panel()->list().verticalScrollBar()->value(), 0);
            // Equality catches both faults: a row still partly hidden, and one scrolled further up
            // than it needs.
            EXPECT_EQ(w.row(c.row).bottom(), height - 1);
        }
    }
}

TEST(FinderView, AClickOpensARowAndARightClickLeavesTheHighlight)
{
    FinderFixture f;
    FinderWindow w(f);
    ASSERT_TRUE(w.ready);
    ASSERT_TRUE(w.open());
    QSignalSpy menus(w.finder(), &SheetFinder::menuShown);
    // Sent straight to the viewport, with the point given both in its own coordinates and on the
    // screen, as a real right click would have it.
    QContextMenuEvent context(QContextMenuEvent::Mouse, w.row(2).center(), w.viewport()->mapToGlobal(w.row(2).center()));
    QApplication::sendEvent(w.viewport(), &context);
    ASSERT_EQ(menus.count(), 1);
    // The signal carries the menu itself. Each menu is closed before the next step, so that none
    // is left open to take the input that follows.
    auto* menu = menus.at(0).at(0).value<QMenu*>();
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Archive"));
    menu->close();
    // The click was on row 2, yet the highlight stays on "bravo" in row 1.
    EXPECT_EQ(w.finder()->selected(), 1);

    // The row menu of the highlighted row opens where the list last showed it.
    QTest::keyClick(&w.panel()->field(), Qt::Key_Return, Qt::MetaModifier);
    ASSERT_EQ(menus.count(), 2);
    menus.at(1).at(0).value<QMenu*>()->close();
    // rowFrame() answers in the window's coordinates, so the row's place in the viewport is mapped
    // before comparing.
    const QRect shown(w.viewport()->mapTo(&w.window, w.row(1).topLeft()), w.row(1).size());
    EXPECT_EQ(w.finder()->rowFrame(QStringLiteral("bravo")), shown);

    // The Menu key, which the desktop first sends as a context menu for the
    // field: the row's menu, not the field's.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(4, 4), w.panel()->field().mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(&w.panel()->field(), &key);
    ASSERT_EQ(menus.count(), 3);
    menus.at(2).at(0).value<QMenu*>()->close();
    // Qt gives a line edit's own context menu this object name; finding it among the top-level
    // widgets would mean that the field had answered the key as well.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_NE(top->objectName(), QStringLiteral("qt_edit_menu"));

    QTest::mouseClick(w.viewport(), Qt::LeftButton, {}, w.row(2).center());
    EXPECT_EQ(f.sheet->library().currentID(), QStringLiteral("charlie"));
    EXPECT_FALSE(f.sheet->finding());
}

TEST(FinderView, KeyHintsGiveWayWhereThePanelIsNarrow)
{
    const QFont font = Fonts::font(10);
    const QList<FinderHints::Hint> all = FinderHints::hints(false);
    // The hints that fit a width, each as its keys, a space and its label, in the order they are
    // shown.
    const auto labels = [&](qreal width) {
        QStringList out;
        for (const FinderHints::Hint& h : FinderHints::fitting(all, width, font))
            out.append(h.keys + u' ' + h.label);
        return out;
    };
    const QFontMetricsF m(font);
    // The exact width of all five hints: four gaps of 14 between them, and 5 between the keys and
    // the label of each.
    qreal full = 14 * 4;
    for (const FinderHints::Hint& h : all)
        full += m.horizontalAdvance(h.keys) + 5 + m.horizontalAdvance(h.label);
    const QString archive = QString::fromUtf8("Ctrl+E Archive");
    const QString tab = QString::fromUtf8("\xE2\x87\xA5 Archive");
    const QString open = QString::fromUtf8("\xE2\x86\xA9 Open");
    EXPECT_EQ(labels(full), QStringList({open, archive, "Ctrl+Shift+E Export", "Ctrl+Backspace Delete", tab}));
    // One pixel short is enough to lose a hint, and Export is the first to go.
    EXPECT_EQ(labels(full - 1), QStringList({open, archive, "Ctrl+Backspace Delete", tab}));
    // Room for three hints: 28 is two gaps of 14, and the spaces in the measured text stand in for
    // the smaller gaps. Delete is the next to go.
    EXPECT_EQ(labels(m.horizontalAdvance(open + u' ' + archive + u' ' + tab) + 28), QStringList({open, archive, tab}));
    // Too narrow for any hint, yet the one for the other tab always stays.
    EXPECT_EQ(labels(10), QStringList({tab}));
    // In the archive the same places carry other words: the second hint brings a sheet back, the
    // fifth leads to the live sheets.
    EXPECT_EQ(FinderHints::hints(true)[1].label, QStringLiteral("Bring back"));
    EXPECT_EQ(FinderHints::hints(true)[4].label, QStringLiteral("Sheets"));
}

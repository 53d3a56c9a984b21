// SPDX-License-Identifier: MIT
#include "app/SettingsWindow.h"
#include "app/SheetOpener.h"
#include "model/Keys.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <limits>

// Checks when the application's windows hide, what size and place they get, and how they come
// back. The decisions are first tested as plain functions of their inputs, with no window shown;
// the later tests show real widgets and go through the same classes' static calls. Those calls
// keep the registered window and callbacks from one test to the next, so a test that registers a
// local object has to clear it, or see it dropped, before it ends.
TEST(SheetOpener, ToggleHidesOnlyAnActiveVisibleSheetWindow)
{
    // application active, window exists, window active, window visible
    EXPECT_TRUE(SheetOpener::hidesOnToggle(true, true, true, true));
    EXPECT_FALSE(SheetOpener::hidesOnToggle(false, true, true, true));
    // With no window, the flags for active and visible can only be false as well.
    EXPECT_FALSE(SheetOpener::hidesOnToggle(true, false, false, false));
    EXPECT_FALSE(SheetOpener::hidesOnToggle(true, true, false, true));   // the settings window is active
    EXPECT_FALSE(SheetOpener::hidesOnToggle(true, true, true, false));
}

TEST(SheetOpener, StoredWindowSizesAreMadeUsable)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const QSize screen(1280, 775);
    struct SizeCase {
        QSizeF stored;
        QSize usable;
    };
    // Each side is settled on its own. A finite one is rounded and held between the minimum, 300 x
    // 260, and the screen: 500.4 gives 500, 300.5 gives 301. One that is not finite takes the
    // default for its side, 412 or 296, so an infinite width does not become the screen's width.
    // 1e15 is beyond an int and still has to end at the screen's size.
    const SizeCase cases[] = {
        {{412, 296}, {412, 296}},
        {{500.4, 300.5}, {500, 301}},
        {{0, 0}, {300, 260}},
        {{-20, -1}, {300, 260}},
        {{1e15, 1e15}, {1280, 775}},
        {{nan, 300}, {412, 300}},
        {{infinity, -infinity}, {412, 296}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.width() << " x " << c.stored.height());
        EXPECT_EQ(SheetOpener::usableSize(c.stored, screen), c.usable);
    }
    // A screen smaller than the smallest window still gets the smallest window.
    EXPECT_EQ(SheetOpener::usableSize({412, 296}, {200, 100}), QSize(300, 260));
}

TEST(SettingsWindow, PlacementBesideTheSheetWindow)
{
    // A 1440 x 900 screen whose top 25 pixels are the desktop's bar.
    const QRect screen(0, 25, 1440, 850);
    struct PlaceCase {
        const char* name;
        std::optional<QRect> sheet;
        std::optional<QRect> sheetScreen;
        std::optional<QRect> primary;
        QRect frame;
    };
    // The left edge is the sheet's plus 0.6 of its width, the top is 28 above the sheet's: 100 +
    // 247.2 gives 347, and 104 - 28 gives 76. The result is then held on the screen, at most 1440
    // - 420 = 1020 across and 875 - 363 = 512 down. When the frame does not fit, the right edge
    // wins across (400 - 420 = -20) but the top wins down (0, not 300 - 363). Centring gives 510,
    // and 268.5 rounds up to 269.
    const PlaceCase cases[] = {
        {"beside, 28 above", QRect(100, 104, 412, 296), screen, screen, QRect(347, 76, 420, 363)},
        {"0.6 of the width rounded to the nearest", QRect(100, 104, 418, 296), screen, screen,
         QRect(351, 76, 420, 363)},
        {"kept inside on the right", QRect(1200, 104, 412, 296), screen, screen, QRect(1020, 76, 420, 363)},
        {"kept below the bar", QRect(100, 30, 412, 296), screen, screen, QRect(347, 25, 420, 363)},
        {"kept above the bottom", QRect(100, 800, 412, 296), screen, screen, QRect(347, 512, 420, 363)},
        {"left of the screen", QRect(-900, 104, 412, 296), screen, screen, QRect(0, 76, 420, 363)},
        {"the primary screen when the sheet's is unknown", QRect(100, 104, 412, 296), std::nullopt, screen,
         QRect(347, 76, 420, 363)},
        {"narrow screen: the right edge meets it", QRect(0, 100, 300, 260), QRect(0, 0, 400, 300), std::nullopt,
         QRect(-20, 0, 420, 363)},
        {"no sheet window: centred", std::nullopt, std::nullopt, screen, QRect(510, 269, 420, 363)},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SettingsWindow::placement(c.sheet, c.sheetScreen, c.primary), c.frame);
    }
}

TEST(SettingsPanel, ClosingKeys)
{
    struct KeyCase {
        const char* name;
        int key;
        std::uint64_t bits;
        bool recording;
        bool closes;
    };
    // Modifiers have to match exactly: one more than the key calls for and the window stays open.
    // Recording holds back Escape alone; Ctrl+W closes either way.
    const KeyCase cases[] = {
        {"Escape", Qt::Key_Escape, 0, false, true},
        {"Shift+Escape", Qt::Key_Escape, Keys::shift, false, false},
        {"Escape while recording", Qt::Key_Escape, 0, true, false},
        {"Ctrl+W", Qt::Key_W, Keys::command, false, true},
        {"Ctrl+W while recording", Qt::Key_W, Keys::command, true, true},
        {"Ctrl+Shift+W", Qt::Key_W, Keys::command | Keys::shift, false, false},
        {"Ctrl+Alt+W", Qt::Key_W, Keys::command | Keys::option, false, false},
        {"W", Qt::Key_W, 0, false, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SettingsPanel::closesOn(c.key, c.bits, c.recording), c.closes);
    }
}

TEST(SettingsWindow, PlacedWhenShownKeptWhileVisibleAndClosedByEscape)
{
    QWidget sheet;
    sheet.setGeometry(100, 120, 412, 296);
    sheet.show();
    SheetOpener::setWindow(&sheet);

    SettingsWindow::show(true);
    QWidget* settings = SettingsWindow::window();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings, TestSupport::hangMs));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The sheet counts with its window frame, hence frameGeometry rather than the geometry set
    // above.
    EXPECT_EQ(settings->geometry(),
              SettingsWindow::placement(sheet.frameGeometry(), available, available));
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("settings"));

    // A visible window keeps its place; a hidden one is placed afresh.
    settings->move(10, 10);
    sheet.move(300, 200);
    SettingsWindow::show(true);
    EXPECT_EQ(settings->pos(), QPoint(10, 10));
    QTest::keyClick(settings, Qt::Key_Escape);
    EXPECT_FALSE(settings->isVisible());
    EXPECT_EQ(SettingsWindow::window(), settings);   // kept for the next time

    // The function is given the window's size and returns the whole geometry. It takes precedence
    // over the place beside the sheet window, which is still registered here.
    SettingsWindow::setSpot([](QSize size) { return QRect(QPoint(40, 50), size); });
    // The spot applies because Escape has hidden the window; a visible one would have stayed at
    // 10, 10.
    SettingsWindow::show(false);
    EXPECT_EQ(settings->geometry(), QRect(40, 50, 420, 363));
    // The spot outlives this test unless it is taken back, and later placements would then follow
    // it.
    SettingsWindow::setSpot({});
    settings->close();
    SheetOpener::setWindow(nullptr);
}

TEST(AppHide, TheToggleBringsBackWhatItHidGoingToTheBackgroundForgets)
{
    QWidget sheet;
    QWidget other;
    sheet.show();
    other.show();
    SheetOpener::setWindow(&sheet);

    // hide and hideAll look the same at first, as both windows vanish. They differ in the next
    // show: after hide both return, after hideAll only the sheet window does.
    AppHide::hide();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(other.isVisible());
    SheetOpener::show();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(other.isVisible());

    AppHide::hideAll();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(other.isVisible());
    SheetOpener::show();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(other.isVisible());

    // A minimised sheet window comes back as it was before.
    sheet.showMinimized();
    SheetOpener::show();
    EXPECT_FALSE(sheet.isMinimized());
    SheetOpener::setWindow(nullptr);
}

TEST(SheetOpener, BuildsTheWindowAgainWhenItIsGone)
{
    int opened = 0;
    // The callback only counts and builds no window, so the test sees the request for one and
    // nothing else.
    SheetOpener::setOpen([&] { ++opened; });
    {
        // Destroyed at the end of the block while still registered: window() has to turn null by
        // itself, without a call to setWindow(nullptr).
        QWidget sheet;
        SheetOpener::setWindow(&sheet);
    }
    EXPECT_EQ(SheetOpener::window(), nullptr);
    SheetOpener::show();
    EXPECT_EQ(opened, 1);
    // The callback refers to the local counter, so it must be dropped before the test returns.
    SheetOpener::setOpen({});
}

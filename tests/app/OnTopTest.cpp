// SPDX-License-Identifier: MIT
// Keep-on-top on a real X server with a window manager: the level changes on
// the same native window, live, and a settings window made later floats too.
#include "app/SettingsWindow.h"
#include "app/SheetOpener.h"
#include "app/WindowHandlers.h"
#include "model/Defaults.h"
#include "model/Preferences.h"
#include "model/WindowServices.h"

#include "support/TestSupport.h"
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// The window manager's client of that title in this process; 0 when none is
// on the screen.
qulonglong client(const QString& title)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--pid"), QString::number(QCoreApplication::applicationPid()), QStringLiteral("--name"),
                   QLatin1Char('^') + title + QLatin1Char('$')});
    xdotool.waitForFinished(TestSupport::hangMs);
    return xdotool.readAllStandardOutput().trimmed().toULongLong();
}

bool above(qulonglong window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE")});
    xprop.waitForFinished(TestSupport::hangMs);
    return xprop.readAllStandardOutput().contains("_NET_WM_STATE_ABOVE");
}

// Waits until the window of that title is on the screen at that level.
bool becomes(const QString& title, bool onTop)
{
    return QTest::qWaitFor([&] { return client(title) != 0 && above(client(title)) == onTop; }, TestSupport::hangMs);
}

// The settings of a case of its own, and no settings window or handler
// left behind for the next: the settings window lives as long as the
// process unless a case ends it.
class KeepOnTop : public ::testing::Test {
protected:
    KeepOnTop() : defaults(folder.filePath(QStringLiteral("defaults.ini"))), preferences(folder.path(), defaults)
    {
        WindowHandlers::install(preferences);
    }

    void TearDown() override
    {
        delete SettingsWindow::window();
        SheetOpener::setWindow(nullptr);
        OnTop::setHandler({});
        WindowRedraw::setHandler({});
    }

    QTemporaryDir folder;
    Defaults defaults;
    Preferences preferences;
    QWidget sheet;
};

} // namespace

TEST_F(KeepOnTop, ChangesTheLevelOfTheSameNativeWindowLive)
{
    if (qgetenv("QT_QPA_PLATFORM") != "xcb")
        GTEST_SKIP() << "needs an X server";
    const QString title = QStringLiteral("reckonette");
    sheet.setWindowTitle(title);
    sheet.resize(412, 296);
    sheet.winId();
    SheetOpener::setWindow(&sheet);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet, TestSupport::hangMs));
    ASSERT_TRUE(becomes(title, false));
    const qulonglong id = client(title);

    preferences.setOnTop(true);
    EXPECT_TRUE(becomes(title, true));
    preferences.setOnTop(false);
    EXPECT_TRUE(becomes(title, false));
    preferences.setOnTop(true);
    EXPECT_TRUE(becomes(title, true));
    EXPECT_EQ(client(title), id);   // the same window on the screen throughout

    // Put away and shown again, it still floats.
    sheet.hide();
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet, TestSupport::hangMs));
    EXPECT_TRUE(becomes(title, true));

    // The settings window, made now, floats from the start.
    SettingsWindow::show(true);
    QWidget* settings = SettingsWindow::window();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings, TestSupport::hangMs));
    EXPECT_TRUE(becomes(QStringLiteral("settings"), true));
    preferences.setOnTop(false);
    EXPECT_TRUE(becomes(QStringLiteral("settings"), false));
    EXPECT_TRUE(becomes(title, false));
}

TEST_F(KeepOnTop, AWindowClosedAndShownAgainStillFloats)
{
    if (qgetenv("QT_QPA_PLATFORM") != "xcb")
        GTEST_SKIP() << "needs an X server";
    preferences.setOnTop(true);

    // Closing ends a native window; the one the window gets when it is
    // shown again floats as well. The sheet window comes back through the
    // hot key's way, the settings window through its command.
    const QString title = QStringLiteral("reckonette");
    sheet.setWindowTitle(title);
    sheet.resize(412, 296);
    sheet.winId();
    SheetOpener::setWindow(&sheet);
    OnTop::apply();
    SheetOpener::show();
    ASSERT_TRUE(becomes(title, true));
    SettingsWindow::show(true);
    QWidget* settings = SettingsWindow::window();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(becomes(QStringLiteral("settings"), true));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        sheet.close();
        settings->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return client(title) == 0 && client(QStringLiteral("settings")) == 0; },
                                    TestSupport::hangMs));
        SheetOpener::show();
        SettingsWindow::show(true);
        EXPECT_TRUE(becomes(title, true));
        EXPECT_TRUE(becomes(QStringLiteral("settings"), true));
    }

    // Turned off while closed: back at the normal level.
    sheet.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client(title) == 0; }, TestSupport::hangMs));
    preferences.setOnTop(false);
    SheetOpener::show();
    EXPECT_TRUE(becomes(title, false));
    EXPECT_TRUE(becomes(QStringLiteral("settings"), false));
}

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

// Only a hang reaches it.
const int hang = int(std::chrono::milliseconds(TestSupport::hangLimit).count());

// The window manager's client of that title in this process; 0 when none is
// on the screen.
qulonglong client(const QString& title)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--pid"), QString::number(QCoreApplication::applicationPid()), QStringLiteral("--name"),
                   QLatin1Char('^') + title + QLatin1Char('$')});
    xdotool.waitForFinished(5000);
    return xdotool.readAllStandardOutput().trimmed().toULongLong();
}

bool above(qulonglong window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE")});
    xprop.waitForFinished(5000);
    return xprop.readAllStandardOutput().contains("_NET_WM_STATE_ABOVE");
}

// Waits until the window of that title is on the screen at that level.
bool becomes(const QString& title, bool onTop)
{
    return QTest::qWaitFor([&] { return client(title) != 0 && above(client(title)) == onTop; }, hang);
}

} // namespace

TEST(OnTop, ChangesTheLevelOfTheSameNativeWindowLive)
{
    if (qgetenv("QT_QPA_PLATFORM") != "xcb")
        GTEST_SKIP() << "needs an X server";
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    Preferences preferences(folder.path(), defaults);
    WindowHandlers::install(preferences);

    const QString title = QStringLiteral("reckonette");
    QWidget sheet;
    sheet.setWindowTitle(title);
    sheet.resize(412, 296);
    sheet.winId();
    SheetOpener::setWindow(&sheet);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet, hang));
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet, hang));
    EXPECT_TRUE(becomes(title, true));

    // The settings window, made now, floats from the start.
    SettingsWindow::show(true);
    QWidget* settings = SettingsWindow::window();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings, hang));
    EXPECT_TRUE(becomes(QStringLiteral("settings"), true));
    preferences.setOnTop(false);
    EXPECT_TRUE(becomes(QStringLiteral("settings"), false));
    EXPECT_TRUE(becomes(title, false));
    settings->close();
    SheetOpener::setWindow(nullptr);
    OnTop::setHandler({});
    WindowRedraw::setHandler({});
}

TEST(OnTop, AWindowClosedAndShownAgainStillFloats)
{
    if (qgetenv("QT_QPA_PLATFORM") != "xcb")
        GTEST_SKIP() << "needs an X server";
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    Preferences preferences(folder.path(), defaults);
    WindowHandlers::install(preferences);
    preferences.setOnTop(true);

    // Closing ends a native window; the one the window gets when it is
    // shown again floats as well. The sheet window comes back through the
    // hot key's way, the settings window through its command.
    const QString title = QStringLiteral("reckonette");
    QWidget sheet;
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
                                    hang));
        SheetOpener::show();
        SettingsWindow::show(true);
        EXPECT_TRUE(becomes(title, true));
        EXPECT_TRUE(becomes(QStringLiteral("settings"), true));
    }

    // Turned off while closed: back at the normal level.
    sheet.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client(title) == 0; }, hang));
    preferences.setOnTop(false);
    SheetOpener::show();
    EXPECT_TRUE(becomes(title, false));
    EXPECT_TRUE(becomes(QStringLiteral("settings"), false));
    settings->close();
    SheetOpener::setWindow(nullptr);
    OnTop::setHandler({});
    WindowRedraw::setHandler({});
}

// SPDX-License-Identifier: MIT
// The hot key's toggle on a real X server with a window manager: it puts
// the whole application away only when the sheet window is in front and
// active, and otherwise brings the sheet window forward.
#include "app/SheetOpener.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>

namespace {

bool frontAndActive(const QWidget& w)
{
    return w.isVisible() && w.isActiveWindow() && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

} // namespace

TEST(SheetOpener, ToggleOnADesktop)
{
    if (qgetenv("QT_QPA_PLATFORM") != "xcb")
        GTEST_SKIP() << "needs an X server";
    QWidget sheet;
    QWidget other;   // the settings window, say
    sheet.setWindowTitle(QStringLiteral("reckonette"));
    sheet.resize(412, 296);
    other.resize(300, 200);
    SheetOpener::setWindow(&sheet);
    SheetOpener::show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frontAndActive(sheet); }, 20000));

    // In front and active: everything goes away, and comes back together.
    other.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frontAndActive(sheet) && other.isVisible(); }, 20000));
    SheetOpener::toggle();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(other.isVisible());
    SheetOpener::toggle();
    EXPECT_TRUE(other.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return frontAndActive(sheet); }, 20000));

    // Another window of ours is active: the sheet window comes forward.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }, 20000));
    SheetOpener::toggle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frontAndActive(sheet); }, 20000));
    other.hide();

    // Another program is active: the sheet window comes forward too.
    QProcess foreign;
    foreign.start(QStringLiteral("xmessage"), {QStringLiteral("another program")});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, 20000));
    SheetOpener::toggle();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return frontAndActive(sheet); }, 20000));
    foreign.kill();
    foreign.waitForFinished();
    SheetOpener::setWindow(nullptr);
}

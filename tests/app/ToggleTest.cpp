// SPDX-License-Identifier: MIT
// The hot key's toggle on a real X server with a window manager: it puts
// the whole application away only when the sheet window is in front and
// active, and otherwise brings the sheet window forward.
#include "app/SheetOpener.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {

bool frontAndActive(const QWidget& w)
{
    return w.isVisible() && w.isActiveWindow() && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// The window manager's active window.
quintptr managersActive()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    xprop.waitForFinished(TestSupport::hangMs);
    return xprop.readAllStandardOutput().split('#').last().trimmed().toULongLong(nullptr, 16);
}

// On the screen and active for the application and for the window manager
// too: Qt may know a window as active before the window manager has done all
// it was asked, and the window manager may still name a window it has not
// yet taken back.
bool settledActive(const QWidget& w)
{
    return QTest::qWaitFor([&] {
        return w.windowHandle() && w.windowHandle()->isExposed() && frontAndActive(w) && managersActive() == w.winId();
    }, TestSupport::hangMs);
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
    ASSERT_TRUE(settledActive(sheet));

    // In front and active: everything goes away, and comes back together.
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, TestSupport::hangMs));
    SheetOpener::activate(sheet);
    ASSERT_TRUE(settledActive(sheet));
    SheetOpener::toggle();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(other.isVisible());
    SheetOpener::toggle();
    EXPECT_TRUE(other.isVisible());
    ASSERT_TRUE(settledActive(sheet));

    // Another window of ours is active: the sheet window comes forward.
    SheetOpener::activate(other);
    ASSERT_TRUE(settledActive(other));
    SheetOpener::toggle();
    EXPECT_TRUE(settledActive(sheet));
    other.hide();

    // Another program is active: the sheet window comes forward too.
    QProcess foreign;
    foreign.start(QStringLiteral("xmessage"), {QStringLiteral("another program")});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return QGuiApplication::applicationState() != Qt::ApplicationActive && managersActive() != sheet.winId();
    }, TestSupport::hangMs));
    SheetOpener::toggle();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(settledActive(sheet));
    foreign.kill();
    foreign.waitForFinished();
    SheetOpener::setWindow(nullptr);
}

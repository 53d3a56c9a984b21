// SPDX-License-Identifier: MIT
// The settings page in its window on a real X server with a window manager:
// a click on "Keep on top of other windows" lifts the sheet window above the
// others, and a second click lets it down. Run through
// tests/support/x11-session.
#include "app/SettingsWindow.h"
#include "app/SheetOpener.h"
#include "app/WindowHandlers.h"
#include "model/Defaults.h"
#include "model/Preferences.h"
#include "model/WindowServices.h"
#include "settings/CommandLineTool.h"
#include "settings/PageParts.h"
#include "settings/SettingsView.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(TestSupport::hangMs);
    return process.readAllStandardOutput();
}

// The window manager's client of that title in this process; 0 when none is on the screen.
qulonglong client(const QString& title)
{
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                QString::number(QCoreApplication::applicationPid()), QStringLiteral("--name"),
                QLatin1Char('^') + title + QLatin1Char('$')})
        .trimmed()
        .toULongLong();
}

bool above(qulonglong window)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE")})
        .contains("_NET_WM_STATE_ABOVE");
}

bool becomes(const QString& title, bool onTop)
{
    return QTest::qWaitFor([&] { return client(title) != 0 && above(client(title)) == onTop; }, TestSupport::hangMs);
}

// A real click of the pointer on the middle of a widget.
void click(const QWidget* widget)
{
    const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
    QProcess::execute(QStringLiteral("xdotool"), TestSupport::pointerTo(widget->window()->winId(), at)
                                                     + QStringList{QStringLiteral("click"), QStringLiteral("1")});
}

CommandLineTool::Setup toolSetup(const QTemporaryDir& folder)
{
    CommandLineTool::Setup setup;
    setup.link = folder.filePath(QStringLiteral("calc"));
    return setup;
}

// The settings of a case of its own, and no settings window, page or
// handler left behind for the next: the settings window lives as long as
// the process unless a case ends it.
class SettingsPageOnX : public ::testing::Test {
protected:
    SettingsPageOnX()
        : defaults(folder.filePath(QStringLiteral("defaults.ini")))
        , preferences(folder.path(), defaults)
        , tool(toolSetup(folder))
    {
        WindowHandlers::install(preferences);
    }

    void TearDown() override
    {
        delete SettingsWindow::window();
        SettingsWindow::setPage({});
        SheetOpener::setWindow(nullptr);
        OnTop::setHandler({});
        WindowRedraw::setHandler({});
    }

    QTemporaryDir folder;
    Defaults defaults;
    Preferences preferences;
    CommandLineTool tool;
    QWidget sheet;
};

} // namespace

TEST_F(SettingsPageOnX, KeepOnTopLiftsTheSheetWindow)
{
    if (qgetenv("QT_QPA_PLATFORM") != "xcb")
        GTEST_SKIP() << "needs an X server";

    const QString title = QStringLiteral("reckonette");
    sheet.setWindowTitle(title);
    sheet.setGeometry(60, 60, 412, 296);
    sheet.winId();
    SheetOpener::setWindow(&sheet);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet, TestSupport::hangMs));
    ASSERT_TRUE(becomes(title, false));

    SettingsView* page = nullptr;
    SettingsWindow::setPage([&] { return page = new SettingsView(preferences, tool); });
    SettingsWindow::show(true);
    ASSERT_TRUE(page);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(SettingsWindow::window(), TestSupport::hangMs));
    ASSERT_TRUE(becomes(QStringLiteral("settings"), false));

    Toggle* toggle = page->onTopToggle();
    page->ensureWidgetVisible(toggle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->viewport()->rect().contains(
                                              toggle->mapTo(page->viewport(), toggle->box()->geometry().center())); },
                                TestSupport::hangMs));
    click(toggle->box());
    ASSERT_TRUE(QTest::qWaitFor([&] { return preferences.onTop(); }, TestSupport::hangMs));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(becomes(title, true));
    EXPECT_TRUE(becomes(QStringLiteral("settings"), true));

    // The label is part of the toggle.
    click(toggle->label());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preferences.onTop(); }, TestSupport::hangMs));
    EXPECT_TRUE(becomes(title, false));
}

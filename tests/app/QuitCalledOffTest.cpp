// SPDX-License-Identifier: MIT
// A quit that meets a later start: the start was promised the window a
// moment before, so the quit is called off and the window stays.
#include "SheetWindowFixture.h"

#include "app/Application.h"
#include "app/SheetOpener.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int wentOn = 42;

// Runs `quit` on the event loop: 0 when the application ended, wentOn when
// it went on.
int runQuit(void (*quit)())
{
    QObject run;
    QTimer::singleShot(0, &run, [&run, quit] {
        quit();
        QTimer::singleShot(0, &run, [] { QCoreApplication::exit(wentOn); });
    });
    return QCoreApplication::exec();
}

} // namespace

TEST(Quit, IsCalledOffForALaterStartPromisedTheWindow)
{
    bool owed = true;
    QList<bool> asked;   // whether each end was forced
    AppHooks hooks;
    hooks.ending = [&](bool force) {
        asked.append(force);
        return force || !owed;
    };
    Application app(std::move(hooks), std::make_unique<WindowTest::NumberEngine>());
    const auto shown = [] { return SheetOpener::window() && SheetOpener::window()->isVisible(); };
    ASSERT_TRUE(QTest::qWaitFor(shown, TestSupport::hangMs));

    for (void (*quit)() : {&Application::quit, &Application::quitCompletely}) {
        EXPECT_EQ(runQuit(quit), wentOn);
        EXPECT_TRUE(shown());
        EXPECT_FALSE(Application::leaving());
    }
    owed = false;
    EXPECT_EQ(runQuit(&Application::quit), 0);
    EXPECT_EQ(asked, (QList<bool>{false, false, false}));
}

// SPDX-License-Identifier: MIT
#include "demo/Demo.h"

#include "app/SheetOpener.h"
#include "demo/Check.h"
#include "demo/Show.h"
#include "demo/Task.h"
#include "editor/Motion.h"
#include "engine/WriteAll.h"
#include "model/Sheet.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace Demo {

namespace {

// How long the demo waits for the sheet window to show before it goes on.
constexpr auto windowShows = std::chrono::seconds(10);
constexpr auto windowPoll = std::chrono::milliseconds(20);

void logActivation()
{
    static bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
        const bool now = state == Qt::ApplicationActive;
        if (now == active)
            return;
        active = now;
        // Which other program is in front is not ours to know here.
        log(activationLine(now, now ? QGuiApplication::applicationDisplayName() : QString()));
    });
}

Task run(Sheet& sheet, Mode mode)
{
    while (!SheetOpener::window())
        co_await pause(0.05);
    // The window shows once its first answers are in, which takes a while
    // on a busy machine; the stage places it as it is on the screen.
    const QDeadlineTimer shown(windowShows);
    while (SheetOpener::window() && !SheetOpener::window()->isVisible() && !shown.hasExpired())
        co_await Pause{windowPoll};
    co_await pause(0.6);
    int status = 0;
    if (mode == Mode::Check) {
        co_await Check::run(sheet, status);
    } else if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        // The stage places windows at given places on the screen, which
        // only X11 (XWayland included) allows.
        log(QStringLiteral("demo: the show needs an X11 display; this start runs on \"%1\"")
                .arg(QGuiApplication::platformName()));
        status = 1;
    } else {
        // A faster show makes the application's own animations and timed
        // marks (the caret's hop among them) faster alike.
        Motion::setScale(Motion::scale() * scale());
        Show show(sheet);
        co_await show.run();
        show.finish();
    }
    end(sheet, status);
}

} // namespace

void start(Sheet& sheet)
{
    const Mode demo = mode();
    if (demo == Mode::Off)
        return;
    // A reader that leaves early makes a write fail, which the check
    // reports in its status, instead of ending the process on the spot.
    if (demo == Mode::Check)
        std::signal(SIGPIPE, SIG_IGN);
    logActivation();
    spawn(run(sheet, demo));
}

QString activationLine(bool active, const QString& front)
{
    return QStringLiteral("demo: %1 (front %2)")
        .arg(active ? QStringLiteral("became active") : QStringLiteral("resigned"),
             front.isEmpty() ? QStringLiteral("?") : front);
}

void log(const QString& line)
{
    writeAll(STDERR_FILENO, (line + u'\n').toUtf8());
}

void end(Sheet& sheet, int status)
{
    // The last text may be younger than the sheet's save delay.
    sheet.saveNow();
    std::fflush(stdout);
    std::fflush(stderr);
    QCoreApplication::exit(status);
}

} // namespace Demo

// SPDX-License-Identifier: MIT
// The windowed application's entry. It lives in a library of its own that
// the executable loads only for a windowed start, so that answering in the
// terminal never loads the window's libraries.
#include "app/Application.h"
#include "app/Launch.h"
#include "app/SingleInstance.h"
#include "demo/Demo.h"
#include "engine/Home.h"
#include "engine/LogSink.h"
#include "engine/Resources.h"
#include "model/Preferences.h"
#include "model/Termination.h"
#include "settings/CommandLineTool.h"
#include "settings/SettingsView.h"
#include "settings/X11Hotkey.h"
#include "terminal/LauncherBridge.h"
#include "Log.h"
#include "PlatformGuard.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <vector>

namespace {

#if defined(__GLIBC__)
// The largest block the heap hands out, and the free room it keeps.
constexpr int keptBlocks = 64 * 1024 * 1024;
#endif

// On a Wayland desktop the window goes through XWayland when there is one,
// where placing windows, keeping them on top and the global hot key work as
// on X11. An explicit QT_QPA_PLATFORM always wins.
std::vector<char*> withPlatform(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    const bool wayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
    if (wayland && qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        static char option[] = "-platform";
        static char xcb[] = "xcb";
        arguments.insert(arguments.begin() + 1, {option, xcb});
    }
    arguments.push_back(nullptr);
    return arguments;
}

// The installed icon beside the application's resources; the window's icon
// is one of its pictures, which needs no image plugin.
QIcon applicationIcon()
{
    QIcon icon;
    const QDir icons(QDir(Resources::folder()).filePath(QStringLiteral("../icons/hicolor")));
    for (const int size : {48, 128, 256}) {
        const QString file = icons.filePath(QStringLiteral("%1x%1/apps/reckonette.png").arg(size));
        if (QFileInfo::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int reckonette_window_main(int argc, char** argv)
{
    // Our log lines go to the system log from the first one on.
    LogSink::install();

    // Laying out a line of a million characters takes some forty megabytes,
    // anew at every key typed on it. The C library would map such a block
    // fresh each time and give it back at once, so that every key touched
    // all its pages anew, a third of the key's time; kept in the heap, the
    // block serves the next key as it is.
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, keptBlocks);
    mallopt(M_TRIM_THRESHOLD, keptBlocks);
#endif

    QStringList given;
    for (int i = 0; i < argc; ++i)
        given.append(QString::fromLocal8Bit(argv[i]));

    // From the first moment on, an ending signal ends in order, writing the
    // sheet, once the window runs; building it can take long.
    Termination::catchEarly();

    // Before the window's libraries connect to the display: a second start
    // only asks the running one to come forward.
    SingleInstance instance(Home::url());
    SingleInstance::Claim claim = instance.claim();
    if (claim == SingleInstance::Claim::Running) {
        // A demo works on the sheets itself; the running reckonette would
        // keep its own copy of them and write over the demo's.
        if (Demo::mode() != Demo::Mode::Off) {
            Termination::release();
            std::fputs("reckonette: the demo needs the data folder to itself, but another reckonette is running "
                       "on it (quit it, or set RECKONETTE_HOME to another folder)\n",
                       stderr);
            return 1;
        }
        // The launcher only needs reckonette to run; the window stays away.
        // A running one that is ending is waited for, and this start takes
        // its place.
        const auto request =
            Launch::forAlfred(given) ? SingleInstance::Request::KeepRunning : SingleInstance::Request::Reopen;
        switch (instance.ask(request)) {
        case SingleInstance::Reply::Answered:
            Termination::release();
            return 0;
        case SingleInstance::Reply::Silent:
            Termination::release();
            std::fputs("reckonette: another reckonette is running on this data folder but did not answer\n", stderr);
            return 1;
        case SingleInstance::Reply::Owner:
            claim = SingleInstance::Claim::Owner;
            break;
        case SingleInstance::Reply::Unguarded:
            claim = SingleInstance::Claim::Unguarded;
            break;
        }
    }
    switch (claim) {
    case SingleInstance::Claim::Owner:
        // Later starts have their answer at once from now on; the window
        // comes forward once it is there.
        instance.listen([] { Application::reopen(); });
        break;
    case SingleInstance::Claim::Running:
        break;
    case SingleInstance::Claim::Unguarded: {
        // Said where a start from the desktop's menu can be looked up too.
        constexpr const char* unguarded =
            "reckonette: the runtime folder is not usable, so a second reckonette could start beside this one";
        std::fprintf(stderr, "%s\n", unguarded);
        qCWarning(lcDesktop, "%s", unguarded);
        break;
    }
    }

    // The calculation script loads on a thread of its own from now on,
    // while the window's side starts up.
    std::unique_ptr<SheetEngine> engine = Application::loadingEngine();

    QCoreApplication::setApplicationName(QStringLiteral("reckonette"));
    QGuiApplication::setDesktopFileName(QStringLiteral("reckonette"));
    std::vector<char*> arguments = withPlatform(argc, argv);
    int count = int(arguments.size()) - 1;
    auto guard = std::make_unique<PlatformGuard>([&instance] { instance.release(); });
    QApplication app(count, arguments.data());
    guard.reset();
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(applicationIcon());

    // The hot key on the X server; the stored shortcut is taken at once.
    X11Hotkey hotkey;
    Hotkey::install(&hotkey);

    // What the application reaches above it.
    AppHooks hooks;
    hooks.settingsPage = [] { return new SettingsView(Preferences::shared(), CommandLineTool::shared()); };
    hooks.startDemo = [](Sheet& sheet) { Demo::start(sheet); };
    hooks.startBridge = [] { LauncherBridge::startShared(); };
    hooks.bridgeUsed = [] { return LauncherBridge::sharedUsed(); };
    hooks.ending = [&instance](bool force) {
        if (!instance.end(force))
            return false;
        LauncherBridge::endShared();
        return true;
    };
    Application application(std::move(hooks), std::move(engine));
    const int status = app.exec();
    // However the loop ended: later starts wait for this one to go, and the
    // launcher's socket goes before the lock does.
    instance.end(true);
    LauncherBridge::endShared();
    Hotkey::install(nullptr);
    return status;
}

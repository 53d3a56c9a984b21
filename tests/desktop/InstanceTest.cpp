// SPDX-License-Identifier: MIT
// One running reckonette per data folder, seen from outside: real processes
// on the offscreen platform.
#include "AppSession.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>

namespace {

QProcessEnvironment offscreen()
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// The lock file's first line is the holder's process id.
qint64 lockHolder(const AppSession& session)
{
    const QDir runtime(session.runtimeFolder());
    const QStringList locks = runtime.entryList({QStringLiteral("reckonette-*.lock")}, QDir::Files);
    if (locks.size() != 1)
        return -1;
    QFile file(runtime.filePath(locks.constFirst()));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readLine().trimmed().toLongLong();
}

QStringList leftInRuntime(const AppSession& session)
{
    return QDir(session.runtimeFolder()).entryList({QStringLiteral("reckonette-*")}, QDir::System | QDir::Files);
}

// A sheet long enough that building its window takes the start a while,
// seconds after the lock is taken, and short enough that a start on a
// loaded machine still ends well within the hang limit.
QByteArray storeLongSheet(const AppSession& session)
{
    QByteArray text;
    for (int i = 0; i < 50000; ++i)
        text += "price " + QByteArray::number(i) + ": " + QByteArray::number(i % 97) + " kg in lb\n";
    const QString sheets = QDir(session.dataFolder()).filePath(QStringLiteral("sheets"));
    QDir().mkpath(sheets);
    QFile file(QDir(sheets).filePath(QStringLiteral("long.txt")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return text;
}

} // namespace

TEST(Instance, ASecondStartAsksTheRunningOneAndEnds)
{
    AppSession session;
    QProcess& first = session.start({}, offscreen());
    ASSERT_TRUE(AppSession::waitForWindow(first));

    QProcess& second = session.start({}, offscreen());
    ASSERT_TRUE(AppSession::waitForExit(second));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(lockHolder(session), first.processId());

    // The launcher's start only needs reckonette running.
    QProcess& launcher = session.start({QStringLiteral("--for-alfred")}, offscreen());
    ASSERT_TRUE(AppSession::waitForExit(launcher));
    EXPECT_EQ(launcher.exitCode(), 0);

    AppSession::terminate(first);
    ASSERT_TRUE(AppSession::waitForExit(first));
    EXPECT_EQ(first.exitCode(), 0);
    // The lock and the socket go with it.
    EXPECT_EQ(leftInRuntime(session), QStringList());
}

TEST(Instance, TwoStartsAtOnceEndWithOneOwner)
{
    AppSession session;
    QProcess& a = session.start({}, offscreen());
    QProcess& b = session.start({}, offscreen());
    ASSERT_TRUE(waitUntil([&] { return a.waitForFinished(10) || b.waitForFinished(10); }));
    QProcess& ended = a.state() == QProcess::NotRunning ? a : b;
    QProcess& running = &ended == &a ? b : a;
    ended.waitForFinished();
    EXPECT_EQ(ended.exitCode(), 0) << ended.readAllStandardError().toStdString();
    ASSERT_TRUE(AppSession::waitForWindow(running));
    EXPECT_EQ(lockHolder(session), running.processId());
}

TEST(Instance, ALockLeftByAProcessThatDiedIsTakenAtOnce)
{
    AppSession session;
    QProcess& first = session.start({}, offscreen());
    ASSERT_TRUE(AppSession::waitForWindow(first));
    first.kill();   // SIGKILL: no chance to clean up
    ASSERT_TRUE(AppSession::waitForExit(first));

    QProcess& next = session.start({}, offscreen());
    ASSERT_TRUE(AppSession::waitForWindow(next)) << next.readAllStandardError().toStdString();
    EXPECT_EQ(lockHolder(session), next.processId());
}

// SIGTERM while the sheet cannot be written: nothing can ask, so the text
// goes to a recovery file, the end says where and fails.
TEST(Instance, ASignalKeepsTextThatCannotBeSavedInARecoveryFile)
{
    AppSession session;
    const QDir data(session.dataFolder());
    // An earlier version's single sheet, and a file where the sheets folder
    // goes: the sheet lives in memory only, and every write fails, even for root.
    QFile legacy(data.filePath(QStringLiteral("sheet.txt")));
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    legacy.write("rent := 2400\nrent / 3");
    legacy.close();
    QFile blocker(data.filePath(QStringLiteral("sheets")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcess& app = session.start({}, offscreen());
    ASSERT_TRUE(AppSession::waitForWindow(app));
    AppSession::terminate(app);
    ASSERT_TRUE(AppSession::waitForExit(app));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(app.exitCode(), 0);

    const QDir kept(QDir(session.stateFolder()).filePath(QStringLiteral("reckonette")));
    const QStringList files = kept.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString path = kept.filePath(files.first());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "rent := 2400\nrent / 3");
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    const QString said = QString::fromUtf8(app.property("written").toByteArray() + app.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("couldn't be saved; its text is in ") + path)) << said.toStdString();
}

TEST(Instance, WithoutTheWindowsLibraryAStartSaysSo)
{
    // The executable alone, away from its library.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("bin/reckonette"));
    QDir().mkpath(dir.filePath(QStringLiteral("bin")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RECKONETTE_BINARY), copy));
    QProcess process;
    process.start(copy, {});
    ASSERT_TRUE(AppSession::waitForExit(process));
    EXPECT_EQ(process.exitCode(), 1);
    const QString message = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(message.startsWith(QStringLiteral("reckonette: the window cannot start: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("reckonette --calc"))) << message.toStdString();
}

// The running one answers as soon as it holds the lock, while it still
// builds its window, and comes forward once that is there.
TEST(Instance, ASecondStartWhileTheFirstIsStillStartingIsAnswered)
{
    AppSession session;
    ASSERT_FALSE(storeLongSheet(session).isEmpty());
    QProcess& first = session.start({}, offscreen());
    ASSERT_TRUE(waitUntil([&] { return lockHolder(session) == first.processId(); }));

    QProcess& second = session.start({}, offscreen());
    ASSERT_TRUE(AppSession::waitForExit(second));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(AppSession::waitForWindow(first));
    EXPECT_EQ(first.state(), QProcess::Running);
}

// A signal while the window is still being built ends the start in order:
// status 0, the sheet as it was, the lock and socket gone.
TEST(Instance, ASignalWhileStartingEndsInOrder)
{
    AppSession session;
    const QByteArray text = storeLongSheet(session);
    ASSERT_FALSE(text.isEmpty());
    QProcess& app = session.start({}, offscreen());
    ASSERT_TRUE(waitUntil([&] { return lockHolder(session) == app.processId(); }));
    AppSession::terminate(app);
    ASSERT_TRUE(AppSession::waitForExit(app));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(session.sheetText().toUtf8() == text);
    EXPECT_EQ(leftInRuntime(session).join(u' ').toStdString(), "");
}

// A start right after a signal, while the running one still writes its
// sheet and takes its window down: it takes the running one's place once
// that is gone, rather than be answered by one that is going. The long
// sheet makes the end take a while; a few rounds, one start after another.
TEST(Instance, AStartWhileTheRunningOneEndsTakesItsPlace)
{
    const struct {
        const char* name;
        QStringList arguments;
        bool window;
        int rounds;   // the launcher's start never even asked
    } cases[] = {
        {"a start from the menu", {}, true, 3},
        {"the launcher's start", {QStringLiteral("--for-alfred")}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppSession session;
        ASSERT_FALSE(storeLongSheet(session).isEmpty());
        QProcess* running = &session.start({}, offscreen());
        ASSERT_TRUE(AppSession::waitForWindow(*running));
        for (int round = 1; round <= c.rounds; ++round) {
            SCOPED_TRACE(round);
            AppSession::terminate(*running);
            QProcess& next = session.start(c.arguments, offscreen());
            ASSERT_TRUE(AppSession::waitForExit(*running));
            EXPECT_EQ(running->exitCode(), 0);
            ASSERT_TRUE(waitUntil([&] { return lockHolder(session) == next.processId() || next.waitForFinished(10); }));
            ASSERT_EQ(next.state(), QProcess::Running)
                << "ended with " << next.exitCode() << ": " << next.readAllStandardError().toStdString();
            if (c.window) {
                EXPECT_TRUE(AppSession::waitForWindow(next));
            }
            running = &next;
        }
    }
}

// Nothing of a reckonette that ended stays in the runtime folder: neither
// its lock and socket nor the launcher's socket.
TEST(Instance, AnEndLeavesNothingInTheRuntimeFolder)
{
    AppSession session;
    // The launcher's socket is made for the user's own data folder only.
    QProcessEnvironment environment = offscreen();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), session.dataFolder());
    QProcess& app = session.start({}, environment, {QStringLiteral("RECKONETTE_HOME")});
    ASSERT_TRUE(AppSession::waitForWindow(app));
    const QDir runtime(session.runtimeFolder());
    ASSERT_TRUE(waitUntil([&] { return runtime.exists(QStringLiteral("reckonette.sock")); }));
    EXPECT_EQ(leftInRuntime(session).size(), 2);

    AppSession::terminate(app);
    ASSERT_TRUE(AppSession::waitForExit(app));
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(runtime.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                  .join(u' ')
                  .toStdString(),
              "");
}

TEST(Instance, AWindowedStartWithoutADisplaySaysSoInOneLine)
{
    const auto said = [](const std::string& why) {
        return "reckonette: " + why + "; to answer in the terminal use reckonette --calc \"2+2\"\n";
    };
    const std::string noDisplay = said("the window needs a display (DISPLAY or WAYLAND_DISPLAY)");
    // Qt tries Wayland first where WAYLAND_DISPLAY names a display; whether
    // it has the platform for it depends on what is installed.
    const bool waylandPlatform =
        !QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
             .entryList({QStringLiteral("*wayland*")}, QDir::Files)
             .isEmpty();
    const struct {
        const char* name;
        const char* platform;   // QT_QPA_PLATFORM; null: not set
        const char* display;    // DISPLAY; null: not set
        const char* wayland;    // WAYLAND_DISPLAY, a socket nobody made in the runtime folder; null: not set
        std::string said;
    } cases[] = {
        {"nothing set", nullptr, nullptr, nullptr, noDisplay},
        {"the X platform asked for", "xcb", nullptr, nullptr, noDisplay},
        {"an empty DISPLAY", nullptr, "", nullptr, noDisplay},
        {"a display nobody serves", nullptr, ":65000", nullptr,
         said("the window could not reach the display \":65000\" named in DISPLAY")},
        // Both named: the window goes through X.
        {"an X and a Wayland display nobody serves", nullptr, ":65000", "wayland-65000",
         said("the window could not reach the display \":65000\" named in DISPLAY")},
        {"a Wayland display nobody serves", nullptr, nullptr, "wayland-65000",
         waylandPlatform ? said("the window could not reach the display \"wayland-65000\" named in WAYLAND_DISPLAY")
                         : said("the window cannot use the display \"wayland-65000\" named in WAYLAND_DISPLAY: there is "
                                "no Qt platform \"wayland\" here, and DISPLAY names no X display")},
        {"a platform Qt does not have", "nowhere", nullptr, nullptr,
         "reckonette: the window cannot start: there is no Qt platform \"nowhere\" (QT_QPA_PLATFORM)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppSession session;
        QProcessEnvironment environment;
        QStringList unset = {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                             QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("QT_QPA_PLATFORM")};
        for (const auto& [name, value] : {std::pair{"QT_QPA_PLATFORM", c.platform}, std::pair{"DISPLAY", c.display},
                                          std::pair{"WAYLAND_DISPLAY", c.wayland}}) {
            if (value) {
                environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
                unset.removeAll(QString::fromLatin1(name));
            }
        }
        QProcess& app = session.start({}, environment, unset);
        ASSERT_TRUE(AppSession::waitForExit(app));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 1);
        EXPECT_EQ(app.readAllStandardError().toStdString(), c.said);
        EXPECT_EQ(leftInRuntime(session).join(u' ').toStdString(), "");
    }
}

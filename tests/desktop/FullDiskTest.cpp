// SPDX-License-Identifier: MIT
// The real application while the disk under its data folder fills up, on
// an X server of its own with keys through XTest. The data folder and the
// first place for recovery files lie on small file systems of their own,
// mounted where only this test and the processes it starts see them.
#include "AppSession.h"

#include "support/FullDisk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

namespace {

const QByteArray stored = "rent := 2400";
const QByteArray typed = "rent / 3";

QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The visible windows of a process, the sheet window first.
QStringList windowsOf(const QProcess& process)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"),
                                           QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                           QString::number(process.processId()), QStringLiteral("--name"),
                                           QStringLiteral(".*")})
        .split(u'\n', Qt::SkipEmptyParts);
}

QString activeWindow()
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
}

void keys(const QStringList& names)
{
    run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + names);
}

} // namespace

// The sheet was saved, then the disk filled, then the user typed a line and
// quit: the question comes, since the line cannot be saved. Quitting anyway
// and a signal alike leave the sheet's file as it was and keep the whole
// text in a recovery file, in the next place when the first one is full.
TEST(FullDisk, TheTypedTextOutlivesAFullDisk)
{
    struct Case {
        const char* name;
        QStringList answer;   // keys for the question
        bool signal;          // then SIGTERM
        int status;
    };
    const Case cases[] = {
        {"Quit Anyway", {QStringLiteral("Tab"), QStringLiteral("space")}, false, 0},
        {"Cancel, then a signal", {QStringLiteral("Escape")}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSession session;
        QString why;
        const auto data = FullDisk::SmallDisk::mount(session.dataFolder(), 1024 * 1024, &why);
        const auto state = data ? FullDisk::SmallDisk::mount(session.stateFolder(), 64 * 1024, &why) : nullptr;
        if (!data || !state)
            GTEST_SKIP() << "no file system of its own: " << why.toStdString();
        const QDir sheets(QDir(session.dataFolder()).filePath(QStringLiteral("sheets")));
        ASSERT_TRUE(QDir().mkpath(sheets.path()));
        QFile file(sheets.filePath(QStringLiteral("A.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(stored), stored.size());
        file.close();

        QProcess& app = session.start();
        ASSERT_TRUE(AppSession::waitForWindow(app));
        QString sheet;
        ASSERT_TRUE(waitUntil([&] {
            const QStringList windows = windowsOf(app);
            sheet = windows.value(0);
            return windows.size() == 1 && activeWindow() == sheet;
        }));
        ASSERT_TRUE(data->fill());
        ASSERT_TRUE(state->fill());

        keys({QStringLiteral("ctrl+End"), QStringLiteral("Return")});
        run(QStringLiteral("xdotool"), {QStringLiteral("type"), QString::fromUtf8(typed)});
        keys({QStringLiteral("ctrl+q")});
        // The question has the keyboard once it shows. A quit that took the
        // failed save for a good one ends instead.
        bool asked = false;
        ASSERT_TRUE(waitUntil([&] {
            const QString active = activeWindow();
            asked = windowsOf(app).size() == 2 && active != sheet && windowsOf(app).contains(active);
            return asked || app.waitForFinished(10);
        }));
        ASSERT_TRUE(asked) << "ended without asking; the sheet's file holds \""
                           << bytes(sheets.filePath(QStringLiteral("A.txt"))).toStdString() << '"';
        keys(c.answer);
        if (c.signal) {
            ASSERT_TRUE(waitUntil([&] { return windowsOf(app) == QStringList{sheet}; }));
            EXPECT_EQ(app.state(), QProcess::Running);
            AppSession::terminate(app);
        }
        ASSERT_TRUE(AppSession::waitForExit(app));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), c.status);

        // The file as it was saved, and nothing of a write beside it.
        EXPECT_EQ(bytes(sheets.filePath(QStringLiteral("A.txt"))), stored);
        EXPECT_EQ(sheets.entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"A.txt"});
        // No file in the full place; the whole text in the next one.
        const QDir full(QDir(session.stateFolder()).filePath(QStringLiteral("reckonette")));
        EXPECT_EQ(full.entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
        const QDir next(QDir(session.dataFolder() + QStringLiteral("/../cache/reckonette")).absolutePath());
        const QStringList kept = next.entryList(QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(bytes(next.filePath(kept.first())), stored + '\n' + typed);
        const QString said = QString::fromUtf8(app.property("written").toByteArray() + app.readAllStandardError());
        EXPECT_TRUE(said.contains(QStringLiteral("couldn't be saved; its text is in ") + next.filePath(kept.first())))
            << said.toStdString();
    }
}

// SPDX-License-Identifier: MIT
// The sheet finder in the real application on a private X server with a
// window manager, typed into through the X server (xdotool).
#include "AppSession.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>

namespace {

void store(const QString& folder, const char* id, const QByteArray& text, qint64 hoursOld)
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QString::fromLatin1(id) + QStringLiteral(".txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.flush();
    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursOld), QFileDevice::FileModificationTime);
}

QString read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The process's window is mapped and has the keyboard.
bool activeWindowOf(const QProcess& process)
{
    const QString active = run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")});
    return active == QString::number(process.processId());
}

void xdotool(const QStringList& arguments)
{
    run(QStringLiteral("xdotool"), arguments);
}

} // namespace

TEST(FinderWindow, FindOpenArchiveAndBringBackByKeys)
{
    AppSession session;
    const QString data = session.dataFolder();
    const QString sheets = QDir(data).filePath(QStringLiteral("sheets"));
    store(sheets, "alpha", "# Groceries\nmilk 2\neggs 12", 1);
    store(sheets, "bravo", "Trip to Rome\nflights 420", 2);
    store(sheets, "charlie", "rent := 2,400\nrent / 3", 3);
    QFile pointer(QDir(data).filePath(QStringLiteral("current-sheet")));
    ASSERT_TRUE(pointer.open(QIODevice::WriteOnly));
    pointer.write("bravo");
    pointer.close();
    const auto current = [&] { return read(QDir(data).filePath(QStringLiteral("current-sheet"))); };
    const auto exists = [&](const QString& path) { return QFile::exists(QDir(sheets).filePath(path)); };

    QProcess& app = session.start();
    ASSERT_TRUE(AppSession::waitForWindow(app));
    ASSERT_TRUE(waitUntil([&] { return activeWindowOf(app); }));

    // Ctrl+F, a query, Return: the sheet opens and takes the keys again.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("rent 3")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([&] { return current() == QStringLiteral("charlie"); }));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End"), QStringLiteral("Return")});
    xdotool({QStringLiteral("type"), QStringLiteral("12")});
    EXPECT_TRUE(waitUntil([&] { return read(QDir(sheets).filePath(QStringLiteral("charlie.txt"))).endsWith(u"\n12"); }));

    // Ctrl+E reaches the menu from the finder's field and archives the
    // highlighted sheet; Tab shows the archive, where Return brings it back.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("trip")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+e")});
    ASSERT_TRUE(waitUntil([&] { return exists(QStringLiteral("archive/bravo.txt")); }));
    EXPECT_FALSE(exists(QStringLiteral("bravo.txt")));
    xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Return")});
    EXPECT_TRUE(waitUntil([&] { return current() == QStringLiteral("bravo") && exists(QStringLiteral("bravo.txt")); }));
    EXPECT_FALSE(exists(QStringLiteral("archive/bravo.txt")));
}

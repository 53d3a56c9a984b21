// SPDX-License-Identifier: MIT
#include "engine/AtomicFile.h"

#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(AtomicFile, ReplacesTheFileThroughALinkKeepingItsPermissions)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("settings.json"));
    const QString link = dir.filePath(QStringLiteral("linked.json"));
    ASSERT_TRUE(TestSupport::writeFile(target, "old and longer"));
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(target, link));

    ASSERT_TRUE(AtomicFile::write(link, "new"));
    EXPECT_EQ(readAll(target), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    const QFileDevice::Permissions mode =
        QFile::permissions(target) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    EXPECT_EQ(mode, QFile::ReadOwner | QFile::WriteOwner);
    // Nothing but the two names is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"linked.json", "settings.json"}));
}

TEST(AtomicFile, AFailedWriteLeavesWhatWasThere)
{
    QTemporaryDir dir;
    // A folder in the file's place, and a file in a folder that is not there.
    const QString blocked = dir.filePath(QStringLiteral("blocked.txt"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_FALSE(AtomicFile::write(blocked, "x"));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    EXPECT_FALSE(AtomicFile::write(dir.filePath(QStringLiteral("missing/s.txt")), "x"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

TEST(AtomicFile, NeverReplacesAPipeOrADevice)
{
    // A pipe stands for a device too: a test that got this wrong would take
    // /dev/zero away from the machine that runs it.
    for (const auto kind : {TestSupport::OddFile::Pipe, TestSupport::OddFile::LinkToPipe}) {
        SCOPED_TRACE(TestSupport::nameOf(kind));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        ASSERT_TRUE(TestSupport::plantOddFile(path, kind, 0));
        const QFileInfo before(path);
        EXPECT_FALSE(AtomicFile::write(path, "{}"));
        EXPECT_FALSE(QFileInfo(path).isFile());
        EXPECT_EQ(QFileInfo(path).isSymLink(), before.isSymLink());
    }
}

TEST(AtomicFile, KnowsTheNamesItsWritesLeaveBehind)
{
    const struct {
        const char* name;
        const char* target;
        bool leftover;
    } cases[] = {
        {"settings.json.AbCdEf", "settings.json", true},
        {"A1B2.txt.qWeRtY", "A1B2.txt", true},
        {"settings.json.backup", "settings.json", false},   // one case: named by hand
        {"settings.json.BACKUP", "settings.json", false},
        {"settings.json.AbCdE1", "settings.json", false},
        {"settings.json.AbCdEfG", "settings.json", false},
        {"settings.jsonxAbCdEf", "settings.json", false},
        {"rates.json.AbCdEf", "settings.json", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AtomicFile::isLeftover(QString::fromUtf8(c.name), QString::fromUtf8(c.target)), c.leftover);
    }
}

TEST(AtomicFile, RemovesOnlyOldLeftoversOfOurOwnFiles)
{
    QTemporaryDir dir;
    const auto at = [&](const QString& name) { return dir.filePath(name); };
    const auto age = [&](const QString& name, int seconds) {
        QFile file(at(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds),
                                     QFileDevice::FileModificationTime));
    };
    for (const char* name : {"ours.txt.AbCdEf", "ours.txt.GhIjKl", "theirs.md.AbCdEf", "ours.txt.backup",
                             "ours.txt"}) {
        ASSERT_TRUE(TestSupport::writeFile(at(QString::fromUtf8(name)), "x"));
        age(QString::fromUtf8(name), 120);
    }
    age(QStringLiteral("ours.txt.GhIjKl"), 10);   // a write that may still be going on
    ASSERT_TRUE(QFile::link(at(QStringLiteral("ours.txt")), at(QStringLiteral("ours.txt.MnOpQr"))));
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("ours.txt.StUvWx"))));

    AtomicFile::removeLeftovers(dir.path(), [](const QString& target) { return target.endsWith(u".txt"); });
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name),
              QStringList({"ours.txt", "ours.txt.GhIjKl", "ours.txt.MnOpQr", "ours.txt.StUvWx",
                           "ours.txt.backup", "theirs.md.AbCdEf"}));
}

// SPDX-License-Identifier: MIT
#include "engine/AtomicFile.h"

#include "support/TestSupport.h"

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

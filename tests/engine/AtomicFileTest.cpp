// SPDX-License-Identifier: MIT
#include "engine/AtomicFile.h"

#include "support/FullDisk.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

unsigned modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

TEST(AtomicFile, ReplacesTheFileKeepingItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(TestSupport::writeFile(path, "old and longer"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));

    ASSERT_TRUE(AtomicFile::write(path, "new"));
    EXPECT_EQ(readAll(path), QByteArray("new"));
    EXPECT_EQ(modeOf(path), 0604u);
    // A new file takes the umask; a recovery file is the user's alone.
    const mode_t umask = ::umask(022);
    ASSERT_TRUE(AtomicFile::write(dir.filePath(QStringLiteral("new.txt")), "x"));
    ASSERT_TRUE(AtomicFile::write(dir.filePath(QStringLiteral("own.txt")), "x", {.onlyNew = true, .mode = 0600}));
    ::umask(umask);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("new.txt"))), 0644u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("own.txt"))), 0600u);
    // Nothing but the files themselves is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              QStringList({"new.txt", "own.txt", "settings.json"}));
}

// A name as long as the file system allows is written too: the temporary
// file's name is cut to fit.
TEST(AtomicFile, WritesAFileOfTheLongestName)
{
    QTemporaryDir dir;
    for (const QString& name : {QString(255, u'a'), QString(125, QChar(0xE9)) + QStringLiteral(".txt")}) {
        SCOPED_TRACE(name.size());
        const QString path = dir.filePath(name);
        ASSERT_TRUE(AtomicFile::write(path, "first"));
        ASSERT_TRUE(AtomicFile::write(path, "second"));
        EXPECT_EQ(readAll(path), QByteArray("second"));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

// A link in the file's place stays a link, and what it leads to is never
// written: neither a file outside our folders nor one that is not there.
TEST(AtomicFile, NeverWritesThroughALink)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(TestSupport::writeFile(target, "someone else's"));
    const struct {
        const char* name;
        QString leadsTo;
    } cases[] = {
        {"to a file", target},
        {"to nothing yet", outside.filePath(QStringLiteral("missing.txt"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(QFile::link(c.leadsTo, link));
        for (const bool onlyNew : {false, true}) {
            const AtomicFile::Outcome written = AtomicFile::write(link, "ours", {.onlyNew = onlyNew});
            EXPECT_FALSE(written);
            EXPECT_EQ(written.error, ELOOP);
            EXPECT_EQ(written.reason, QStringLiteral("it is a symbolic link"));
        }
        EXPECT_EQ(QFile::symLinkTarget(link), c.leadsTo);
    }
    EXPECT_EQ(readAll(target), QByteArray("someone else's"));
    EXPECT_FALSE(QFileInfo::exists(outside.filePath(QStringLiteral("missing.txt"))));
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"notes.txt"});
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_EQ(QDir(dir.path()).entryList(everything).size(), 2);
}

TEST(AtomicFile, AFailedWriteLeavesWhatWasThere)
{
    QTemporaryDir dir;
    // A folder in the file's place, a file in a folder that is not there,
    // and a file that must be new.
    const QString blocked = dir.filePath(QStringLiteral("blocked.txt"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    const AtomicFile::Outcome folder = AtomicFile::write(blocked, "x");
    EXPECT_FALSE(folder);
    EXPECT_EQ(folder.reason, QStringLiteral("it is not a regular file"));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    const AtomicFile::Outcome missing = AtomicFile::write(dir.filePath(QStringLiteral("missing/s.txt")), "x");
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_EQ(missing.reason, QStringLiteral("No such file or directory"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    const QString taken = dir.filePath(QStringLiteral("taken.txt"));
    ASSERT_TRUE(TestSupport::writeFile(taken, "first"));
    EXPECT_EQ(AtomicFile::write(taken, "second", {.onlyNew = true}).error, EEXIST);
    EXPECT_EQ(readAll(taken), QByteArray("first"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"taken.txt"});
    // A failure whose errno was lost never reads as success.
    EXPECT_FALSE(AtomicFile::Outcome::failed(0));
}

// A disk that fills up, two ways: a small file system filled to the last
// byte (where the test may mount one), and a limit on the size of files
// (anywhere). The write fails with the system's reason, the old file stays
// byte for byte, and nothing of the new one is left beside it.
TEST(AtomicFile, AFullDiskLeavesTheOldFileWhole)
{
    const QByteArray old = "rent := 2400\nrent / 3";
    const QByteArray fresh = QByteArray("rent := 2500\n") + QByteArray(8192, '#');
    const auto check = [&](const QString& path, const AtomicFile::Outcome& written, int error) {
        EXPECT_FALSE(written);
        EXPECT_EQ(written.error, error);
        EXPECT_EQ(written.reason, qt_error_string(error));
        EXPECT_EQ(readAll(path), old);
        const QStringList left = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_EQ(left.filter(QStringLiteral("sheet.txt.")), QStringList());
    };

    QTemporaryDir mounted;
    QString why;
    if (const auto disk = FullDisk::SmallDisk::mount(mounted.path(), 64 * 1024, &why)) {
        SCOPED_TRACE("a full file system");
        const QString path = mounted.filePath(QStringLiteral("sheet.txt"));
        ASSERT_TRUE(AtomicFile::write(path, old));
        ASSERT_TRUE(disk->fill());
        check(path, AtomicFile::write(path, fresh), ENOSPC);
        EXPECT_EQ(AtomicFile::write(mounted.filePath(QStringLiteral("new.txt")), fresh).error, ENOSPC);
        EXPECT_FALSE(QFileInfo::exists(mounted.filePath(QStringLiteral("new.txt"))));
        ASSERT_TRUE(disk->makeRoom());
        EXPECT_TRUE(AtomicFile::write(path, fresh));
        EXPECT_EQ(readAll(path), fresh);
    } else {
        std::cout << "[ SKIPPED  ] a full file system: " << why.toStdString() << std::endl;
    }

    SCOPED_TRACE("a file size limit");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.txt"));
    ASSERT_TRUE(AtomicFile::write(path, old));
    AtomicFile::Outcome written;
    {
        const FullDisk::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.holds());
        written = AtomicFile::write(path, fresh);
    }
    check(path, written, EFBIG);
    EXPECT_TRUE(AtomicFile::write(path, fresh));
    EXPECT_EQ(readAll(path), fresh);
}

// A move stays on its file system: a copy to another one could fail
// halfway, after which the original would be gone. Nor does it replace.
TEST(AtomicFile, MovesWithoutCopyingOrReplacing)
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("a.txt"));
    const QString to = dir.filePath(QStringLiteral("b.txt"));
    ASSERT_TRUE(TestSupport::writeFile(from, "alpha"));
    ASSERT_TRUE(TestSupport::writeFile(to, "beta"));
    EXPECT_EQ(AtomicFile::move(from, to).reason, QStringLiteral("File exists"));
    EXPECT_EQ(readAll(from), QByteArray("alpha"));
    EXPECT_EQ(readAll(to), QByteArray("beta"));
    ASSERT_TRUE(QFile::remove(to));
    EXPECT_TRUE(AtomicFile::move(from, to));
    EXPECT_EQ(readAll(to), QByteArray("alpha"));
    EXPECT_FALSE(QFileInfo::exists(from));

    QTemporaryDir mounted;
    QString why;
    const auto disk = FullDisk::SmallDisk::mount(mounted.path(), 64 * 1024, &why);
    if (!disk) {
        std::cout << "[ SKIPPED  ] a move to another file system: " << why.toStdString() << std::endl;
        return;
    }
    ASSERT_TRUE(disk->fill());
    const QString across = mounted.filePath(QStringLiteral("b.txt"));
    EXPECT_EQ(AtomicFile::move(to, across).error, EXDEV);
    EXPECT_EQ(readAll(to), QByteArray("alpha"));
    EXPECT_FALSE(QFileInfo::exists(across));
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

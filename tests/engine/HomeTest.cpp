// SPDX-License-Identifier: MIT
#include "engine/Home.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives Home::resolve a variable value or none, plus a base folder, all under a temporary folder
// made for the case, and compares the returned path with what is on disk afterwards. The
// permission checks go through modeOf, which reads the mode with stat and answers 0 when that
// fails, so a missing folder can't pass for 0700. Folders planted beforehand show what resolve
// moves, leaves alone or creates.
mode_t modeOf(const QString& path)
{
    // The word struct is needed: stat also names the function called below, which hides the type.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // The mask drops the file type bits: a folder's 040700 becomes 0700.
    return info.st_mode & 0777;
}

} // namespace

TEST(Home, VariableNamesANewNestedFolderThatIsCreatedPrivate)
{
    QTemporaryDir root;
    const QString wanted = root.filePath(QStringLiteral("a/b/data"));
    const QString base = root.filePath(QStringLiteral("xdg"));
    QDir().mkpath(base + QStringLiteral("/Reckonette"));

    EXPECT_EQ(Home::resolve(wanted, base), wanted);
    EXPECT_TRUE(QFileInfo(wanted).isDir());
    EXPECT_EQ(modeOf(wanted), 0700u);
    // The parent was missing too, so it has to come out as private as the folder inside it.
    EXPECT_EQ(modeOf(root.filePath(QStringLiteral("a"))), 0700u);
    // With the variable set, nothing happens in the usual place.
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/Reckonette")).isDir());
    EXPECT_FALSE(QFileInfo(base + QStringLiteral("/reckonette")).exists());
}

TEST(Home, RelativeVariableCountsFromTheCurrentFolder)
{
    QTemporaryDir root;
    const QString before = QDir::currentPath();
    QDir::setCurrent(root.path());
    const QString folder = Home::resolve(QStringLiteral("rel/data"), root.filePath(QStringLiteral("xdg")));
    // The current folder belongs to the whole process, so it is put back before root is removed.
    QDir::setCurrent(before);
    EXPECT_EQ(folder, QDir(root.path()).filePath(QStringLiteral("rel/data")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(Home, EmptyVariableIsNoFolder)
{
    QTemporaryDir root;
    const QString before = QDir::currentPath();
    QDir::setCurrent(root.path());
    const QString folder = Home::resolve(QString(), root.filePath(QStringLiteral("xdg")));
    QDir::setCurrent(before);
    EXPECT_EQ(folder, root.filePath(QStringLiteral("xdg/reckonette")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Listing the current folder shows that nothing was created relative to it.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"xdg"});
}

TEST(Home, OldCapitalisedFolderIsMovedOnce)
{
    QTemporaryDir root;
    const QString base = root.path();
    QDir().mkpath(base + QStringLiteral("/Reckonette/sheets"));

    const QString folder = Home::resolve(std::nullopt, base);
    EXPECT_EQ(folder, base + QStringLiteral("/reckonette"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/sheets")).isDir());
    EXPECT_FALSE(QFileInfo(base + QStringLiteral("/Reckonette")).exists());
}

TEST(Home, OnlyTheExactOldNameIsMoved)
{
    for (const char* name : {"RECKONETTE", "reckonette "}) {
        SCOPED_TRACE(name);
        QTemporaryDir root;
        QDir().mkpath(root.filePath(QString::fromUtf8(name)));
        const QString folder = Home::resolve(std::nullopt, root.path());
        EXPECT_TRUE(QFileInfo(root.filePath(QString::fromUtf8(name))).isDir());
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(modeOf(folder), 0700u);
    }
}

TEST(Home, ExistingFolderKeepsItsContentAndPermissions)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("reckonette"));
    // The mode mkpath leaves depends on the umask, so 0755 is set outright; it differs from the
    // 0700 of a new folder.
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(Home::resolve(std::nullopt, root.path()), folder);
    EXPECT_EQ(modeOf(folder), 0755u);
}

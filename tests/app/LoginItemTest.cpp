// SPDX-License-Identifier: MIT
#include "app/LoginItem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Checks the login entry from its text up to the file on disk. A shared table of program paths
// feeds two tests, one comparing the Exec value exactly and one passing the whole entry to an
// external validator. The other tests switch the entry on and off at the path
// LoginItem::filePath() gives, and look at both the reported status and the file itself. Since
// they share that path, each first removes what an earlier one may have left there.
struct QuoteCase {
    const char* program;
    const char* exec;   // as written in the file
};

// The expected values are raw strings, so their backslashes are literal. A special character is
// escaped once for the quoting and that backslash once more for the file's string value: $ becomes
// \\$, and a single backslash becomes four. A percent sign is doubled and puts env in front, while
// the quotes still depend on the space.
const QuoteCase quoteCases[] = {
    {"/usr/bin/reckonette", "/usr/bin/reckonette"},
    {"/opt/my apps/reckonette", R"("/opt/my apps/reckonette")"},
    {"/home/a$b/reckonette", R"("/home/a\\$b/reckonette")"},
    {R"(/home/say "hi"/reckonette)", R"("/home/say \\"hi\\"/reckonette")"},
    {R"(/home/back\slash/reckonette)", R"("/home/back\\\\slash/reckonette")"},
    {"/home/it's/reckonette", R"("/home/it's/reckonette")"},
    {"/home/tick`/reckonette", R"("/home/tick\\`/reckonette")"},
    {"/home/100%/reckonette", "env /home/100%%/reckonette"},
    {"/home/100% sure/reckonette", R"(env "/home/100%% sure/reckonette")"},
};

} // namespace

TEST(LoginItem, QuotesTheProgramByTheDesktopEntryRules)
{
    for (const QuoteCase& c : quoteCases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(LoginItem::execLine(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec));
    }
}

TEST(LoginItem, EntriesAreValidDesktopFiles)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    QTemporaryDir dir;
    for (const QuoteCase& c : quoteCases) {
        SCOPED_TRACE(c.program);
        const QString path = dir.filePath(QStringLiteral("reckonette.desktop"));
        QFile file(path);
        // The path is the same in each round, so truncating keeps the tail of a longer earlier
        // entry out of this one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(LoginItem::entry(QString::fromUtf8(c.program)).toUtf8());
        // Closing flushes the buffer; the validator is another process and reads only what has
        // reached the file.
        file.close();
        QProcess validate;
        validate.start(validator, {path});
        ASSERT_TRUE(validate.waitForFinished(TestSupport::hangMs));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    }
}

TEST(LoginItem, StatusIsTheFileSwitchedOn)
{
    const QString path = LoginItem::filePath();
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/")));
    // The result is ignored because the file need not exist yet.
    QFile::remove(path);
    EXPECT_FALSE(LoginItem::enabled());
    EXPECT_EQ(LoginItem::set(true), std::nullopt);
    EXPECT_TRUE(LoginItem::enabled());
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(LoginItem::set(false), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(LoginItem::set(false), std::nullopt);   // already off

    struct StatusCase {
        const char* text;
        bool disabled;
    };
    // Hidden=true or X-GNOME-Autostart-enabled=false switches an entry off, while the opposite
    // values or no key at all leave it on.
    const StatusCase cases[] = {
        {"[Desktop Entry]\nExec=x\n", false},
        {"[Desktop Entry]\nHidden=true\n", true},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", true},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\nHidden=false\n", false},
        {"[Desktop Entry]\n[Desktop Action x]\nHidden=true\n", false},   // another group
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LoginItem::disabled(QString::fromUtf8(c.text)), c.disabled);
    }
}

TEST(LoginItem, ReportsWhatWentWrong)
{
    // The autostart folder cannot be made where a file stands in its way.
    const QString folder = QFileInfo(LoginItem::filePath()).path();
    // This takes the whole autostart folder, so XDG_CONFIG_HOME must point at a place made for the
    // tests.
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto failure = LoginItem::set(true);
    EXPECT_TRUE(failure.has_value());
    EXPECT_FALSE(LoginItem::enabled());
    // With the blocker gone, later tests can make the folder again.
    QFile::remove(folder);
}

// An entry kept elsewhere and linked in is never written through.
TEST(LoginItem, NeverWritesThroughALink)
{
    const QString path = LoginItem::filePath();
    QDir().mkpath(QFileInfo(path).path());
    // QFile::link fails where the name is already taken.
    QFile::remove(path);
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("reckonette.desktop"));
    QFile entry(target);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // Switching on would have to change Hidden=true, so a write through the link would show in the
    // target.
    entry.write("[Desktop Entry]\nHidden=true\n");
    entry.close();
    ASSERT_TRUE(QFile::link(target, path));

    const auto failure = LoginItem::set(true);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->endsWith(QStringLiteral(": it is a symbolic link."))) << failure->toStdString();
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(entry.readAll(), "[Desktop Entry]\nHidden=true\n");
    // The link must survive too, not be replaced by a plain file.
    EXPECT_EQ(QFile::symLinkTarget(path), target);
    QFile::remove(path);
}

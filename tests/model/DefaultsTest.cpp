// SPDX-License-Identifier: MIT
#include "model/Defaults.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// The file reads as the INI file it always was, and what else it holds
// stays, as QSettings reads it.
TEST(Defaults, KeepsTheFileAnIniFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reckonette/defaults.ini"));
    ASSERT_TRUE(TestSupport::writeFile(path, "[General]\nanswersHidden=true\nnote=\"a, \\\"b\\\" c\"\nwide=1, 2\n"));
    {
        Defaults defaults(path);
        EXPECT_EQ(defaults.flag(QStringLiteral("answersHidden")), true);
        defaults.setNumber(QStringLiteral("answerColumn"), 412.5);
        defaults.setFlag(QStringLiteral("answersHidden"), false);
    }
    const QSettings file(path, QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("answerColumn")).toString(), QStringLiteral("412.5"));
    EXPECT_EQ(file.value(QStringLiteral("answersHidden")).toString(), QStringLiteral("false"));
    EXPECT_EQ(file.value(QStringLiteral("note")).toString(), QStringLiteral("a, \"b\" c"));
    EXPECT_EQ(file.value(QStringLiteral("wide")).toStringList(), (QStringList{"1", "2"}));
    Defaults again(path);
    EXPECT_EQ(again.number(QStringLiteral("answerColumn")), 412.5);
    again.remove(QStringLiteral("answerColumn"));
    again.flush();
    EXPECT_FALSE(Defaults(path).number(QStringLiteral("answerColumn")).has_value());
}

// A link in the file's place is read through but never written through.
TEST(Defaults, NeverWritesThroughALink)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("dotfiles.ini"));
    ASSERT_TRUE(TestSupport::writeFile(target, "[General]\nanswerColumn=180\n"));
    const QString path = dir.filePath(QStringLiteral("defaults.ini"));
    ASSERT_TRUE(QFile::link(target, path));
    LogCapture log;
    Defaults defaults(path);
    EXPECT_EQ(defaults.number(QStringLiteral("answerColumn")), 180);
    defaults.setNumber(QStringLiteral("answerColumn"), 300);
    defaults.flush();
    defaults.setNumber(QStringLiteral("answerColumn"), 320);
    defaults.flush();
    EXPECT_EQ(defaults.number(QStringLiteral("answerColumn")), 320);   // for this run
    EXPECT_EQ(readAll(target), "[General]\nanswerColumn=180\n");
    EXPECT_EQ(QFile::symLinkTarget(path), target);
    EXPECT_EQ(LogCapture::texts("reckonette.model"),
              QStringList{QStringLiteral("reckonette: could not write ") + path
                          + QStringLiteral(": it is a symbolic link")});
}

// A drag of the column edge changes the width at every move: the file is
// written once the changes pause, with the last of them, and an end with a
// change still waiting writes it at once.
TEST(Defaults, WritesOnceTheChangesPause)
{
    using namespace std::chrono_literals;
    int argc = 1;
    char name[] = "defaults";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.ini"));
    ASSERT_TRUE(TestSupport::writeFile(path, "[General]\nanswerColumn=180\n"));
    {
        Defaults defaults(path, std::chrono::milliseconds(TestSupport::hangLimit) * 2);
        for (int width = 181; width <= 300; ++width)
            defaults.setNumber(QStringLiteral("answerColumn"), width);
        QCoreApplication::processEvents();
        EXPECT_EQ(readAll(path), "[General]\nanswerColumn=180\n");
        EXPECT_EQ(defaults.number(QStringLiteral("answerColumn")), 300);
        // A value stored at the end of the application's life is written
        // then.
        ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        EXPECT_EQ(readAll(path), "[General]\nanswerColumn=300\n");
        defaults.setFlag(QStringLiteral("answersHidden"), true);
    }
    EXPECT_EQ(readAll(path), "[General]\nanswerColumn=300\nanswersHidden=true\n");

    Defaults paused(path, 0ms);
    paused.setNumber(QStringLiteral("answerColumn"), 412);
    for (QDeadlineTimer deadline(TestSupport::hangLimit); !readAll(path).contains("answerColumn=412") && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(readAll(path), "[General]\nanswerColumn=412\nanswersHidden=true\n");
}

// SPDX-License-Identifier: MIT
#include "engine/DataFile.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using DataFile::Status;
using TestSupport::OddFile;

// Checks how DataFile reads bytes under a size limit, from a path and from an open descriptor.
// Each test sets up a source, reads it once and compares the status and the bytes together. A
// limit is inclusive, and any status other than Read must come with no bytes, so a partial read
// never passes for a whole one.
TEST(DataFile, ReadsOnlyRegularFilesWithinTheLimit)
{
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    ASSERT_TRUE(TestSupport::writeFile(at("plain"), "12345678"));
    ASSERT_TRUE(QFile::link(at("plain"), at("link")));
    ASSERT_TRUE(QDir().mkpath(at("folder")));
    ASSERT_TRUE(QFile::link(at("nowhere"), at("dangling")));

    // The file holds 8 bytes, so a limit of 8 reads it and 7 is too large. Links are judged by
    // their target: "dangling" counts as missing because "nowhere" is never created.
    const struct {
        const char* name;
        qint64 limit;
        Status status;
    } cases[] = {
        {"plain", 8, Status::Read},
        {"plain", 7, Status::TooLarge},
        {"link", 8, Status::Read},
        {"missing", 8, Status::Missing},
        {"dangling", 8, Status::Missing},
        {"folder", 8, Status::NotAFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.limit));
        const DataFile::Contents contents = DataFile::read(at(c.name), c.limit);
        EXPECT_EQ(contents.status, c.status);
        EXPECT_EQ(contents.bytes, c.status == Status::Read ? QByteArray("12345678") : QByteArray());
    }
}

TEST(DataFile, TurnsAwayWhatTakesAFilesPlaceAtOnce)
{
    for (const OddFile kind : TestSupport::oddFiles) {
        SCOPED_TRACE(TestSupport::nameOf(kind));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        ASSERT_TRUE(TestSupport::plantOddFile(path, kind, 1024));
        const DataFile::Contents contents = DataFile::read(path, 1024);
        // Only the oversized kind is refused for its length; the others are refused for what they
        // are.
        EXPECT_EQ(contents.status, kind == OddFile::Oversized ? Status::TooLarge : Status::NotAFile);
        EXPECT_TRUE(contents.bytes.isEmpty());
    }
}

TEST(DataFile, StreamsStopAtTheLimit)
{
    const struct {
        qsizetype written;
        Status status;
    } cases[] = {{0, Status::Read}, {100'000, Status::Read}, {100'001, Status::TooLarge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        // A pipe holds a limited amount, so writing 100,000 bytes before reading could block
        // forever. Closing the write end gives the reader its end of stream, even when nothing was
        // written.
        std::thread writer([&] {
            const QByteArray bytes(c.written, 'x');
            qsizetype done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::write(ends[1], bytes.constData() + done, size_t(bytes.size() - done));
                if (n <= 0)
                    break;
                done += n;
            }
            ::close(ends[1]);
        });
        const DataFile::Contents contents = DataFile::readStream(ends[0], 100'000);
        ::close(ends[0]);
        // Joined only after the read end is closed, since a reader that stops at the limit could
        // leave the writer blocked on a full pipe.
        writer.join();
        EXPECT_EQ(contents.status, c.status);
        EXPECT_EQ(contents.bytes.size(), c.status == Status::Read ? c.written : 0);
    }
}

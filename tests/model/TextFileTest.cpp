// SPDX-License-Identifier: MIT
#include "model/TextFile.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// No text means the bytes have to be refused. That differs from an empty string, the right result
// for an empty file.
struct DecodeCase {
    const char* name;
    QByteArray bytes;
    std::optional<QString> text;
};

} // namespace

TEST(TextFile, DecodesOnlyValidUtf8)
{
    // Refusal covers the whole input: one bad byte at the end is enough, and nothing is replaced
    // or skipped. The row with a NUL passes its length, as a plain literal would end at the NUL.
    const DecodeCase cases[] = {
        {"plain", "rent / 3", QStringLiteral("rent / 3")},
        {"accents", "caf\xC3\xA9", QString::fromUtf8("caf\xC3\xA9")},
        {"byte-order mark dropped", "\xEF\xBB\xBFhi", QStringLiteral("hi")},
        {"NUL is text", QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3)},
        {"empty", "", QString()},
        {"Latin-1", "caf\xE9", std::nullopt},
        {"UTF-16 mark", "\xFF\xFE\x41", std::nullopt},
        {"cut short at the end", "abc\xC3", std::nullopt},
        {"overlong slash", "\xC0\xAF", std::nullopt},
        {"encoded surrogate", "\xED\xA0\x80", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = TextFile::decodeUtf8(c.bytes);
        // Stops the test on a mismatch, so both optionals hold a text when they are compared
        // below.
        ASSERT_EQ(text.has_value(), c.text.has_value());
        if (text) {
            EXPECT_EQ(*text, *c.text);
        }
    }
}

TEST(TextFile, WritesWholeFilesAndReportsFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.txt"));
    ASSERT_TRUE(TextFile::write(path, QString::fromUtf8("12 \xC3\x97 3")));
    EXPECT_EQ(TextFile::read(path), QString::fromUtf8("12 \xC3\x97 3"));
    // Writing an empty text must replace the longer content, and reading it back gives an empty
    // string, not a failure.
    ASSERT_TRUE(TextFile::write(path, QString()));
    EXPECT_EQ(TextFile::read(path), QString());

    // A folder in the file's place: the write fails and the folder stays.
    const QString blocked = dir.filePath(QStringLiteral("blocked.txt"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_FALSE(TextFile::write(blocked, QStringLiteral("x")));
    EXPECT_TRUE(QFileInfo(blocked).isDir());

    // A missing parent folder is not created.
    EXPECT_FALSE(TextFile::write(dir.filePath(QStringLiteral("missing/s.txt")), QStringLiteral("x")));
    EXPECT_FALSE(TextFile::read(dir.filePath(QStringLiteral("missing.txt"))));
    // A folder cannot be read as a file and gives no value, just like a missing file.
    EXPECT_FALSE(TextFile::read(dir.path()));
}

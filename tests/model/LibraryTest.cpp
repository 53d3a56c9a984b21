// SPDX-License-Identifier: MIT
#include "model/Library.h"

#include "engine/DataFile.h"

#include "support/FullDisk.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// Drives a Library against real files in a temporary data folder and checks that its lists, its
// current sheet and the disk agree. A typical test plants files with chosen modification times,
// loads a library, acts on it with calls such as save, open or archive, and reads the folder back,
// sometimes through a second load that plays the next start. The times matter because live sheets
// load newest first and the first one is the fallback for the current sheet. Failures come from
// odd files, folders in the way, links and full disks. Titles, blankness, line ends and sheet
// paths are checked on plain values.
QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The escape is the multiplication sign in UTF-8, so a first sheet stored in another encoding
// would not match welcome.toUtf8(). The space after \x97 ends the escape; a digit put straight
// after it would be read as part of it.
const QString welcome = q("# One question a line\n\nLunch: $12 \xC3\x97 3");

// Gives a sheet that belongs to no library, for tests of what is worked out from the text alone.
// The id is a dummy and the time is null.
Library::Doc docWith(const QString& text)
{
    return Library::Doc{QStringLiteral("x"), text, QDateTime()};
}

// Tells a sheet the library made from one a test planted: upper-case hex in groups of 8, 4, 4, 4
// and 12, without braces. Planted names such as A or x.y cannot match.
bool isNewID(const QString& id)
{
    static const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return uuid.match(id).hasMatch();
}

// Keeps the order of the list, so comparing the result checks the sorting of the sheets as well as
// which ones are there.
QStringList idsOf(const QList<Library::Doc>& docs)
{
    QStringList ids;
    for (const auto& doc : docs)
        ids.append(doc.id);
    return ids;
}

// Every test gets a data folder of its own.
class LibraryTest : public ::testing::Test {
protected:
    // Looks at `data` anew on each call, so after a test swaps in another folder the same relative
    // name leads into that one.
    QString path(const QString& relative) const { return QDir(data.path()).filePath(relative); }

    // Writes a file whose modification time is `second` seconds into 2024,
    // so that the order of sheets does not depend on how fast the test runs.
    void put(const QString& relative, const QByteArray& bytes, int second = 0)
    {
        // Tests put sheets/a.txt into an empty folder, so writeFile has to make the parent folders
        // too. A failed ASSERT leaves only this helper, not the test that called it, though the
        // test still counts as failed.
        ASSERT_TRUE(TestSupport::writeFile(path(relative), bytes));
        setTime(relative, second);
    }

    // Sets access and modification time to the same whole second, so two files given the same
    // number tie exactly. With UTC as the base the time zone of the machine plays no part: second
    // 900 is 00:15 on 1 January 2024. The last argument of 0 makes the call follow links, so a
    // link's target would get the time.
    void setTime(const QString& relative, int second)
    {
        const qint64 base = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        struct timespec times[2] = {{base + second, 0}, {base + second, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(relative)).constData(), times, 0), 0);
    }

    // Answers with a marker when the file cannot be opened, so that a missing file and an empty
    // one never compare equal.
    QByteArray bytes(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Follows links: a link whose target is gone counts as missing. Tests about the link itself
    // therefore ask isSymLink().
    bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }

    // The file names in a folder, sorted.
    QStringList filesIn(const QString& relative) const
    {
        // QDir passes over names that begin with a dot unless Hidden is given, and such a name can
        // be a sheet here. Subfolders such as the archive are not listed.
        return QDir(path(relative)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Reads the folder as it stands at the call. Calling it again while the first library is still
    // alive plays the next start, and shows what really reached the disk rather than what is held
    // in memory.
    std::unique_ptr<Library> load() const { return std::make_unique<Library>(data.path(), welcome); }

    // Removed with its content when the fixture ends. Tests that loop over cases swap a fresh
    // folder in here for each case.
    QTemporaryDir data;
};

} // namespace

// An empty data folder must lead to one sheet that is already current and already on disk, since
// the user may close the program without typing anything.
TEST_F(LibraryTest, FirstStartMakesTheWelcomeSheet)
{
    const auto library = load();
    ASSERT_EQ(library->docs().size(), 1);
    const Library::Doc first = library->docs().first();
    EXPECT_TRUE(isNewID(first.id)) << first.id.toStdString();
    EXPECT_EQ(first.text, welcome);
    EXPECT_EQ(library->currentID(), first.id);
    EXPECT_TRUE(library->archived().isEmpty());
    EXPECT_EQ(bytes(QStringLiteral("sheets/") + first.id + QStringLiteral(".txt")), welcome.toUtf8());
    // Written only when the current sheet first changes; "archive" only when needed.
    EXPECT_FALSE(exists(QStringLiteral("current-sheet")));
    EXPECT_FALSE(exists(QStringLiteral("sheets/archive")));
    EXPECT_FALSE(library->isUnsaved(first.id));
}

TEST_F(LibraryTest, OldSingleSheetFileGivesTheFirstSheetOnce)
{
    struct Case {
        const char* name;
        QByteArray legacy;
        QString firstText;
    };
    // The second text has a CRLF and a lone carriage return, and both must end up as one line
    // feed, giving three lines. In the third, \xE9 opens a longer UTF-8 sequence that never comes,
    // so the bytes cannot be decoded and the welcome text takes their place.
    const Case cases[] = {
        {"read as it is", "rent := 2,400\nrent / 3", QStringLiteral("rent := 2,400\nrent / 3")},
        {"CRLF line ends become line feeds", "a\r\nb\rc", QStringLiteral("a\nb\nc")},
        {"not UTF-8: the welcome text", "caf\xE9", welcome},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(TestSupport::writeFile(QDir(folder.path()).filePath(QStringLiteral("sheet.txt")), c.legacy));
        {
            // The inner scope ends this library before the files are looked at and the next start
            // is played.
            Library library(folder.path(), welcome);
            ASSERT_EQ(library.docs().size(), 1);
            EXPECT_EQ(library.docs().first().text, c.firstText);
        }
        // Kept as it was, and no longer read once a sheet exists.
        QFile legacy(QDir(folder.path()).filePath(QStringLiteral("sheet.txt")));
        ASSERT_TRUE(legacy.open(QIODevice::ReadOnly));
        EXPECT_EQ(legacy.readAll(), c.legacy);
        legacy.close();
        // Changing the old file between the two starts tells the sources apart: if it were read
        // again, the new text would show up in the first sheet or as a second one.
        ASSERT_TRUE(TestSupport::writeFile(legacy.fileName(), "changed"));
        Library again(folder.path(), welcome);
        ASSERT_EQ(again.docs().size(), 1);
        EXPECT_EQ(again.docs().first().text, c.firstText);
    }
}

// Files that are not sheets, or not UTF-8, are never read as sheets and
// never touched, through a whole round of changes.
TEST_F(LibraryTest, MixedFolderKeepsForeignFilesByteForByte)
{
    // The falling times fix the order of the list: a, x.y, .hidden, crlf. The id is the file name
    // without its last .txt, so x.y.txt gives x.y and a leading dot stays part of the id.
    put(QStringLiteral("sheets/a.txt"), "Alpha\n1 + 1", 400);
    put(QStringLiteral("sheets/x.y.txt"), "dotted", 300);
    put(QStringLiteral("sheets/.hidden.txt"), "hidden", 200);
    put(QStringLiteral("sheets/crlf.txt"), "Rent\r\n5\r\n", 100);
    put(QStringLiteral("sheets/archive/old.txt"), "old", 50);
    // Each entry fails in its own way: the ending is matched by case, .txt alone leaves no id, and
    // \xFF never occurs in UTF-8. They get second 500, later than the real sheets, so one taken
    // for a sheet by mistake would stand first in the list and become current.
    const QMap<QString, QByteArray> foreign = {
        {QStringLiteral("sheets/b.TXT"), "upper-case extension"},
        {QStringLiteral("sheets/c.md"), "# markdown"},
        {QStringLiteral("sheets/d.txt"), "\xFF\xFE\x41"},
        {QStringLiteral("sheets/.txt"), "no name"},
        {QStringLiteral("sheets/archive/e.txt"), "caf\xE9"},
    };
    for (auto it = foreign.cbegin(); it != foreign.cend(); ++it)
        put(it.key(), it.value(), 500);
    // The right id followed by a line feed names no sheet.
    put(QStringLiteral("current-sheet"), "x.y\n");
    // A folder can bear a sheet's name as well. It must be neither listed nor removed.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sheets/folder.txt"))));
    // A pipe would block a read that waits for its writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("sheets/pipe.txt"))).constData(), 0600), 0);

    // Taken before the load, so the later comparison would also notice a rewrite done by loading
    // alone.
    const QByteArray crlfBytes = bytes(QStringLiteral("sheets/crlf.txt"));
    const auto library = load();
    EXPECT_EQ(idsOf(library->docs()),
              (QStringList{QStringLiteral("a"), QStringLiteral("x.y"), QStringLiteral(".hidden"), QStringLiteral("crlf")}));
    EXPECT_EQ(idsOf(library->archived()), QStringList{QStringLiteral("old")});
    // The stored "x.y" with its line feed matches no id, so the first live sheet is current
    // instead, although x.y itself is there.
    EXPECT_EQ(library->currentID(), QStringLiteral("a"));
    EXPECT_EQ(library->doc(QStringLiteral("crlf"))->text, QStringLiteral("Rent\n5\n"));

    // The steps pass through both folders. Sheet a is changed, archived once x.y is current, and
    // brought back with its new text; old is deleted from the archive and .hidden from the live
    // sheets. What remains live is a, x.y, crlf and the blank sheet from create().
    EXPECT_TRUE(library->save(QStringLiteral("Alpha\n2 + 2")));
    library->open(QStringLiteral("x.y"));
    library->archive(QStringLiteral("a"));
    library->deleteSheet(QStringLiteral("old"));
    library->deleteSheet(QStringLiteral(".hidden"));
    library->create();
    library->unarchive(QStringLiteral("a"));
    // Ids of files that are not sheets do nothing.
    library->deleteSheet(QStringLiteral("d"));
    library->archive(QStringLiteral("d"));
    // An empty id with the ending added would be ".txt", which is one of the foreign files planted
    // above and has to survive this call.
    library->deleteSheet(QString());

    for (auto it = foreign.cbegin(); it != foreign.cend(); ++it)
        EXPECT_EQ(bytes(it.key()), it.value()) << it.key().toStdString();
    // Read with line feeds, but rewritten only when the sheet changes.
    EXPECT_EQ(bytes(QStringLiteral("sheets/crlf.txt")), crlfBytes);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("sheets/folder.txt"))).isDir());
    EXPECT_EQ(bytes(QStringLiteral("sheets/a.txt")), "Alpha\n2 + 2");
    EXPECT_FALSE(exists(QStringLiteral("sheets/.hidden.txt")));
    EXPECT_FALSE(exists(QStringLiteral("sheets/archive/old.txt")));

    // The next start sees what this one left.
    const auto again = load();
    // Only the set of ids is compared. Unarchiving puts a sheet first in memory whatever its time,
    // while a load sorts by time, so the two orders may differ.
    QStringList before = idsOf(library->docs());
    QStringList after = idsOf(again->docs());
    before.sort();
    after.sort();
    EXPECT_EQ(after, before);
    EXPECT_TRUE(again->archived().isEmpty());
    EXPECT_EQ(again->currentID(), library->currentID());
}

// Whatever takes the place of a file the library reads is passed over at
// once and left as it is.
TEST(LibraryOddFiles, NeitherStallNorCount)
{
    // The limit belongs to the file in that place and tells plantOddFile how large the oversized
    // kind has to be.
    const struct {
        const char* name;
        qint64 limit;
    } places[] = {
        {"sheets/odd.txt", DataFile::sheetLimit},
        {"sheet.txt", DataFile::sheetLimit},
        {"current-sheet", DataFile::smallLimit},
    };
    for (const auto& place : places) {
        for (const TestSupport::OddFile kind : TestSupport::oddFiles) {
            SCOPED_TRACE(std::string(place.name) + " is " + TestSupport::nameOf(kind));
            QTemporaryDir data;
            const QString path = QDir(data.path()).filePath(QString::fromUtf8(place.name));
            ASSERT_TRUE(TestSupport::plantOddFile(path, kind, place.limit));
            const QFileInfo before(path);
            const bool legacy = place.name == std::string("sheet.txt");
            // The old sheet.txt counts only while there is no sheet, so in that case none is
            // planted and the welcome text must appear. In the other two places A.txt is there,
            // and it must be the one sheet found.
            if (!legacy) {
                ASSERT_TRUE(TestSupport::writeFile(QDir(data.path()).filePath(QStringLiteral("sheets/A.txt")), "a"));
            }
            Library library(data.path(), welcome);
            ASSERT_EQ(library.docs().size(), 1);
            EXPECT_EQ(library.docs().first().text, legacy ? welcome : QStringLiteral("a"));
            EXPECT_EQ(library.currentID(), library.docs().first().id);
            const QFileInfo after(path);
            // The odd file must not be replaced, cut or rewritten. A link has to remain a link,
            // not become a plain file in its place.
            EXPECT_EQ(after.isSymLink(), before.isSymLink());
            EXPECT_EQ(after.size(), before.size());
            EXPECT_EQ(after.lastModified(), before.lastModified());
        }
    }
}

TEST_F(LibraryTest, ASheetTooLargeToReadIsSaidInTheLogOnce)
{
    put(QStringLiteral("sheets/A.txt"), "a");
    ASSERT_TRUE(TestSupport::plantOddFile(path(QStringLiteral("sheets/huge.txt")), TestSupport::OddFile::Oversized,
                                          DataFile::sheetLimit));
    // A Qt message handler is a plain function pointer, so the lambda cannot capture and the list
    // has to be static. It then outlives the test, which is why it is cleared first in case the
    // test runs again in the same process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { logged.append(text); });
    const auto library = load();
    // Put back before the checks, because a failing ASSERT leaves the test at once and would
    // otherwise leave this handler in place for the tests after it.
    qInstallMessageHandler(previous);
    EXPECT_EQ(idsOf(library->docs()), QStringList{QStringLiteral("A")});
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.front().contains(QStringLiteral("huge.txt"))) << logged.front().toStdString();
    // One byte over the limit is already too large, and the file keeps that size: it is passed
    // over, not shortened.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("sheets/huge.txt"))).size(), DataFile::sheetLimit + 1);
}

// What a write cut short by a crash leaves goes once it is a minute old;
// anything else, and anything younger, stays.
TEST_F(LibraryTest, LoadingRemovesOurOwnOldLeftovers)
{
    put(QStringLiteral("sheets/A.txt"), "a");
    // Each name is one of the program's own file names plus a dot and six letters in mixed case.
    // There is no sheet 8F1C-X in the folder, so a leftover goes even when the file it was meant
    // for does not exist.
    const QStringList gone = {
        QStringLiteral("sheets/A.txt.AbCdEf"),       QStringLiteral("sheets/8F1C-X.txt.qWeRtY"),
        QStringLiteral("settings.json.AbCdEf"),      QStringLiteral("rates.json.xYzAbC"),
        QStringLiteral("current-sheet.LmNoPq"),      QStringLiteral("rates-failed.json.AaBbCc"),
        QStringLiteral("settings.json.bad.QqRrSs"),
    };
    // Near misses. The endings backup and BACKUP have six letters too but are in one case;
    // notes.md and other.json are not names of ours; and the last two have the right form but lie
    // in subfolders, which are not cleaned.
    const QStringList kept = {
        QStringLiteral("sheets/A.txt.backup"),       QStringLiteral("sheets/notes.md.AbCdEf"),
        QStringLiteral("settings.json.BACKUP"),      QStringLiteral("other.json.AbCdEf"),
        QStringLiteral("sheets/archive/Z.txt.AbCdEf"), QStringLiteral("alfred/state.AbCdEf"),
    };
    // Without a time given, put() dates these to the start of 2024, far beyond the one minute that
    // protects a write in progress. The names in `kept` are just as old, so their age is not what
    // saves them.
    for (const QString& name : gone + kept)
        put(name, "left over");
    put(QStringLiteral("sheets/B.txt.GhIjKl"), "being written");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QFile fresh(path(QStringLiteral("sheets/B.txt.GhIjKl")));
    ASSERT_TRUE(fresh.open(QIODevice::ReadWrite));
    // Thirty seconds is half the protected minute: this name has the form of a leftover, and its
    // age alone keeps it. The file has to be open for setFileTime, and ReadWrite opens it without
    // emptying it.
    ASSERT_TRUE(fresh.setFileTime(now.addSecs(-30), QFileDevice::FileModificationTime));
    fresh.close();

    const auto library = load();
    for (const QString& name : gone)
        EXPECT_FALSE(exists(name)) << name.toStdString();
    for (const QString& name : kept + QStringList{QStringLiteral("sheets/B.txt.GhIjKl")})
        EXPECT_TRUE(exists(name)) << name.toStdString();
    EXPECT_EQ(idsOf(library->docs()), QStringList{QStringLiteral("A")});
}

TEST_F(LibraryTest, SheetsLoadNewestFirstAndTiesKeepNameOrder)
{
    // b is written before a with the same second, so the expected order a, b can come only from
    // the names and not from the order of writing.
    put(QStringLiteral("sheets/b.txt"), "b", 100);
    put(QStringLiteral("sheets/a.txt"), "a", 100);
    put(QStringLiteral("sheets/old.txt"), "old", 10);
    put(QStringLiteral("sheets/new.txt"), "new", 900);
    const auto library = load();
    EXPECT_EQ(idsOf(library->docs()), (QStringList{QStringLiteral("new"), QStringLiteral("a"),
                                                   QStringLiteral("b"), QStringLiteral("old")}));
    // The sheet's time is the file's own: 900 seconds after midnight is 00:15, compared in UTC.
    EXPECT_EQ(library->docs().first().modified,
              QDateTime(QDate(2024, 1, 1), QTime(0, 15), Qt::UTC));
}

// A sheet given an earlier time moves down the list, in memory and on the
// next load alike; a sheet that is not live is refused.
TEST_F(LibraryTest, BackdatingMovesASheetDownTheList)
{
    put(QStringLiteral("sheets/a.txt"), "a", 300);
    put(QStringLiteral("sheets/b.txt"), "b", 200);
    put(QStringLiteral("sheets/c.txt"), "c", 100);
    put(QStringLiteral("sheets/archive/old.txt"), "old", 50);
    const auto library = load();
    // Half a day before the base that put() counts from, so a falls from second 300 to below c at
    // second 100.
    const QDateTime earlier(QDate(2023, 12, 31), QTime(12, 0), Qt::UTC);
    int changed = 0;
    QObject::connect(library.get(), &Library::docsChanged, [&] { ++changed; });

    EXPECT_TRUE(library->backdate(QStringLiteral("a"), earlier));
    const QStringList order{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")};
    EXPECT_EQ(idsOf(library->docs()), order);
    EXPECT_EQ(library->docs().last().modified, earlier);
    EXPECT_EQ(changed, 1);
    // A fresh load gives the same order, which it can only do if the earlier time was written to
    // the file and not just kept in the list.
    EXPECT_EQ(idsOf(load()->docs()), order);

    // old exists but is archived, missing does not exist. Both are refused, and the count below
    // shows that a refusal announces no change.
    EXPECT_FALSE(library->backdate(QStringLiteral("old"), earlier));
    EXPECT_FALSE(library->backdate(QStringLiteral("missing"), earlier));
    EXPECT_EQ(changed, 1);
}

TEST_F(LibraryTest, CurrentSheetFileMustNameALiveSheetExactly)
{
    // An absent file and an empty one are separate cases, so `stored` is optional: nullopt writes
    // nothing, empty bytes write a file of length zero.
    struct Case {
        const char* name;
        std::optional<QByteArray> stored;
        const char* current;
    };
    // B is never first by time, so an answer of B can only come from the stored file and an answer
    // of A is the fallback. The id must match to the last byte: a line feed or a stray \xFF after
    // the B is not trimmed away. Z is a real sheet, but an archived one cannot be current.
    const Case cases[] = {
        {"exact id", QByteArray("B"), "B"},
        {"missing file", std::nullopt, "A"},
        {"empty file", QByteArray(""), "A"},
        {"id and a line feed", QByteArray("B\n"), "A"},
        {"unknown id", QByteArray("Q"), "A"},
        {"archived id", QByteArray("Z"), "A"},
        {"not UTF-8", QByteArray("B\xFF"), "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QDir dir(folder.path());
        ASSERT_TRUE(TestSupport::writeFile(dir.filePath(QStringLiteral("sheets/A.txt")), "a"));
        ASSERT_TRUE(TestSupport::writeFile(dir.filePath(QStringLiteral("sheets/B.txt")), "b"));
        ASSERT_TRUE(TestSupport::writeFile(dir.filePath(QStringLiteral("sheets/archive/Z.txt")), "z"));
        // A first by time, so "the first sheet" is A.
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(60);
        QFile a(dir.filePath(QStringLiteral("sheets/A.txt")));
        ASSERT_TRUE(a.open(QIODevice::ReadWrite));
        ASSERT_TRUE(a.setFileTime(later, QFileDevice::FileModificationTime));
        a.close();
        if (c.stored) {
            ASSERT_TRUE(TestSupport::writeFile(dir.filePath(QStringLiteral("current-sheet")), *c.stored));
        }
        Library library(folder.path(), welcome);
        EXPECT_EQ(library.currentID(), QString::fromUtf8(c.current));
    }
}

// Starts from live sheets A (current), B and the blank C, newest first, the
// archived Z, a file "junk.txt" that is not UTF-8 and "outside.txt" in the
// data folder. "new" stands for a sheet made during the operation.
TEST_F(LibraryTest, OperationsChangeListsAndFilesTogether)
{
    // The last three fields are the state after `run`, with both lists in the order they are
    // shown.
    struct Case {
        const char* name;
        std::function<void(Library&)> run;
        QStringList docs;
        QStringList archived;
        QString current;
    };
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    // C holds only white space, which decides several cases. Opening C and then B leaves A and B,
    // since a blank sheet goes when it is left, and archiving C deletes it instead. create() on a
    // blank sheet stays on it, so calling it twice makes one sheet. Unarchived, Z stands first
    // although it is the oldest; the next save sorts by time again and gives A, B, C, Z. There is
    // never a moment without a live sheet: when the last one goes, a new one is made.
    const Case cases[] = {
        {"open the current sheet", [&](Library& l) { l.open(s("A")); }, {"A", "B", "C"}, {"Z"}, "A"},
        {"open an unknown id", [&](Library& l) { l.open(s("Q")); }, {"A", "B", "C"}, {"Z"}, "A"},
        {"open an archived sheet", [&](Library& l) { l.open(s("Z")); }, {"A", "B", "C"}, {"Z"}, "A"},
        {"open another sheet", [&](Library& l) { l.open(s("B")); }, {"A", "B", "C"}, {"Z"}, "B"},
        {"leaving a blank sheet deletes it", [&](Library& l) { l.open(s("C")); l.open(s("B")); },
         {"A", "B"}, {"Z"}, "B"},
        {"create while the current sheet is blank", [&](Library& l) { l.open(s("C")); l.create(); },
         {"A", "B", "C"}, {"Z"}, "C"},
        {"create", [&](Library& l) { l.create(); }, {"new", "A", "B", "C"}, {"Z"}, "new"},
        {"create twice gives one new sheet", [&](Library& l) { l.create(); l.create(); },
         {"new", "A", "B", "C"}, {"Z"}, "new"},
        {"archive the current sheet", [&](Library& l) { l.archive(s("A")); }, {"B", "C"}, {"A", "Z"}, "B"},
        {"archive a blank sheet deletes it", [&](Library& l) { l.archive(s("C")); }, {"A", "B"}, {"Z"}, "A"},
        {"archive the only live sheet",
         [&](Library& l) { l.deleteSheet(s("B")); l.deleteSheet(s("C")); l.archive(s("A")); },
         {"new"}, {"A", "Z"}, "new"},
        {"delete the current sheet", [&](Library& l) { l.deleteSheet(s("A")); }, {"B", "C"}, {"Z"}, "B"},
        {"delete another live sheet", [&](Library& l) { l.deleteSheet(s("B")); }, {"A", "C"}, {"Z"}, "A"},
        {"delete an archived sheet", [&](Library& l) { l.deleteSheet(s("Z")); }, {"A", "B", "C"}, {}, "A"},
        {"delete the last live sheet",
         [&](Library& l) { l.deleteSheet(s("B")); l.deleteSheet(s("C")); l.deleteSheet(s("A")); },
         {"new"}, {"Z"}, "new"},
        {"unarchive puts an old sheet first", [&](Library& l) { l.unarchive(s("Z")); },
         {"Z", "A", "B", "C"}, {}, "A"},
        {"a save after unarchive sorts by time", [&](Library& l) { l.unarchive(s("Z")); l.save(s("alpha 2")); },
         {"A", "B", "C", "Z"}, {}, "A"},
        {"a save moves the sheet first", [&](Library& l) { l.open(s("B")); l.save(s("beta 2")); },
         {"B", "A", "C"}, {"Z"}, "B"},
        {"unarchive an unknown id", [&](Library& l) { l.unarchive(s("Q")); }, {"A", "B", "C"}, {"Z"}, "A"},
        {"unarchive a live sheet", [&](Library& l) { l.unarchive(s("B")); }, {"A", "B", "C"}, {"Z"}, "A"},
        {"delete a file that is no sheet", [&](Library& l) { l.deleteSheet(s("junk")); },
         {"A", "B", "C"}, {"Z"}, "A"},
        {"archive a file that is no sheet", [&](Library& l) { l.archive(s("junk")); },
         {"A", "B", "C"}, {"Z"}, "A"},
        {"delete a path out of the folder", [&](Library& l) { l.deleteSheet(s("../outside")); },
         {"A", "B", "C"}, {"Z"}, "A"},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QDir dir(folder.path());
        // ASSERT needs a function that returns nothing and leaves only the lambda, so the case
        // would go on after a failed write.
        const auto write = [&](const QString& relative, const QByteArray& content) {
            ASSERT_TRUE(TestSupport::writeFile(dir.filePath(relative), content));
        };
        write(QStringLiteral("sheets/A.txt"), "alpha");
        write(QStringLiteral("sheets/B.txt"), "beta");
        write(QStringLiteral("sheets/C.txt"), "  \n\t");
        write(QStringLiteral("sheets/junk.txt"), "\xFF\xFE\x41");
        write(QStringLiteral("sheets/archive/Z.txt"), "zeta");
        write(QStringLiteral("outside.txt"), "not a sheet");
        write(QStringLiteral("current-sheet"), "A");
        // The planted times lie between 1300 and 1900 seconds ago: 1000 from here plus an age of
        // 300 to 900. A sheet saved or made during the run is therefore newer than all of them and
        // sorts first without any waiting.
        const qint64 base = QDateTime::currentSecsSinceEpoch() - 1000;
        const QList<std::pair<const char*, int>> ages = {
            {"sheets/A.txt", 300}, {"sheets/B.txt", 400}, {"sheets/C.txt", 500}, {"sheets/archive/Z.txt", 900}};
        for (const auto& [name, age] : ages) {
            struct timespec times[2] = {{base - age, 0}, {base - age, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.filePath(QString::fromUtf8(name))).constData(),
                                  times, 0), 0);
        }

        Library library(folder.path(), welcome);
        c.run(library);

        // "new" stands for the one sheet that is not from the start.
        QString fresh;
        // Ids of made sheets are random, so the new one is found as the id that was not planted.
        // If there is none, `fresh` stays empty.
        for (const auto& doc : library.docs()) {
            if (!QStringList{"A", "B", "C", "Z"}.contains(doc.id))
                fresh = doc.id;
        }
        // Puts the real id in place of the word "new", so that one table can serve cases with and
        // without a made sheet.
        const auto named = [&](const QString& id) { return id == QStringLiteral("new") ? fresh : id; };
        QStringList docs, archived;
        for (const auto& id : c.docs)
            docs.append(named(id));
        for (const auto& id : c.archived)
            archived.append(named(id));
        if (c.docs.contains(QStringLiteral("new"))) {
            EXPECT_TRUE(isNewID(fresh)) << fresh.toStdString();
        }

        EXPECT_EQ(idsOf(library.docs()), docs);
        EXPECT_EQ(idsOf(library.archived()), archived);
        EXPECT_EQ(library.currentID(), named(c.current));

        // The files follow the lists exactly, each holding its sheet's text.
        QStringList liveFiles{QStringLiteral("junk.txt")}, archiveFiles;
        for (const auto& doc : library.docs()) {
            liveFiles.append(doc.id + QStringLiteral(".txt"));
            QFile file(dir.filePath(QStringLiteral("sheets/") + doc.id + QStringLiteral(".txt")));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << doc.id.toStdString();
            // The file must hold the text that is in memory. This catches a move or a save that
            // changed the list but not the disk, or the other way round.
            EXPECT_EQ(file.readAll(), doc.text.toUtf8());
        }
        for (const auto& doc : library.archived())
            archiveFiles.append(doc.id + QStringLiteral(".txt"));
        liveFiles.sort();
        archiveFiles.sort();
        // Naming the whole content of the data folder shows two things at once: outside.txt
        // survived the id that pointed out of the sheets folder, and no other plain file was added
        // beside it.
        EXPECT_EQ(dir.entryList(QDir::Files, QDir::Name), (QStringList{"current-sheet", "outside.txt"}));
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sheets"))).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  liveFiles);
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sheets/archive"))).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  archiveFiles);
        QFile current(dir.filePath(QStringLiteral("current-sheet")));
        ASSERT_TRUE(current.open(QIODevice::ReadOnly));
        // The stored id has to follow after each operation, including those where the current
        // sheet changed only because another one was archived or deleted. The next start would
        // otherwise open the wrong sheet.
        EXPECT_EQ(QString::fromUtf8(current.readAll()), library.currentID());
        QFile junk(dir.filePath(QStringLiteral("sheets/junk.txt")));
        ASSERT_TRUE(junk.open(QIODevice::ReadOnly));
        EXPECT_EQ(junk.readAll(), QByteArray("\xFF\xFE\x41"));
    }
}

TEST_F(LibraryTest, SavingTheSameTextWritesNothing)
{
    put(QStringLiteral("sheets/A.txt"), "alpha", 300);
    put(QStringLiteral("sheets/B.txt"), "beta", 200);
    const auto library = load();
    const Library::Doc before = library->current();

    // Changed behind the library's back: an unchanged save leaves it alone.
    put(QStringLiteral("sheets/A.txt"), "edited elsewhere", 300);
    EXPECT_TRUE(library->save(QStringLiteral("alpha")));
    EXPECT_EQ(bytes(QStringLiteral("sheets/A.txt")), "edited elsewhere");
    // Compares the whole sheet and not just its text: an unchanged save must not move the
    // modification time either, or the sheet would jump up the list.
    EXPECT_EQ(library->current(), before);

    // Line ends are made line feeds on the way in, so this is the same text.
    EXPECT_TRUE(library->save(QStringLiteral("alpha")));
    library->open(QStringLiteral("B"));
    // The carriage return is dropped but the line feed stays, so the text is "be\nta". That
    // differs from the loaded "beta", and the sheet is written, gets the present time and moves
    // ahead of A.
    EXPECT_TRUE(library->save(QStringLiteral("be\r\nta")));
    EXPECT_EQ(library->current().text, QStringLiteral("be\nta"));
    EXPECT_EQ(bytes(QStringLiteral("sheets/B.txt")), "be\nta");
    EXPECT_GE(library->current().modified, QDateTime::currentDateTimeUtc().addSecs(-60));
    EXPECT_EQ(library->docs().first().id, QStringLiteral("B"));
}

// A folder where the sheet's file should go makes the write fail even for
// root. The text stays in memory, marked unsaved, and the next save writes it.
TEST_F(LibraryTest, FailedWriteIsRetriedByTheNextSaveOfTheSameText)
{
    put(QStringLiteral("sheets/A.txt"), "alpha", 300);
    put(QStringLiteral("sheets/B.txt"), "beta", 200);
    const auto library = load();
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("sheets/A.txt"))));
    // The obstacle is put in after the load, so the library still holds the sheet and finds out
    // only when it writes.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sheets/A.txt"))));

    EXPECT_FALSE(library->save(QStringLiteral("alpha 2")));
    EXPECT_TRUE(library->isUnsaved(QStringLiteral("A")));
    EXPECT_EQ(library->current().text, QStringLiteral("alpha 2"));
    EXPECT_EQ(library->docs().first().id, QStringLiteral("A"));
    // The text equals what is in memory, but memory is ahead of the disk here. Taking this for an
    // unchanged save would report success for a text that was never stored.
    EXPECT_FALSE(library->save(QStringLiteral("alpha 2")));

    ASSERT_TRUE(QDir(path(QStringLiteral("sheets/A.txt"))).removeRecursively());
    // Again the same text, now with the way clear: the unsaved mark alone must be enough to make
    // the write happen.
    EXPECT_TRUE(library->save(QStringLiteral("alpha 2")));
    EXPECT_FALSE(library->isUnsaved(QStringLiteral("A")));
    EXPECT_EQ(bytes(QStringLiteral("sheets/A.txt")), "alpha 2");
}

// A sheet that cannot be written is said in the log with its file and
// why, once until a write of it works again, not at every retry.
TEST_F(LibraryTest, AFailedSheetWriteIsSaidInTheLogOnceUntilItWorksAgain)
{
    put(QStringLiteral("sheets/A.txt"), "alpha", 300);
    const auto library = load();
    const QString file = path(QStringLiteral("sheets/A.txt"));
    // The whole line is compared, with the path and the reason, because a user who reports a
    // problem has little else to go by.
    const QString said = QStringLiteral("reckonette: could not write ") + file
        + QStringLiteral(": it is not a regular file");
    LogCapture log;
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_FALSE(library->save(QStringLiteral("alpha 2")));
    // Another text and another failure, but the cause is already in the log, so the list below
    // still has one entry.
    EXPECT_FALSE(library->save(QStringLiteral("alpha 3")));
    EXPECT_EQ(LogCapture::texts("reckonette.model"), QStringList{said});

    ASSERT_TRUE(QDir(file).removeRecursively());
    // A write that works ends the silence. When the folder is put back and the next save fails,
    // that counts as a new failure and is said a second time.
    EXPECT_TRUE(library->save(QStringLiteral("alpha 3")));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_FALSE(library->save(QStringLiteral("alpha 4")));
    EXPECT_EQ(LogCapture::texts("reckonette.model"), (QStringList{said, said}));
    EXPECT_EQ(LogCapture::lines().constFirst().type, QtWarningMsg);
}

// What the finder and the lists cannot show: a file left where the list
// no longer has it, a current sheet that the next start will not know, a
// file that is no sheet. Each is said in the log with its file.
TEST(LibraryLog, FailuresNobodySeesAreSaidInTheLog)
{
    struct Case {
        const char* name;
        const char* file;   // put there, or a folder when it ends in '/'
        QByteArray bytes;
        std::function<void(Library&)> run;
        const char* said;   // paths in the data folder in braces
    };
    // In the first two cases the same id stands in both folders, and the move must fail rather
    // than replace the file at its goal. The third blocks current-sheet with a folder. The last
    // does nothing after loading, because its message belongs to the load.
    const Case cases[] = {
        {"archiving onto a file of the same name", "sheets/archive/A.txt", "by hand",
         [](Library& l) { l.archive(QStringLiteral("A")); },
         "reckonette: could not move {sheets/A.txt} to {sheets/archive/A.txt}: File exists"},
        {"unarchiving onto a file of the same name", "sheets/archive/B.txt", "older beta",
         [](Library& l) { l.unarchive(QStringLiteral("B")); },
         "reckonette: could not move {sheets/archive/B.txt} to {sheets/B.txt}: File exists"},
        {"a current sheet that cannot be noted", "current-sheet/", {},
         // The sheet not current yet: which one is first depends on whether
         // the clock ticked between the two files' writes.
         [](Library& l) { l.open(l.currentID() == u"A" ? QStringLiteral("B") : QStringLiteral("A")); },
         "reckonette: could not write {current-sheet}: it is not a regular file"},
        {"a file in another encoding", "sheets/latin.txt", "caf\xE9", [](Library&) {},
         "reckonette: {sheets/latin.txt} is not UTF-8 text; it is left as it is"},
    };
    static const QRegularExpression braced(QStringLiteral("\\{([^}]*)\\}"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir data;
        const QDir dir(data.path());
        ASSERT_TRUE(TestSupport::writeFile(dir.filePath(QStringLiteral("sheets/A.txt")), "alpha"));
        ASSERT_TRUE(TestSupport::writeFile(dir.filePath(QStringLiteral("sheets/B.txt")), "beta"));
        const QString file = QString::fromUtf8(c.file);
        if (file.endsWith(u'/'))
            ASSERT_TRUE(QDir().mkpath(dir.filePath(file)));
        else
            ASSERT_TRUE(TestSupport::writeFile(dir.filePath(file), c.bytes));
        QString said = QString::fromUtf8(c.said);
        // Turns each name in braces into its full path in this case's folder, so {sheets/A.txt}
        // becomes the path of that file. The search starts over after each replacement because the
        // text has changed length. The loop ends when no braces are left, so the folder's own path
        // must not contain a pair.
        for (QRegularExpressionMatch m = braced.match(said); m.hasMatch(); m = braced.match(said))
            said.replace(m.capturedStart(), m.capturedLength(), dir.filePath(m.captured(1)));

        // Set up before the library is built, since the message about the encoding is given while
        // it loads.
        LogCapture log;
        Library library(data.path(), welcome);
        c.run(library);
        // Compares the full list, so a message said twice or an extra one fails the case too.
        EXPECT_EQ(LogCapture::texts("reckonette.model"), QStringList{said});
    }
}

// The user moves on to another sheet while the write keeps failing: the
// next save of any sheet still brings the left one to disk.
TEST_F(LibraryTest, SheetLeftUnsavedIsWrittenByTheNextSaveOfAnother)
{
    put(QStringLiteral("sheets/A.txt"), "alpha", 300);
    put(QStringLiteral("sheets/B.txt"), "beta", 200);
    const auto library = load();
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("sheets/A.txt"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sheets/A.txt"))));
    EXPECT_FALSE(library->save(QStringLiteral("alpha 2")));
    library->open(QStringLiteral("B"));
    EXPECT_TRUE(library->isUnsaved(QStringLiteral("A")));

    ASSERT_TRUE(QDir(path(QStringLiteral("sheets/A.txt"))).removeRecursively());
    // B's own text is as loaded and needs no write, so what this call does is bring A to disk. A
    // save that returned early on unchanged text would leave A waiting until the user typed
    // something.
    EXPECT_TRUE(library->save(QStringLiteral("beta")));
    EXPECT_FALSE(library->isUnsaved(QStringLiteral("A")));
    EXPECT_EQ(bytes(QStringLiteral("sheets/A.txt")), "alpha 2");
    EXPECT_EQ(bytes(QStringLiteral("sheets/B.txt")), "beta");
}

TEST_F(LibraryTest, UnwritableSheetsFolderKeepsTheFirstSheetInMemory)
{
    // A plain file takes the name of the folder, so the folder cannot be made and the first sheet
    // has nowhere to go. It must still exist in memory and be usable, marked as unsaved.
    put(QStringLiteral("sheets"), "a file, not a folder");
    const auto library = load();
    ASSERT_EQ(library->docs().size(), 1);
    const QString id = library->currentID();
    EXPECT_EQ(library->current().text, welcome);
    EXPECT_TRUE(library->isUnsaved(id));

    ASSERT_TRUE(QFile::remove(path(QStringLiteral("sheets"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sheets"))));
    // The text is the same as before. It is written because the sheet is still marked unsaved, and
    // it goes under the id given at the start, so the sheet does not change its identity on the
    // way to disk.
    EXPECT_TRUE(library->save(welcome));
    EXPECT_EQ(bytes(QStringLiteral("sheets/") + id + QStringLiteral(".txt")), welcome.toUtf8());
}

// The sheets folder removed by hand or a clean-up while the sheet is open.
TEST_F(LibraryTest, ASaveMakesTheSheetsFolderAgain)
{
    put(QStringLiteral("sheets/A.txt"), "alpha", 300);
    put(QStringLiteral("sheets/archive/old.txt"), "old", 100);
    const auto library = load();
    // Takes the archive along with the live sheets. Only the open sheet is expected back, from the
    // text in memory.
    ASSERT_TRUE(QDir(path(QStringLiteral("sheets"))).removeRecursively());

    EXPECT_TRUE(library->save(QStringLiteral("alpha 2")));
    EXPECT_EQ(bytes(QStringLiteral("sheets/A.txt")), "alpha 2");
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("sheets"))).constData(), &folder), 0);
    // The folder made anew must be open to its owner alone. The mask 07777 keeps the special bits
    // in the comparison and drops the file type, which st_mode also carries.
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_FALSE(library->isUnsaved(QStringLiteral("A")));
}

// Another program at the open sheet's file between two of our saves. What
// it wrote is kept as a sheet of its own before ours goes in; a deleted
// file is written again, also when our text did not change.
TEST_F(LibraryTest, AFileChangedElsewhereIsKeptAsASheetOfItsOwn)
{
    // The same moment that put() gives A.txt with second 300, needed so that a file can be changed
    // and still show the time the library saw.
    const qint64 loadedAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() + 300;
    struct Case {
        const char* name;
        std::function<void(const QString& file)> meddle;
        const char* ours;   // saved afterwards; "alpha" is the text as loaded
        const char* kept;   // the text kept aside, or null
    };
    // Builds a step that writes `text` and then, when a time is given, sets it. Without one the
    // file has the time of writing, which is now. Both values are captured by copy, because the
    // returned function runs after this call has ended.
    const auto rewrite = [](const QByteArray& text, std::optional<qint64> time) {
        return [text, time](const QString& file) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(text);
            out.close();
            if (time) {
                struct timespec times[2] = {{*time, 0}, {*time, 0}};
                ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
            }
        };
    };
    // The cases take away one clue after another. "their text" differs in size and time. "gamma"
    // has the five bytes of "alpha", so its time, 60 seconds later, has to give it away. "omega"
    // matches in size and in modification time, so the library must also notice that another file
    // now stands under the name. A deleted file leaves nothing to keep, only something to write
    // again.
    const Case cases[] = {
        {"untouched", [](const QString&) {}, "alpha 2", nullptr},
        {"rewritten in place", rewrite("their text", std::nullopt), "alpha 2", "their text"},
        {"rewritten, same size and a new time", rewrite("gamma", loadedAt + 60), "alpha 2", "gamma"},
        {"replaced by a rename, same size and time",
         [&](const QString& file) {
             // Calls the returned step at once on a second name. The rename then puts a different
             // file in place of the sheet in one move, the way many editors save.
             rewrite("omega", loadedAt)(file + QStringLiteral(".new"));
             ASSERT_EQ(::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(),
                                QFile::encodeName(file).constData()),
                       0);
         },
         "alpha 2", "omega"},
        {"deleted", [](const QString& file) { ASSERT_TRUE(QFile::remove(file)); }, "alpha 2", nullptr},
        {"deleted, our text unchanged", [](const QString& file) { ASSERT_TRUE(QFile::remove(file)); }, "alpha",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir own;
        // The fixture now uses the fresh folder, and `own` holds the one of the previous case,
        // which is removed at the end of this round. The library is declared later and so goes
        // first.
        data.swap(own);
        put(QStringLiteral("sheets/A.txt"), "alpha", 300);
        put(QStringLiteral("sheets/B.txt"), "beta", 200);
        const auto library = load();
        QStringList announced;
        QObject::connect(library.get(), &Library::keptElsewhere, [&](const QString& id) { announced.append(id); });
        c.meddle(path(QStringLiteral("sheets/A.txt")));

        EXPECT_TRUE(library->save(q(c.ours)));
        EXPECT_EQ(bytes(QStringLiteral("sheets/A.txt")), QByteArray(c.ours));
        EXPECT_EQ(library->currentID(), QStringLiteral("A"));
        // Taking away the planted names leaves what this case added. For a kept text that must be
        // one file, and otherwise none, which also shows that no half-written file stays behind.
        QStringList others = filesIn(QStringLiteral("sheets"));
        others.removeAll(QStringLiteral("archive"));
        others.removeAll(QStringLiteral("A.txt"));
        others.removeAll(QStringLiteral("B.txt"));
        if (!c.kept) {
            EXPECT_EQ(others, QStringList());
            EXPECT_EQ(announced, QStringList());
            EXPECT_EQ(library->docs().size(), 2);
            continue;
        }
        ASSERT_EQ(announced.size(), 1);
        const QString keptID = announced.first();
        EXPECT_TRUE(isNewID(keptID)) << keptID.toStdString();
        EXPECT_EQ(others, QStringList{keptID + QStringLiteral(".txt")});
        EXPECT_EQ(bytes(QStringLiteral("sheets/") + keptID + QStringLiteral(".txt")), QByteArray(c.kept));
        ASSERT_TRUE(library->doc(keptID));
        EXPECT_EQ(library->doc(keptID)->text, q(c.kept));
        // The two planted sheets and the one kept aside: the other text joins the live list at
        // once, without a new start.
        EXPECT_EQ(library->docs().size(), 3);
        // Kept once: the next save finds the file as we left it.
        EXPECT_TRUE(library->save(QStringLiteral("alpha 3")));
        // Still one: after its own write the library must remember the file as it now is. If it
        // went on comparing with the state from the load, each save would keep another copy.
        EXPECT_EQ(announced.size(), 1);
        EXPECT_EQ(bytes(QStringLiteral("sheets/A.txt")), "alpha 3");
    }
}

// A change another program made is left alone while our text stands
// still, and our own changes to the file (its time moved back) never count
// as another program's.
TEST_F(LibraryTest, OnlyOurNextChangeKeepsTheOtherText)
{
    put(QStringLiteral("sheets/A.txt"), "alpha", 300);
    put(QStringLiteral("sheets/B.txt"), "beta", 200);
    const auto library = load();
    int announced = 0;
    QObject::connect(library.get(), &Library::keptElsewhere, [&] { ++announced; });

    // Moving the time back changes the file just as another program might. The library has to take
    // note of the new time, or the save below would keep its own old text as somebody else's.
    ASSERT_TRUE(library->backdate(QStringLiteral("A"), QDateTime(QDate(2023, 6, 1), QTime(0, 0), Qt::UTC)));
    EXPECT_TRUE(library->save(QStringLiteral("alpha 2")));
    EXPECT_EQ(announced, 0);

    put(QStringLiteral("sheets/A.txt"), "their text", 500);
    // The same text as in the last save. There is nothing of ours to write, so the other program's
    // text may stay in the file and is not yet copied aside.
    EXPECT_TRUE(library->save(QStringLiteral("alpha 2")));
    EXPECT_EQ(bytes(QStringLiteral("sheets/A.txt")), "their text");
    EXPECT_EQ(announced, 0);
    // Now our text changes and would overwrite theirs, so this is the moment when theirs is kept.
    // Finding it here shows that the save in between did not make the library forget the
    // difference.
    EXPECT_TRUE(library->save(QStringLiteral("alpha 3")));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(bytes(QStringLiteral("sheets/A.txt")), "alpha 3");
}

// A blank sheet goes with its file when it is left, unless another program
// wrote into that file meanwhile: what it wrote is kept as a sheet of its
// own, however the blank sheet went.
TEST_F(LibraryTest, ABlankSheetsFileThatAnotherProgramWroteIntoIsKept)
{
    struct Case {
        const char* name;
        std::function<void(Library&, const QString& blank)> leave;
    };
    const Case cases[] = {
        {"opening another sheet", [](Library& l, const QString&) { l.open(QStringLiteral("A")); }},
        {"archiving it", [](Library& l, const QString& blank) { l.archive(blank); }},
        {"deleting it", [](Library& l, const QString& blank) { l.deleteSheet(blank); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir own;
        data.swap(own);
        put(QStringLiteral("sheets/A.txt"), "alpha", 300);
        const auto library = load();
        library->create();
        const QString blank = library->currentID();
        // The new sheet has an empty file from the start, which gives the other program something
        // to write into.
        ASSERT_EQ(bytes(QStringLiteral("sheets/") + blank + QStringLiteral(".txt")), "");
        // The library still holds the sheet as blank in memory. Judging by that alone, it would
        // delete the file together with the foreign text.
        put(QStringLiteral("sheets/") + blank + QStringLiteral(".txt"), "their text", 400);
        QStringList announced;
        QObject::connect(library.get(), &Library::keptElsewhere, [&](const QString& id) { announced.append(id); });

        c.leave(*library, blank);
        EXPECT_FALSE(library->doc(blank).has_value());
        // The text does not stay under the old id. It moves to a sheet with a new one, so the
        // blank sheet is really gone from the list and from the folder.
        EXPECT_FALSE(exists(QStringLiteral("sheets/") + blank + QStringLiteral(".txt")));
        ASSERT_EQ(announced.size(), 1);
        const QString kept = announced.first();
        EXPECT_TRUE(isNewID(kept)) << kept.toStdString();
        EXPECT_EQ(bytes(QStringLiteral("sheets/") + kept + QStringLiteral(".txt")), "their text");
        EXPECT_EQ(idsOf(library->docs()), (QStringList{kept, QStringLiteral("A")}));
        EXPECT_EQ(library->doc(kept)->text, QStringLiteral("their text"));
        EXPECT_TRUE(library->archived().isEmpty());
        // The kept sheet comes first in the list, but it does not become current: the user goes to
        // A and is not taken to a text they did not write.
        EXPECT_EQ(library->currentID(), QStringLiteral("A"));
    }
}

// A sheet whose file is a link, to a file outside or to another sheet: the
// link and what it leads to stay as they are, listed as a sheet; the text
// goes on as a sheet of its own, which becomes current, with the usual word.
TEST_F(LibraryTest, ALinkedSheetIsNeverWrittenThrough)
{
    QTemporaryDir outside;
    const struct {
        const char* name;
        QString target;   // relative to the data folder when not absolute
        QByteArray text;
    } cases[] = {
        {"to a file outside", QDir(outside.path()).filePath(QStringLiteral("notes.txt")), "notes"},
        {"to another sheet", QStringLiteral("sheets/B.txt"), "beta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir own;
        data.swap(own);
        // Worked out after the swap, because path() leads into the folder that `data` holds at the
        // moment. This is why the table keeps the second target relative.
        const QString target = QDir::isAbsolutePath(c.target) ? c.target : path(c.target);
        put(QStringLiteral("sheets/A.txt"), "alpha", 300);
        put(QStringLiteral("sheets/B.txt"), "beta", 200);
        ASSERT_TRUE(TestSupport::writeFile(target, c.text));
        ASSERT_TRUE(QFile::link(target, path(QStringLiteral("sheets/L.txt"))));
        // Makes the linked sheet current, so that the save below is aimed at the link.
        put(QStringLiteral("current-sheet"), "L");
        const auto library = load();
        ASSERT_EQ(library->currentID(), QStringLiteral("L"));
        EXPECT_EQ(library->current().text, QString::fromUtf8(c.text));
        QStringList announced;
        QObject::connect(library.get(), &Library::keptElsewhere, [&](const QString& id) { announced.append(id); });

        EXPECT_TRUE(library->save(QStringLiteral("ours")));
        // The save cannot go into the link, so a new sheet takes over as current. Code that
        // remembered the id from before a save has to ask for it again.
        const QString current = library->currentID();
        EXPECT_TRUE(isNewID(current)) << current.toStdString();
        const QString file = QStringLiteral("sheets/") + current + QStringLiteral(".txt");
        EXPECT_EQ(bytes(file), "ours");
        EXPECT_FALSE(QFileInfo(path(file)).isSymLink());
        // The new id must reach the disk as well, or the next start would open the link with its
        // old text.
        EXPECT_EQ(bytes(QStringLiteral("current-sheet")), current.toUtf8());
        EXPECT_EQ(QFile::symLinkTarget(path(QStringLiteral("sheets/L.txt"))), target);
        EXPECT_EQ(bytes(target), c.text);
        // The link's sheet stays in the list with the text of its target; our text must not remain
        // under that id.
        ASSERT_TRUE(library->doc(QStringLiteral("L")).has_value());
        EXPECT_EQ(library->doc(QStringLiteral("L"))->text, QString::fromUtf8(c.text));
        // Here the announced id is the one that was already there, not a new one as with a file
        // changed elsewhere: what is left behind is L, and our text is what moved.
        EXPECT_EQ(announced, QStringList{QStringLiteral("L")});

        // The sheet goes on in its own file.
        EXPECT_TRUE(library->save(QStringLiteral("ours 2")));
        EXPECT_EQ(library->currentID(), current);
        EXPECT_EQ(bytes(file), "ours 2");
        EXPECT_EQ(bytes(target), c.text);
        // The second save goes straight to a plain file, so nothing more is set aside or
        // announced.
        EXPECT_EQ(announced.size(), 1);
    }
}

// A link goes only when the user deletes its sheet, and what it leads to
// never does; a blank sheet that is a link is left as it is.
TEST_F(LibraryTest, ALinkGoesOnlyWhenTheUserDeletesItsSheet)
{
    QTemporaryDir outside;
    const QString target = QDir(outside.path()).filePath(QStringLiteral("blank.txt"));
    // An empty target makes L a blank sheet, the kind that is normally deleted with its file when
    // the user leaves it.
    ASSERT_TRUE(TestSupport::writeFile(target, ""));
    put(QStringLiteral("sheets/A.txt"), "alpha", 300);
    ASSERT_TRUE(QFile::link(target, path(QStringLiteral("sheets/L.txt"))));
    {
        const auto library = load();
        library->open(QStringLiteral("L"));
        library->open(QStringLiteral("A"));
        // Leaving the blank sheet takes it off the list of this library only. The link stays, so
        // the load below finds the sheet again.
        EXPECT_FALSE(library->doc(QStringLiteral("L")).has_value());
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("sheets/L.txt"))).isSymLink());
    }
    const auto again = load();
    ASSERT_TRUE(again->doc(QStringLiteral("L")).has_value());
    again->deleteSheet(QStringLiteral("L"));
    // Asks about the link itself. A check that follows links would depend on the target, which is
    // still there.
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("sheets/L.txt"))).isSymLink());
    EXPECT_FALSE(again->doc(QStringLiteral("L")).has_value());
    EXPECT_TRUE(QFileInfo(target).isFile());
}

// A sheet whose write failed is written again at each save, also once it
// is archived: when the disk has room again, its text reaches its file.
TEST(LibraryFullDisk, AnArchivedSheetThatMissedItsWriteIsWrittenWhenTheDiskComesBack)
{
    for (const auto way : FullDisk::Filling::ways) {
        SCOPED_TRACE(FullDisk::Filling::nameOf(way));
        QTemporaryDir data;
        // Gives null when this way of filling a disk cannot be used here, and the loop goes on
        // with the next one.
        const auto disk = FullDisk::Filling::orSkipped(way, data.path());
        if (!disk)
            continue;
        const QDir dir(data.path());
        const auto bytes = [&](const char* name) {
            QFile file(dir.filePath(QString::fromUtf8(name)));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
        };
        ASSERT_TRUE(TestSupport::writeFile(dir.filePath(QStringLiteral("sheets/A.txt")), "alpha"));
        ASSERT_TRUE(TestSupport::writeFile(dir.filePath(QStringLiteral("sheets/B.txt")), "beta"));
        ASSERT_TRUE(TestSupport::writeFile(dir.filePath(QStringLiteral("current-sheet")), "A"));
        Library library(data.path(), welcome);
        // Over 8000 bytes against the five already stored, so the text cannot be written without
        // more room on the disk.
        const QString longer = QStringLiteral("alpha\n") + QString(8192, u'#');

        ASSERT_TRUE(disk->fill());
        EXPECT_FALSE(library.save(longer));
        library.archive(QStringLiteral("A"));
        // Archiving works on the full disk because it only moves the file. What it moves is the
        // old text; the longer one exists only in memory, and the sheet stays marked unsaved in
        // the archive.
        EXPECT_EQ(bytes("sheets/archive/A.txt"), "alpha");
        EXPECT_TRUE(library.isUnsaved(QStringLiteral("A")));
        // The current sheet is as stored; the archived one waits for room.
        EXPECT_TRUE(library.save(QStringLiteral("beta")));
        EXPECT_TRUE(library.isUnsaved(QStringLiteral("A")));

        ASSERT_TRUE(disk->makeRoom());
        // The same unchanged text for B as before. The write it sets off is A's, and it must go to
        // the archive folder, where the sheet now lives, not to its old place.
        EXPECT_TRUE(library.save(QStringLiteral("beta")));
        EXPECT_FALSE(library.isUnsaved(QStringLiteral("A")));
        EXPECT_EQ(bytes("sheets/archive/A.txt"), longer.toUtf8());
        EXPECT_EQ(library.archived().first().text, longer);
        EXPECT_EQ(bytes("sheets/B.txt"), "beta");
    }
}

TEST_F(LibraryTest, ChangesAreAnnounced)
{
    put(QStringLiteral("sheets/A.txt"), "alpha", 300);
    put(QStringLiteral("sheets/B.txt"), "beta", 200);
    const auto library = load();
    int docs = 0, archived = 0, current = 0;
    QObject::connect(library.get(), &Library::docsChanged, [&] { ++docs; });
    QObject::connect(library.get(), &Library::archivedChanged, [&] { ++archived; });
    QObject::connect(library.get(), &Library::currentIDChanged, [&] { ++current; });

    // Saving the text as loaded changes nothing, so none of the three signals may be sent.
    // Otherwise each idle save would redraw the lists.
    library->save(QStringLiteral("alpha"));
    EXPECT_EQ(docs + archived + current, 0);
    // Archiving the current sheet touches both lists and moves the current sheet on to B. Each
    // signal comes once, however many steps the change takes inside.
    library->archive(QStringLiteral("A"));
    EXPECT_EQ(docs, 1);
    EXPECT_EQ(archived, 1);
    EXPECT_EQ(current, 1);
    library->unarchive(QStringLiteral("A"));
    EXPECT_EQ(docs, 2);
    EXPECT_EQ(archived, 2);
    // A text change counts as a change of the live list, since the title, the time and the order
    // may depend on it.
    library->save(QStringLiteral("beta 2"));
    EXPECT_EQ(docs, 3);
}

TEST(LibraryDoc, Titles)
{
    struct Case {
        const char* text;
        const char* title;
    };
    // The first line that is not blank decides, and one marker, # or //, is taken off. "## Two"
    // therefore keeps a # and "#### " gives "###", while a single slash is text. The line "#"
    // holds nothing but its marker and gives the fallback; the search does not go on to "text"
    // below it. Trimming takes wide and no-break spaces as well as plain ones.
    const Case cases[] = {
        {"  Rent  \n5", "Rent"},
        {"# Groceries", "Groceries"},
        {"## Two", "# Two"},
        {"//  x", "x"},
        {"#\ntext", "Empty sheet"},
        {"", "Empty sheet"},
        {"\n \n", "Empty sheet"},
        {"\n\n\t  second line first\nthird", "second line first"},
        {"#\t\xE2\x80\x83tabbed", "tabbed"},
        {"\xC2\xA0 wide \xE2\x80\x83", "wide"},
        {"rent := 2,400", "rent := 2,400"},
        {"/ 2", "/ 2"},
        {"#### ", "###"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(docWith(q(c.text)).title(), q(c.title));
    }
}

// A pasted line of a million characters names its sheet by its start, as
// far as any list or question could show it, and never by half a character.
TEST(LibraryDoc, ALongFirstLineNamesTheSheetByItsStart)
{
    // 500,000 times two characters, a million in one line, so that a title without a limit would
    // be plain to see.
    const QString line = QStringLiteral("1+").repeated(500000);
    EXPECT_EQ(docWith(line + QStringLiteral("\nnext")).title(), line.first(Library::Doc::titleLength));
    const QString start(Library::Doc::titleLength - 1, u'a');
    // A QString holds this emoji as two units. After titleLength - 1 letters there is room for
    // one, so half of it would fit; the title stops before it and is one shorter than the limit.
    // The "# " in front does not count towards the length.
    EXPECT_EQ(docWith(QStringLiteral("# ") + start + QString::fromUtf8("\xF0\x9F\x98\x80") + u'b').title(), start);
    // The other side of the edge: one more plain letter brings the title to exactly titleLength
    // and is kept. The blank line and the indent before it use up none of that length.
    EXPECT_EQ(docWith(QStringLiteral("\n  ") + start + u'b').title(), start + u'b');
}

TEST(LibraryDoc, BlankSheets)
{
    struct Case {
        const char* text;
        bool blank;
    };
    // Blank means white space in the Unicode sense, with the no-break space and the line separator
    // included. A lone # is not blank, although its title is the one of an empty sheet, so such a
    // sheet is not deleted when the user leaves it.
    const Case cases[] = {
        {"", true}, {"  \n\t", true}, {"\r\n\xC2\xA0\xE2\x80\xA8", true}, {"\v\f", true},
        {"0", false}, {"#", false}, {" . ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(docWith(q(c.text)).isEmpty(), c.blank);
    }
}

TEST_F(LibraryTest, SearchMatchesEveryWordInAnyCaseAndForm)
{
    // "é" stored precomposed in one sheet and as e plus a combining accent in the other.
    put(QStringLiteral("sheets/pre.txt"), "Caf\xC3\xA9 budget\nrent 2400", 400);
    put(QStringLiteral("sheets/dec.txt"), "cafe\xCC\x81 tips", 300);
    put(QStringLiteral("sheets/tab.txt"), "a\tb rentals", 200);
    put(QStringLiteral("sheets/archive/old.txt"), "old rent", 100);
    const auto library = load();

    struct Case {
        const char* query;
        bool archived;
        QStringList found;
    };
    // Words are split at spaces, and a sheet must hold each of them somewhere. "rent tips" finds
    // nothing because rent is in pre and tips in dec. No words at all match everything, in list
    // order. The flag picks one of the two lists and never both, so old turns up only in the last
    // two cases.
    const Case cases[] = {
        {"", false, {"pre", "dec", "tab"}},
        {"   ", false, {"pre", "dec", "tab"}},
        {"caf\xC3\xA9", false, {"pre", "dec"}},
        {"CAFE\xCC\x81", false, {"pre", "dec"}},
        {"CAF\xC3\x89", false, {"pre", "dec"}},
        {"cafe", false, {}},             // the letter e alone is not é
        {"rent", false, {"pre", "tab"}}, // also inside longer words
        {"2400 budget", false, {"pre"}}, // any order, across lines
        {"  budget   rent ", false, {"pre"}},
        {"rent tips", false, {}},
        {"a\tb", false, {"tab"}},        // a tab belongs to the word
        {"b\ta", false, {}},
        {"rent", true, {"old"}},
        {"", true, {"old"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(idsOf(library->search(q(c.query), c.archived)), c.found);
    }
}

TEST_F(LibraryTest, SearchLowersEveryScript)
{
    // The first sheet holds a Greek word in capitals, a capital that takes two units in a QString,
    // and a joined AE. Lowering unit by unit would miss the second.
    put(QStringLiteral("sheets/greek.txt"), "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91 \xF0\x90\x90\x80 \xC3\x86", 300);
    put(QStringLiteral("sheets/turkish.txt"), "\xC4\xB0STANBUL", 200);
    const auto library = load();
    struct Case {
        const char* query;
        QStringList found;
    };
    const Case cases[] = {
        {"\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1", {"greek"}},   // Greek capitals
        {"\xF0\x90\x90\xA8", {"greek"}},                                 // beyond the first plane
        {"\xC3\xA6", {"greek"}},
        {"\xC4\xB0stanbul", {"turkish"}},
        {"stanbul", {"turkish"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(idsOf(library->search(q(c.query), false)), c.found);
    }
}

TEST_F(LibraryTest, SearchFollowsEverySavedText)
{
    put(QStringLiteral("sheets/only.txt"), "groceries", 100);
    const auto library = load();
    // Searching before the first save matters: anything the library prepares for searching now
    // exists and could go stale when the text changes.
    ASSERT_EQ(idsOf(library->search(q("groceries"), false)), QStringList({"only"}));
    library->save(q("Taxes \xC3\x89T\xC3\x89"));
    EXPECT_EQ(idsOf(library->search(q("groceries"), false)), QStringList());
    EXPECT_EQ(idsOf(library->search(q("taxes \xC3\xA9t\xC3\xA9"), false)), QStringList({"only"}));
    // Back to the earlier text, which must be found again by what is in the sheet now and not by
    // what an earlier search returned.
    library->save(q("groceries"));
    EXPECT_EQ(idsOf(library->search(q("GROCERIES"), false)), QStringList({"only"}));
}

TEST(LibraryPaths, OnlyPlainNamesMakeSheetPaths)
{
    struct Case {
        QString id;
        std::optional<QString> path;
    };
    // An id may become a path only as a single name within the folder. ".." passes because the
    // ending turns it into the plain name "...txt", while a slash anywhere is refused. The length
    // 3 keeps the zero character in the last id, where a system call would stop reading and see
    // just "a".
    const Case cases[] = {
        {QStringLiteral("A1B2"), QStringLiteral("/data/sheets/A1B2.txt")},
        {QStringLiteral("x.y"), QStringLiteral("/data/sheets/x.y.txt")},
        {QStringLiteral(".."), QStringLiteral("/data/sheets/...txt")},
        {QString(), std::nullopt},
        {QStringLiteral("../outside"), std::nullopt},
        {QStringLiteral("/etc/passwd"), std::nullopt},
        {QString::fromUtf16(u"a\0b", 3), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(sheetFilePath(QStringLiteral("/data/sheets"), c.id), c.path);
    }
}

TEST(LibraryText, LineEndsBecomeLineFeeds)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A carriage return and a line feed in that order count as one line end, so "\r\r\n" is two: a
    // lone return and then a pair. "\n\r" is the wrong way round for a pair and also gives two.
    const Case cases[] = {
        {"a\r\nb", "a\nb"}, {"a\rb", "a\nb"}, {"a\r\r\nb", "a\n\nb"}, {"\n\r", "\n\n"}, {"a\n", "a\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(withLineFeeds(q(c.in)), q(c.out));
    }
}

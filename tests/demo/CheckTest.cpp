// SPDX-License-Identifier: MIT
// The check mode's report, line by line, and what it reads.
#include "demo/Check.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The expected reports are spelled out with these instead of being asked of Check, so a changed
// separator shows up as a failure.
const QString arrow = QStringLiteral(" \u2192 ");
const QString dot = QStringLiteral("\u00b7");

// Builds the result of an answered line; display is read as UTF-8. Without further arguments there
// is no detail and the answer is not derived.
LineResult answer(const char* display, std::optional<QString> detail = std::nullopt, bool derived = false)
{
    LineResult r;
    r.kind = LineResult::Kind::Answer;
    r.display = QString::fromUtf8(display);
    r.detail = std::move(detail);
    r.derived = derived;
    return r;
}

} // namespace

TEST(Check, TheSheetLineColumn)
{
    // Outside the basic plane, so it takes two UTF-16 units in a QString. The widths in this test
    // count units, not visible characters.
    const QString emoji = QStringLiteral("\U0001F600");
    struct ColumnCase {
        const char* name;
        QString line;
        QString column;
    };
    // Each expected column comes to 34 units: "sum" is 3 and 31 spaces, "1+1" with its carriage
    // return is 4 and 30. Longer lines are cut to the same width.
    const ColumnCase cases[] = {
        {"padded", QStringLiteral("sum"), QStringLiteral("sum") + QString(31, u' ')},
        {"empty", QString(), QString(34, u' ')},
        {"exactly 34", QString(34, u'x'), QString(34, u'x')},
        {"cut", QString(40, u'x'), QString(34, u'x')},
        // The pair at units 33 and 34 would be split: a space takes its place.
        {"emoji across the cut", QString(33, u'x') + emoji + QStringLiteral("tail"), QString(33, u'x') + u' '},
        {"emoji before the cut", QString(32, u'x') + emoji + QStringLiteral("tail"), QString(32, u'x') + emoji},
        {"carriage return kept", QStringLiteral("1+1\r"), QStringLiteral("1+1\r") + QString(30, u' ')},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check::column(c.line), c.column);
        EXPECT_EQ(Check::column(c.line).size(), 34);
    }
}

TEST(Check, ReportLines)
{
    // Fills up "abc", the line used for every case: 3 + 31 = 34.
    const QString pad = QString(31, u' ');
    struct LineCase {
        const char* name;
        std::optional<LineResult> result;
        QString tail;   // after the column and the arrow
    };
    // After the arrow come the display, a space, the detail in brackets if there is one, a space,
    // and "derived" if it is. The spaces stay when a part is missing, which is why a bare answer
    // ends in two. A result with no display reads like no result at all.
    const LineCase cases[] = {
        {"no result", std::nullopt, dot + QStringLiteral("  \n")},
        {"no display", LineResult{}, dot + QStringLiteral("  \n")},
        {"answer alone", answer("800"), QStringLiteral("800  \n")},
        {"with detail", answer("800", QStringLiteral("2,400 / 3 = 800")), QStringLiteral("800 (2,400 / 3 = 800) \n")},
        {"derived", answer("442.00 EUR", QStringLiteral("x"), true), QStringLiteral("442.00 EUR (x) derived\n")},
        {"derived without detail", answer("4", std::nullopt, true), QStringLiteral("4  derived\n")},
        {"detail of two lines", answer("279.00 EUR", QStringLiteral("$310 = 279.00 EUR\n1 USD = 0.9 EUR")),
         QStringLiteral("279.00 EUR ($310 = 279.00 EUR\n1 USD = 0.9 EUR) \n")},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The optional becomes a pointer, null when the case has no result; it points into the
        // table, which outlives the call.
        EXPECT_EQ(Check::line(QStringLiteral("abc"), c.result ? &*c.result : nullptr),
                  QStringLiteral("abc") + pad + arrow + c.tail);
    }
    EXPECT_EQ(Check::totalLine(QStringLiteral("26.30 EUR")), QStringLiteral("total: 26.30 EUR \n\n"));
    EXPECT_EQ(Check::totalLine(std::nullopt), QStringLiteral("total: ") + dot + QStringLiteral(" \n\n"));
}

TEST(Check, ReportOfOneText)
{
    const QList<LineResult> results = {answer("2"), answer("6", QStringLiteral("2 \u00d7 3 = 6"))};
    // The line feed at the end makes a third, empty line, one more than there are results. The
    // report has to give it a dot instead of reading past the list.
    const QString text = QStringLiteral("a := 2\na \u00d7 3\n");
    const QString column = QString(34, u' ');
    // The answers of the text: one line more than results (the last,
    // empty line has none).
    EXPECT_EQ(Check::report(text, results, QStringLiteral("8"), true),
              Check::column(QStringLiteral("a := 2")) + arrow + QStringLiteral("2  \n")
                  + Check::column(QStringLiteral("a \u00d7 3")) + arrow + QStringLiteral("6 (2 \u00d7 3 = 6) \n")
                  + column + arrow + dot + QStringLiteral("  \n") + QStringLiteral("total: 8 \n\n"));
    // Answers that never came for this text are not reported as its own.
    EXPECT_EQ(Check::report(text, results, QStringLiteral("8"), false),
              Check::column(QStringLiteral("a := 2")) + arrow + dot + QStringLiteral("  \n")
                  + Check::column(QStringLiteral("a \u00d7 3")) + arrow + dot + QStringLiteral("  \n") + column
                  + arrow + dot + QStringLiteral("  \n") + QStringLiteral("total: ") + dot
                  + QStringLiteral(" \n\n"));
}

TEST(Check, TextsComeFromTheFileOrTheSamples)
{
    QTemporaryDir folder;
    const auto file = [&](const char* name, const QByteArray& bytes) {
        // Gives back the path, so the table below can create its files as it is built.
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    };
    // A pipe with no writer: a plain open for reading would wait on it forever, so it has to be
    // recognised as no regular file before that.
    const QString fifo = folder.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QStringList samples = Check::samples();
    ASSERT_EQ(samples.size(), 6);
    // The sample keeps the empty line between its people and its flights, which the check mode's
    // report lists as a line of its own.
    EXPECT_TRUE(samples.at(4).startsWith(QStringLiteral("Lisbon weekend\npeople := 3\n\nflights")));

    struct TextsCase {
        const char* name;
        std::optional<QString> path;
        QStringList texts;
    };
    // An empty file is a text of its own, a list with one empty string, and does not lead to the
    // samples. A line feed at the end is kept. What cannot be read as UTF-8 text from a regular
    // file gives the samples.
    const TextsCase cases[] = {
        {"unset", std::nullopt, samples},
        {"a sheet", file("sheet.txt", "a := 2\na \u00d7 3"), {QStringLiteral("a := 2\na \u00d7 3")}},
        {"empty", file("empty.txt", ""), {QString()}},
        {"line feed at the end", file("end.txt", "1\n"), {QStringLiteral("1\n")}},
        {"not UTF-8", file("latin1.txt", "caf\xe9"), samples},
        {"missing", folder.filePath(QStringLiteral("none.txt")), samples},
        {"a folder", folder.path(), samples},
        {"a pipe", fifo, samples},
    };
    for (const TextsCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check::texts(c.path), c.texts);
    }
}

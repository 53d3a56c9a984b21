// SPDX-License-Identifier: MIT
#include "model/TextLines.h"

#include <gtest/gtest.h>

namespace {

// The numbers make the lines distinct, so a lost, doubled or moved line shows up in the
// comparison.
QStringList numbered(qsizetype count, const QString& prefix = QStringLiteral("line "))
{
    QStringList lines;
    for (qsizetype i = 0; i < count; ++i)
        lines.append(prefix + QString::number(i));
    return lines;
}

// Everything TextLines tells of its text agrees with the plain list.
void expectSame(const TextLines& lines, const QStringList& expected)
{
    // The count comes first because the loop below asks for each index. A failed ASSERT leaves
    // only this helper, not the test that called it.
    ASSERT_EQ(lines.count(), expected.size());
    EXPECT_EQ(lines.toList(), expected);
    EXPECT_EQ(lines.text(), expected.join(u'\n'));
    for (qsizetype i = 0; i < expected.size(); ++i)
        ASSERT_EQ(lines.at(i), expected.at(i)) << i;
}

} // namespace

TEST(TextLinesTest, ATextIsItsLines)
{
    // A text has one line more than it has line breaks, so an empty text is one empty line. Only
    // "\n" separates lines; a "\r" before it stays part of its line.
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {QString(), {QString()}},
        {QStringLiteral("a"), {QStringLiteral("a")}},
        {QStringLiteral("a\n"), {QStringLiteral("a"), QString()}},
        {QStringLiteral("\n\nb"), {QString(), QString(), QStringLiteral("b")}},
        {QStringLiteral("a\r\nb"), {QStringLiteral("a\r"), QStringLiteral("b")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        expectSame(TextLines(c.text), c.lines);
        expectSame(TextLines(c.lines), c.lines);
    }
    expectSame(TextLines(), {QString()});
    // An empty list also becomes one empty line: there is no state without lines.
    expectSame(TextLines(QStringList()), {QString()});
}

TEST(TextLinesTest, ChangesOfLinesMatchTheSameChangesOfTheWholeList)
{
    // Over many chunks, changes inside one, across several, at their
    // edges, and at both ends of the text.
    const qsizetype chunk = TextLines::chunkLines;
    // Five full chunks and a partly filled one. The sizes and positions below come from
    // chunkLines, so they keep hitting the edges if that value changes.
    QStringList expected = numbered(5 * chunk + 17);
    TextLines lines(expected.join(u'\n'));
    const struct {
        const char* name;
        qsizetype first;
        qsizetype removed;
        QStringList lines;
    } changes[] = {
        {"one line typed in", chunk + 3, 1, {QStringLiteral("typed")}},
        {"the first line of a chunk", chunk, 1, {QStringLiteral("first")}},
        {"the last line of a chunk", chunk - 1, 1, {QStringLiteral("last")}},
        {"a line split", 7, 1, {QStringLiteral("li"), QStringLiteral("ne 7")}},
        {"two lines joined", 7, 2, {QStringLiteral("line 7")}},
        {"lines across chunks replaced by fewer", chunk - 5, 2 * chunk + 10, numbered(3, QStringLiteral("few "))},
        {"many lines pasted in", 2 * chunk + 1, 0, numbered(3 * chunk, QStringLiteral("pasted "))},
        {"a line put in at the start", 0, 0, {QStringLiteral("start")}},
        {"lines added after the last", -1, 0, {QString(), QStringLiteral("end")}},
        {"the last line changed", -2, 1, {QStringLiteral("new end")}},
        {"the first line deleted", 0, 1, {}},
        {"everything but one line", 1, -1, {}},
        {"all in one line", 0, 1, {QStringLiteral("only")}},
        {"growing again", 1, 0, numbered(3 * chunk + 1)},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        // Negative: counted from the end; a removal of -1 takes the rest.
        const qsizetype first = c.first < 0 ? expected.size() + 1 + c.first : c.first;
        // Worked out before the list changes. With 10 lines, a first of -1 becomes 10, right after
        // the last line, and -2 becomes 9, the last line itself.
        const qsizetype removed = c.removed < 0 ? expected.size() - first : c.removed;
        // Taken before the change, to show below that replacing lines does not reach into an
        // earlier copy.
        const TextLines before = lines;
        const QStringList expectedBefore = expected;
        // If this were refused, the list would move on alone and each later row would fail for no
        // reason of its own.
        ASSERT_TRUE(lines.replace(first, removed, c.lines));
        expected.remove(first, removed);
        for (qsizetype i = 0; i < c.lines.size(); ++i)
            expected.insert(first + i, c.lines.at(i));
        expectSame(lines, expected);
        // A copy taken before keeps the lines it had.
        expectSame(before, expectedBefore);
    }
}

TEST(TextLinesTest, AChangeOutsideTheTextChangesNothing)
{
    const QStringList three = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    TextLines lines(three);
    const struct {
        qsizetype first;
        qsizetype removed;
        QStringList lines;
    } refused[] = {
        {-1, 0, {QStringLiteral("x")}},
        {4, 0, {QStringLiteral("x")}},
        {2, 2, {QStringLiteral("x")}},
        {0, -1, {}},
        {0, 3, {}},   // no line left
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(lines.replace(c.first, c.removed, c.lines)) << c.first << "," << c.removed;
        expectSame(lines, three);
    }
    // Removing nothing and adding nothing is a valid change, so it succeeds and leaves the text
    // alone.
    EXPECT_TRUE(lines.replace(1, 0, {}));
    expectSame(lines, three);
}

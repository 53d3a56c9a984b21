// SPDX-License-Identifier: MIT
#include "model/SheetText.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using Kind = LineResult::Kind;

namespace {

// The escapes in these tests spell UTF-8 bytes, so the expected text does not depend on how the
// compiler reads the source. The bytes are read up to the first NUL, which is why the title with a
// NUL further down is built from UTF-16 with an explicit length.
QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Only the kind and the display text matter to these tests; the other optionals stay empty. Rows
// for subtotals and totals pass their own kind.
LineResult shown(const char* display, Kind kind = Kind::Answer)
{
    return LineResult{kind, q(display), std::nullopt, std::nullopt, false};
}

// A result without display text stands for a line with no answer, whatever its kind. References to
// it stay as typed and copies leave its line alone.
LineResult bare(Kind kind)
{
    return LineResult{kind, std::nullopt, std::nullopt, std::nullopt, false};
}

// Four emoji of 4 bytes and three joiners of 3 bytes give the 25. The file name limits below are
// worked out from this size.
const char* const family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D"
                           "\xF0\x9F\x91\xA6";   // one character, 25 bytes

QString repeated(const QString& piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(SheetText, GraphemesCountAsOneCharacter)
{
    EXPECT_EQ(SheetText::graphemeCount(u""), 0);
    // The last two bytes are a combining accent that joins the "e" before it, so five code points
    // make four characters.
    EXPECT_EQ(SheetText::graphemeCount(q("cafe\xCC\x81")), 4);
    EXPECT_EQ(SheetText::graphemeCount(q(family)), 1);
    // Two regional indicators, four UTF-16 units in all, pair up into one character.
    EXPECT_EQ(SheetText::graphemeCount(q("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7")), 1);   // a flag
}

TEST(SheetText, ReferencesAreReplacedByEarlierAnswers)
{
    // Line 1 answered 12, line 2 without an answer, line 3 answered 24.
    const QList<LineResult> results = {shown("12"), bare(Kind::Text), shown("24")};
    // The index is the zero-based place of the line being resolved, while @n counts from one. So
    // @n reads results[n - 1], and only if n - 1 lies before the index: at index 3, "@3" gives
    // results[2], which is 24, but at index 2 it would name its own line.
    struct Case {
        const char* line;
        qsizetype index;
        const char* resolved;
    };
    // Whatever cannot be replaced has to come back exactly as typed. The two long numbers try both
    // sides of the 64-bit limit: the first does not fit a signed 64-bit integer, the second is the
    // largest one that does and must still count as past the results.
    const Case cases[] = {
        {"@1 \xC3\x97 2", 1, "12 \xC3\x97 2"},
        {"@1 + @3", 3, "12 + 24"},
        {"(@1)", 3, "(12)"},
        {"x @1", 3, "x 12"},
        {"@2", 3, "@2"},                     // no answer there
        {"@3", 2, "@3"},                     // its own line
        {"@4", 2, "@4"},                     // a later line
        {"@9", 20, "@9"},                    // past the results
        {"@0", 3, "@0"},
        {"a@1", 3, "a@1"},                   // inside a word
        {"@1x", 3, "@1x"},
        {"@99999999999999999999", 3, "@99999999999999999999"},
        {"@9223372036854775807", 3, "@9223372036854775807"},
        {"no references", 3, "no references"},
    };
    // The trace names the row in a failure message, since the rows share one assertion.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SheetText::resolvedLine(q(c.line), c.index, results), q(c.resolved));
    }
}

TEST(SheetText, CopiesOfALineAndOfTheSheet)
{
    const QString text = q("12\n@1 \xC3\x97 2\n  rent / 3  \n# note\n@9");
    const QList<LineResult> results = {shown("12"), shown("24"), shown("800"), bare(Kind::Comment),
                                       bare(Kind::Error)};
    // The copy holds the resolved line, so it still makes sense when pasted without the sheet: @1
    // has become 12.
    EXPECT_EQ(SheetText::lineCopy(text, 1, results), q("12 \xC3\x97 2 = 24"));
    // A single line loses its outer spaces. The copy of the whole sheet below keeps them, so there
    // the two trailing spaces and the one before "=" add up to three.
    EXPECT_EQ(SheetText::lineCopy(text, 2, results), q("rent / 3 = 800"));
    // No answer, an index past the end and a negative index all give nullopt, not an empty string.
    EXPECT_EQ(SheetText::lineCopy(text, 3, results), std::nullopt);
    EXPECT_EQ(SheetText::lineCopy(text, 9, results), std::nullopt);
    EXPECT_EQ(SheetText::lineCopy(text, -1, results), std::nullopt);
    // Lines without an answer pass through unchanged, and so does "@9", which has nothing to refer
    // to.
    EXPECT_EQ(SheetText::sheetCopy(text, results, std::nullopt),
              q("12 = 12\n12 \xC3\x97 2 = 24\n  rent / 3   = 800\n# note\n@9"));

    // A blank line showing a subtotal, a total line, and the last block's subtotal.
    const QString sums = q("10\n20\n\nsum\n5");
    const QList<LineResult> sumResults = {shown("10"), shown("20"), shown("30", Kind::Subtotal),
                                          shown("30", Kind::Total), shown("5")};
    // A subtotal on a blank line needs a word of its own, "total", while the typed "sum" stays.
    // The trailing result has no line in the text and adds one at the end.
    EXPECT_EQ(SheetText::sheetCopy(sums, sumResults, shown("5", Kind::Subtotal)),
              q("10 = 10\n20 = 20\ntotal = 30\nsum = 30\n5 = 5\ntotal = 5"));
    // With no results and a trailing subtotal that has no answer, nothing is added, not even a
    // line break.
    EXPECT_EQ(SheetText::sheetCopy(sums, {}, bare(Kind::Subtotal)), sums);
    EXPECT_EQ(SheetText::lineOf(sums, 3), QStringLiteral("sum"));
    // The text has five lines, so index 5 is the first one past the end. lineOf answers that with
    // an empty string, answerOf below with nullopt.
    EXPECT_EQ(SheetText::lineOf(sums, 5), QString());
    EXPECT_EQ(SheetText::answerOf(sumResults, 4), QStringLiteral("5"));
    EXPECT_EQ(SheetText::answerOf(sumResults, 5), std::nullopt);
}

TEST(SheetText, WebFragments)
{
    struct Case {
        QString text;
        qsizetype line;
        Syntax::Sign sign;
        const char* fragment;
    };
    // What stands before the expression, such as "price :=" or "Tip:", is dropped, references are
    // resolved and typographic operators turn into *, / and -. The rest is percent-encoded, but
    // "$", "*" and "/" stay. In the third row "@1 × 2" becomes "12 * 2" and then "12%20*%202". The
    // fragment is empty when no expression is left, when the line does not exist, and for a lone
    // surrogate, which has no UTF-8 form.
    const Case cases[] = {
        {q("price := $8 \xC3\x97 3"), 0, Syntax::Sign::Define, "$8%20*%203"},
        {q("10 \xC3\xB7 2 \xE2\x88\x92 1"), 0, Syntax::Sign::Define, "10%20/%202%20-%201"},
        {q("12\n@1 \xC3\x97 2"), 1, Syntax::Sign::Define, "12%20*%202"},
        {q("Tip: 5%"), 0, Syntax::Sign::Define, "5%25"},
        {q("5 \xE2\x82\xAC in usd"), 0, Syntax::Sign::Define, "5%20%E2%82%AC%20in%20usd"},
        {q("a#b [c]"), 0, Syntax::Sign::Define, "a%23b%20%5Bc%5D"},
        {q("  \t"), 0, Syntax::Sign::Define, ""},
        {q("# comment"), 0, Syntax::Sign::Define, ""},
        {q("x :="), 0, Syntax::Sign::Define, ""},
        {q("1\n2"), 5, Syntax::Sign::Define, ""},
        {QString(QChar(0xD800)) + QStringLiteral(" 1"), 0, Syntax::Sign::Define, ""},
    };
    const QList<LineResult> results = {shown("12")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SheetText::webFragment(c.text, c.line, results, c.sign), q(c.fragment));
    }
}

TEST(SheetText, ExportAlignsAnswersInOneColumn)
{
    const QString sixty(60, u'x');
    struct Case {
        const char* name;
        QString text;
        QList<LineResult> results;
        // The subtotal of the last block, which has no line in the text. Empty when there is none.
        std::optional<LineResult> trailing;
        QString exported;
    };
    const Case cases[] = {
        {"padded to the longest answered line",
         q("rent / 3\n12\n\nlunch \xC3\x97 2"), {shown("800"), shown("12"), bare(Kind::Blank), shown("24")}, {},
         q("rent / 3   = 800\n12         = 12\n\nlunch \xC3\x97 2  = 24")},
        {"the width stops at 48",
         sixty + q("\n2"), {shown("1"), shown("2")}, {},
         sixty + q("  = 1\n2") + QString(47, u' ') + q("  = 2")},
        {"no answers: the text itself",
         q("# a\nb @1\n  c  "), {bare(Kind::Comment), bare(Kind::Text), bare(Kind::Text)}, {},
         q("# a\nb @1\n  c  ")},
        {"subtotal rows and the last block's subtotal",
         q("10\n20\n\n5"), {shown("10"), shown("20"), shown("30", Kind::Subtotal), shown("5")},
         shown("5", Kind::Subtotal),
         q("10  = 10\n20  = 20\n    = 30\n5   = 5\n    = 5")},
        {"a subtotal without an answer keeps its line",
         q("1\n"), {shown("1"), bare(Kind::Subtotal)}, bare(Kind::Subtotal), q("1  = 1\n")},
        {"references to earlier answers only",
         q("a\nb\n3\nd\n@3 + @7\nf\n7"),
         {bare(Kind::Text), bare(Kind::Text), shown("3"), bare(Kind::Text), shown("10"), bare(Kind::Text), shown("7")},
         {}, q("a\nb\n3       = 3\nd\n3 + @7  = 10\nf\n7       = 7")},
        {"widths count characters, not code units",
         q("cafe\xCC\x81s\n") + q(family) + q(" x\nabcdef"), {shown("1"), shown("2"), shown("3")}, {},
         q("cafe\xCC\x81s   = 1\n") + q(family) + q(" x     = 2\nabcdef  = 3")},
        {"an empty sheet", QString(), {}, {}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SheetText::exportedText(c.text, c.results, c.trailing), c.exported);
    }
}

TEST(SheetText, ExportFileNames)
{
    const QString emoji = q(family);
    struct Case {
        const char* name;
        QString text;
        // Names already in use, in lower case and with their extension. The comparison ignores
        // case that way, while the new name keeps the case of the title.
        QSet<QString> taken;
        QString fileName;
    };
    // ".txt" leaves 251 of the 255 bytes for the title. Ten families take 250; with " 2" added
    // only 249 are left, so nine fit. Cuts fall between characters, never inside one: an "e" with
    // 200 accents takes 401 bytes, cannot be shortened, and gives way to "Sheet". The limit of 60
    // characters applies as well, as the 70 letters show.
    const Case cases[] = {
        {"refused characters", q("a/b:c?"), {}, q("a-b-c-.txt")},
        {"all ten", q("x\\y%z*w|v\"u<t>s"), {}, q("x-y-z-w-v-u-t-s.txt")},
        {"only refused characters", q("?:/\\*"), {}, q("-----.txt")},
        {"a comment marker goes first", q("/////"), {}, q("---.txt")},
        {"blank sheet", q("  \n\t"), {}, q("Sheet.txt")},
        {"title of a sheet with text", q("#\nmore"), {}, q("Empty sheet.txt")},
        {"70 characters", QString(70, u'a'), {}, QString(60, u'a') + q(".txt")},
        {"NUL", QString::fromUtf16(u"a\0b", 3), {}, q("a-b.txt")},
        {"tab and DEL", q("a\tb\x7F" "c"), {}, q("a-b-c.txt")},
        {"CRLF title", q("Rent\r\n5"), {}, q("Rent.txt")},
        {"space before the CR", q("Rent \r\n5"), {}, q("Rent.txt")},
        {"60 two-byte characters fit", repeated(q("\xC3\xA9"), 60), {}, repeated(q("\xC3\xA9"), 60) + q(".txt")},
        {"long emoji title cut to 255 bytes", repeated(emoji, 60), {}, repeated(emoji, 10) + q(".txt")},
        {"the number makes it shorter", repeated(emoji, 60), {repeated(emoji, 10).toLower() + q(".txt")},
         repeated(emoji, 9) + q(" 2.txt")},
        {"one character too long for a name", q("e") + repeated(q("\xCC\x81"), 200), {}, q("Sheet.txt")},
        {"a taken name gets a number", q("Notes"), {q("notes.txt")}, q("Notes 2.txt")},
        {"numbers count up", q("NOTES"), {q("notes.txt"), q("notes 2.txt")}, q("NOTES 3.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = SheetText::exportFileName(Library::Doc{QStringLiteral("x"), c.text, QDateTime()}, c.taken);
        EXPECT_EQ(name, c.fileName);
        // Checked in UTF-8 bytes, because many file systems limit a name to 255 bytes and not to a
        // number of characters.
        EXPECT_LE(name.toUtf8().size(), 255);
    }
}

TEST(SheetText, RecoveryFileNames)
{
    const QString emoji = q(family);
    // The time is written with dots in the name, since a colon is one of the refused characters.
    const QDateTime time(QDate(2024, 5, 1), QTime(14, 25, 30));
    const QString id = QStringLiteral("3F2A9C1E-0B7D-4E55-9A61-2D4C8B0E7F13");
    struct Case {
        const char* name;
        QString text;
        QString id;
        QString fileName;
    };
    // The bracketed time with its spaces takes 33 bytes, the id 36 and ".txt" 4. That leaves 182
    // for the title, so seven families of 25 fit. An id of 240 could not fit even without a title,
    // so it is left out and the title and time are kept.
    const Case cases[] = {
        {"title, time and id", q("rent := 2400\n@1 / 3"), id,
         q("rent -= 2400 (recovered 2024-05-01 14.25.30) ") + id + q(".txt")},
        {"blank sheet", q(" \n"), id, q("Sheet (recovered 2024-05-01 14.25.30) ") + id + q(".txt")},
        {"long title cut to fit", repeated(emoji, 60), id,
         repeated(emoji, 7) + q(" (recovered 2024-05-01 14.25.30) ") + id + q(".txt")},
        {"an id as long as a name", q("Notes"), QString(240, u'x'), q("Notes (recovered 2024-05-01 14.25.30).txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = SheetText::recoveryFileName(Library::Doc{c.id, c.text, QDateTime()}, time);
        EXPECT_EQ(name, c.fileName);
        EXPECT_LE(name.toUtf8().size(), 255);
    }
}

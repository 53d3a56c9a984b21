// SPDX-License-Identifier: MIT
#include "engine/CalcEngine.h"
#include "support/EngineSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>

using Kind = LineResult::Kind;
using Syntax::Sign;

namespace {

// An engine over the recording fixture script, which answers from a table
// and remembers every question the engine put to it.
struct Recorder {
    // Runs sheets through CalcEngine and checks the results as well as the questions the engine
    // put to its script. Many tests go through a Recorder, whose run evaluates a sheet and whose
    // log then asks the fixture script what it heard since the last look, so a test that counts or
    // lists questions must look right after the run it means. The others build their own engine:
    // over the real script for odd and very long input, over a summing fixture for long totals,
    // and with a held completion for the queue of waiting runs.
    QTemporaryDir data;
    QTemporaryDir resources;
    // Declared after the two folders so that it is destroyed before them: the engine never
    // outlives the folders it was given.
    std::unique_ptr<CalcEngine> engine;

    explicit Recorder(bool blockTotals = true)
    {
        // The script has to be in the resources folder before an engine is built on that folder.
        TestSupport::stageScript(QStringLiteral("recorder.js"), resources.path());
        EngineOptions options = TestSupport::offlineEngine(data.path(), resources.path());
        options.blockTotals = blockTotals;
        engine = std::make_unique<CalcEngine>(false, options);
    }

    SheetEvaluation run(const QStringList& lines, Sign sign = Sign::Define, bool autoSubtotals = false)
    {
        return engine->evaluateSheetNow(lines, sign, autoSubtotals);
    }

    // The questions and script calls since the last look, without the
    // reset of the run that reads them.
    std::pair<QStringList, QStringList> log()
    {
        const auto r = engine->evaluateNow({QStringLiteral("?log")}, Sign::Define, false);
        // A look without a display parses as an empty object, so both lists come back empty
        // instead of the test crashing.
        const QJsonObject o = QJsonDocument::fromJson(r.front().display.value_or(QString()).toUtf8()).object();
        QStringList questions, calls;
        for (const auto& v : o.value(QStringLiteral("questions")).toArray())
            questions.append(v.toString());
        for (const auto& v : o.value(QStringLiteral("calls")).toArray())
            calls.append(v.toString());
        // The look is a run of its own and opens with three calls, for the sign, the names and the
        // last answer. They are the newest in the list, so the last three are cut off.
        calls = calls.mid(0, calls.size() - 3);
        return {questions, calls};
    }

    // The look empties the calls as well as the questions. A test that needs both must take them
    // from one log().
    QStringList questions() { return log().first; }
};

LineResult answer(const char* display, bool derived = false)
{
    // The detail and the variable stay unset, which is how the case "bare amount drops the detail"
    // asks for no detail.
    return {.kind = Kind::Answer, .display = QString::fromUtf8(display), .derived = derived};
}

const LineResult textLine{.kind = Kind::Text};
// A result with nothing set, so expecting it also says that the blank line shows no subtotal.
const LineResult blankLine{};
const LineResult commentLine{.kind = Kind::Comment};

// Lets the tables hold plain literals, and decodes them as UTF-8 for signs such as × and −.
QStringList lines(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts)
        out.append(QString::fromUtf8(t));
    return out;
}

} // namespace

// The exact texts the engine composes, in the order it asks them.
TEST(Pipeline, ComposesTheseQuestions)
{
    // In the first case everything after the number is taken as the unit: 20 is followed by "kg in
    // lb", so " in kg in lb" is added to the line. Only then is the line asked as it was typed.
    // For "20 kg" the same step gives "20 kg in kg".
    const struct {
        const char* name;
        QStringList sheet;
        Sign sign;
        QStringList questions;
    } cases[] = {
        {"number and unit is asked as a conversion first", lines({"20 kg in lb"}), Sign::Define,
         lines({"20 kg in lb in kg in lb", "20 kg in lb"})},
        {"bare amount", lines({"$1,200"}), Sign::Define, lines({"$1,200", "$1200 * 1"})},
        {"sum of a block", lines({"1,200", "300", "sum"}), Sign::Define, lines({"1,200", "300", "1200 + 300"})},
        {"average asks the sum, then the share", lines({"10", "20", "avg"}), Sign::Define,
         lines({"10", "20", "10 + 20", "(30) / 2"})},
        {"continuation of the last answer", lines({"20 kg", "in lb"}), Sign::Define,
         lines({"20 kg in kg", "in lb", "20 kg in lb"})},
        {"dangling phrase joins the next line", lines({"15 % off", "200"}), Sign::Define,
         lines({"15 % off", "15 % off 200"})},
        {"refused name under equals reads the whole line", lines({"pi = 3"}), Sign::Equals,
         lines({"3", "pi = 3"})},
        {"references put values in", lines({"250", "40", "@1 - @2"}), Sign::Define, lines({"250", "40", "250 - 40"})},
        {"negative values keep their sign", lines({"-3", "@1^2"}), Sign::Define, lines({"-3", "(-3)^2"})},
        {"operators are made plain", lines({"3 × 4", "10 − 4", "8 ÷ 2"}), Sign::Define,
         lines({"3 * 4", "10 - 4", "8 / 2"})},
        {"aggregate word inside an expression", lines({"100", "200", "total * 2"}), Sign::Define,
         lines({"100", "200", "100 + 200", "(300) * 2"})},
        {"a continuation below a total continues the total", lines({"100", "200", "total", "* 2"}), Sign::Define,
         lines({"100", "200", "100 + 200", "300 * 2"})},
        {"a name keeps its value beside the block's aggregate", lines({"100", "total := 5", "total * 2"}),
         Sign::Define, lines({"100", "5", "total * 2"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine and log for each case, so no question of an earlier sheet can satisfy a
        // later one.
        Recorder r;
        r.run(c.sheet, c.sign);
        const QStringList asked = r.questions();
        // Every expected question is asked, in this order.
        qsizetype at = 0;
        for (const QString& q : c.questions) {
            // The search starts after the previous match, so a question listed twice must be asked
            // twice. Other questions may lie between, and a missing one leaves the position where
            // it was, so the rest are still looked for.
            const qsizetype found = asked.indexOf(q, at);
            EXPECT_GE(found, 0) << "not asked: " << q.toStdString() << "\nasked: " << asked.join(" | ").toStdString();
            if (found >= 0)
                at = found + 1;
        }
    }
}

TEST(Pipeline, ResultsOfTheReadings)
{
    // One engine serves all the cases: each run first resets the script's names and last answer,
    // so the sheets don't affect each other.
    Recorder r;
    // The two dangling phrases differ by a space. The fixture answers "15% of" with an error, so
    // 200 stands alone; it has no reply to "15 % of", which stays text and joins the next line as
    // 15 % of 200, which is 30. References count from one and include comment lines, so @2 below a
    // comment and a 5 reads the 5.
    const struct {
        const char* name;
        QStringList sheet;
        QList<LineResult> expected;
    } cases[] = {
        {"conversion", lines({"20 kg in lb"}), {answer("44.0925 lb")}},
        {"bare amount drops the detail", lines({"$1,200"}), {answer("$1,200.00")}},
        {"continuation is derived", lines({"20 kg", "in lb"}), {answer("20 kg"), answer("44.0925 lb", true)}},
        {"a blank line ends the continuation", lines({"20 kg", "", "in lb"}), {answer("20 kg"), blankLine, textLine}},
        {"a comment does not end it", lines({"20 kg", "# note", "in lb"}),
         {answer("20 kg"), commentLine, answer("44.0925 lb", true)}},
        {"dangling phrase", lines({"15% of", "200"}), {{.kind = Kind::Error, .detail = QStringLiteral("Of what?")}, answer("200")}},
        {"phrase with no reply waits", lines({"15 % of", "200"}), {textLine, answer("30")}},
        {"a comment cancels the join", lines({"15 % of", "# note", "200"}), {textLine, commentLine, answer("200")}},
        {"references to lines above only", lines({"5", "@3", "@2"}), {answer("5"), textLine, textLine}},
        {"comment lines keep line numbers", lines({"# c", "5", "@2 * 2"}), {commentLine, answer("5"), answer("10", true)}},
        {"a note with an aggregate word stays a note", lines({"1", "2", "total apples"}),
         {answer("1"), answer("2"), textLine}},
        {"an aggregate's failing question keeps its error", lines({"1", "2", "sum / 0"}),
         {answer("1"), answer("2"), {.kind = Kind::Error, .detail = QStringLiteral("Can't divide by zero")}}},
        {"error with its detail", lines({"bad"}), {{.kind = Kind::Error, .detail = QStringLiteral("Not a number\nTry 42")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.run(c.sheet).lines, c.expected);
    }
}

TEST(Pipeline, SubtotalsCloseBlocks)
{
    Recorder r;
    const LineResult subtotal3{
        .kind = Kind::Subtotal, .display = QStringLiteral("3"), .detail = QStringLiteral("subtotal of 2 lines")};

    // The blank line takes the first block's subtotal, 1 + 2. The second block has no blank line
    // below it, so its 3 + 4 can only come back as the trailing subtotal.
    auto e = r.run(lines({"1", "2", "", "3", "4"}), Sign::Define, true);
    EXPECT_EQ(e.lines, (QList<LineResult>{answer("1"), answer("2"), subtotal3, answer("3"), answer("4")}));
    ASSERT_TRUE(e.trailingSubtotal);
    EXPECT_EQ(e.trailingSubtotal->display, QStringLiteral("7"));

    // A closing blank line shows the subtotal instead of the trailing one.
    e = r.run(lines({"1", "2", ""}), Sign::Define, true);
    EXPECT_EQ(e.lines.back(), subtotal3);
    EXPECT_FALSE(e.trailingSubtotal);

    // Off: a plain blank line.
    e = r.run(lines({"1", "2", ""}), Sign::Define, false);
    EXPECT_EQ(e.lines.back(), blankLine);

    // A reference to a blank line reads its subtotal.
    e = r.run(lines({"1", "2", "", "@3 * 2"}), Sign::Define, true);
    // The blank third line holds the subtotal 3, so the reference gives 3 * 2, marked as derived.
    EXPECT_EQ(e.lines.back(), answer("6", true));

    // No subtotal for a single value, a total line or a derived line.
    for (const auto& sheet : {lines({"1", "# c", ""}), lines({"1", "2", "sum", ""}), lines({"1", "2", "@1", ""})}) {
        SCOPED_TRACE(sheet.join(" | ").toStdString());
        EXPECT_EQ(r.run(sheet, Sign::Define, true).lines.back(), blankLine);
    }
    // Blank lines alone hold no values, so there is nothing to total at the end either.
    EXPECT_FALSE(r.run(lines({"", "", ""}), Sign::Define, true).trailingSubtotal);
}

TEST(Pipeline, NamesAndTheLastAnswer)
{
    Recorder r;
    // The second line differs from the name in case and must still find it. Its detail shows the
    // stored value, without the thousands comma that the display keeps.
    auto e = r.run(lines({"rent := 2,400", "Rent"}));
    ASSERT_EQ(e.lines.size(), 2);
    EXPECT_EQ(e.lines[0], (LineResult{.kind = Kind::Assignment, .display = QStringLiteral("2,400"), .variable = QStringLiteral("rent")}));
    EXPECT_EQ(e.lines[1].display, QStringLiteral("2,400"));
    EXPECT_EQ(e.lines[1].detail, QStringLiteral("rent := 2400"));
    const auto [questions, calls] = r.log();
    EXPECT_TRUE(calls.contains(QStringLiteral("vars rent=2400")));
    EXPECT_TRUE(calls.contains(QStringLiteral("ans 2400")));

    // Bare-name details follow the sign.
    EXPECT_EQ(r.run(lines({"rent: 5", "rent"}), Sign::Colon).lines[1].detail, QStringLiteral("rent: 5"));
    EXPECT_EQ(r.run(lines({"rent = 5", "rent"}), Sign::Equals).lines[1].detail, QStringLiteral("rent = 5"));

    // A refused name: a message under ":=", the script told again at once.
    r.log();
    e = r.run(lines({"kg := 5"}));
    EXPECT_EQ(e.lines[0], (LineResult{.kind = Kind::Error,
                                      .detail = QStringLiteral("“kg” is a word reckonette already reads, so it can't be a name"),
                                      .variable = QStringLiteral("kg")}));
    // The first three calls open the run. Then kg=5 is tried, the script refuses the name, and the
    // names are sent again without it; an empty set is sent as "vars ", not as the null of the
    // reset.
    EXPECT_EQ(r.log().second, (QStringList{QStringLiteral("sign :="), QStringLiteral("vars null"), QStringLiteral("ans null"),
                                           QStringLiteral("vars kg=5"), QStringLiteral("vars ")}));
    // Under ":" the refused name reads as a label.
    EXPECT_EQ(r.run(lines({"kg: 5"}), Sign::Colon).lines[0], answer("5"));

    // A naming line without an answer is an error without a message.
    EXPECT_EQ(r.run(lines({"x := nonsense"})).lines[0],
              (LineResult{.kind = Kind::Error, .variable = QStringLiteral("x")}));
}

TEST(Pipeline, NameThatMentionsItselfStoresItsValue)
{
    Recorder r;
    // The second line mentions the name it sets. The old value goes in, in brackets, before the
    // new one is stored, so x becomes ($5) + $1 and doesn't refer to itself; the third line then
    // reads $6.00.
    const auto e = r.run(lines({"x := $5", "x := x + $1", "x"}));
    ASSERT_EQ(e.lines.size(), 3);
    EXPECT_EQ(e.lines[1].kind, Kind::Assignment);
    EXPECT_EQ(e.lines[2].display, QStringLiteral("$6.00"));
    EXPECT_EQ(e.lines[2].detail, QStringLiteral("x := ($5) + $1"));
}

TEST(Pipeline, LastAnswerGoesToTheScript)
{
    Recorder r;
    r.run(lines({"1,234.5", "", "+5%", "$1,200"}));
    const auto calls = r.log().second;
    // The last answer is told without its comma, and only once in this sheet. No line follows
    // $1,200, and its value doesn't appear among the calls.
    EXPECT_EQ(calls.filter(QStringLiteral("ans ")), (QStringList{QStringLiteral("ans null"), QStringLiteral("ans 1234.5")}));
}

TEST(Pipeline, ShortSumsAreAskedWholeAndLongOnesRunOn)
{
    QTemporaryDir data;
    QTemporaryDir resources;
    TestSupport::stageScript(QStringLiteral("running-sum.js"), resources.path());
    CalcEngine engine(false, TestSupport::offlineEngine(data.path(), resources.path()));
    // Ten digits a value: twenty make a question of 257 characters, forty
    // one of 517.
    const QString value = QStringLiteral("1000000000");
    QStringList sheet = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("sum"), QString()};
    for (int i = 0; i < 20; ++i)
        sheet.append(value);
    sheet.append(QStringLiteral("sum"));
    for (int i = 0; i < 20; ++i)
        sheet.append(value);
    sheet.append(QStringLiteral("sum"));
    sheet.append(value);
    sheet.append(QStringLiteral("sum"));

    const auto results = engine.evaluateNow(sheet, Sign::Define, false);
    // A sum without a display reads as an empty string and fails its comparison, instead of
    // throwing.
    const auto sumAt = [&](qsizetype line) { return results[line].display.value_or(QString()); };
    EXPECT_EQ(sumAt(2), QStringLiteral("3"));
    EXPECT_EQ(sumAt(24), QStringLiteral("20000000000"));
    EXPECT_EQ(sumAt(45), QStringLiteral("40000000000"));
    EXPECT_EQ(sumAt(47), QStringLiteral("41000000000"));
    const auto log = engine.evaluateNow({QStringLiteral("?log")}, Sign::Define, false).front().display;
    // The question of 257 characters is still asked whole, the one of 517 is not. The forty values
    // are then added up afresh as a running sum, and the last sum adds just its one new value to
    // that.
    EXPECT_EQ(log, QStringLiteral("whole 2\nwhole 20\nrunning 40 fresh\nrunning 1"));
}

TEST(Pipeline, AggregatesOverTheBlock)
{
    Recorder r;
    // A null display makes a total that shows no value and only carries a message in its detail.
    const auto total = [](const char* display, const char* detail) {
        return LineResult{.kind = Kind::Total,
                          .display = display ? std::optional(QString::fromUtf8(display)) : std::nullopt,
                          .detail = QString::fromUtf8(detail)};
    };
    // The median sorts first: 1, 3, 2 gives 2. With an even count it is the mean of the middle
    // two, so 1 to 4 gives (2 + 3) / 2 = 2.5. A line of text inside the block neither ends it nor
    // counts: 5, "buy milk" and 7 make 12 from 2 lines.
    const struct {
        QStringList sheet;
        LineResult expected;
    } cases[] = {
        {lines({"sum"}), total(nullptr, "No answers above to work from")},
        {lines({"1,200", "total"}), total("1,200", "sum of 1 line")},
        {lines({"1", "2", "3", "count"}), total("3", "answers above")},
        {lines({"7", "avg"}), total("7", "average of 1 line")},
        {lines({"1,000", "1000", "2000", "min"}), total("1,000", "min of 3 lines")},
        {lines({"2000", "1000", "2,000", "max"}), total("2,000", "max of 3 lines")},
        {lines({"1", "3", "2", "median"}), total("2", "median of 3 lines")},
        {lines({"1", "2", "3", "4", "median"}), total("2.5", "median of 4 lines")},
        {lines({"20 kg", "5", "min"}), total(nullptr, "The lines above are in different units")},
        {lines({"5", "buy milk", "7", "sum"}), total("12", "sum of 2 lines")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet.join(" | ").toStdString());
        EXPECT_EQ(r.run(c.sheet).lines.back(), c.expected);
    }
}

TEST(Pipeline, TotalAroundALine)
{
    Recorder r;
    // The first block comes to 1,500 and not 2,700, because the derived @1 belongs to the block
    // but isn't added.
    const auto e = r.run(lines({"1,200", "300", "@1", "", "5", "", "x"}), Sign::Define, true);
    const struct {
        qsizetype line;
        std::optional<QString> total;
    } cases[] = {
        {0, QStringLiteral("1,500")}, {-4, QStringLiteral("1,500")},
        {3, std::nullopt},            {4, QStringLiteral("5")},      {5, std::nullopt},
        {6, std::nullopt},            {99, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(BlockTotal::around(e.lines, e.totals, c.line), c.total);
    }
    // An empty sheet must not be indexed at all.
    EXPECT_EQ(BlockTotal::around({}, {}, 0), std::nullopt);
}

// Each block's total comes with the evaluation, whether or not subtotals
// are shown, from the sum the block keeps: a block's values are added up
// once, however many of its subtotal, its "sum" lines and its total need
// the sum.
TEST(Pipeline, EveryBlockCarriesItsTotal)
{
    Recorder r;
    using Totals = QList<BlockTotal>;
    // Both ends are included and count from zero. Lines that add nothing, such as comments, text
    // and derived lines, still lie within the block.
    const auto block = [](qsizetype first, qsizetype last, const char* total) {
        return BlockTotal{first, last, QString::fromUtf8(total)};
    };
    // A block with a single value needs no question, so the 5 in the first case adds no sum. In 1,
    // 2, sum, 4 the sum line asks for one and the block's total, 7, for another, as a value came
    // after it.
    const struct {
        QStringList sheet;
        bool autoSubtotals;
        Totals totals;
        qsizetype sums;   // questions that add values up
    } cases[] = {
        {lines({"1,200", "300", "@1", "", "5", "", "x"}), true, {block(0, 2, "1,500"), block(4, 4, "5")}, 1},
        {lines({"1,200", "300", "@1", "", "5", "", "x"}), false, {block(0, 2, "1,500"), block(4, 4, "5")}, 1},
        {lines({"1", "2", "", "3", "4", ""}), true, {block(0, 1, "3"), block(3, 4, "7")}, 2},
        {lines({"1", "2", "sum"}), false, {block(0, 2, "3")}, 1},
        {lines({"1", "2", "sum", "4"}), true, {block(0, 3, "7")}, 2},
        {lines({"# costs", "1", "buy milk", "2"}), true, {block(0, 3, "3")}, 1},
        {lines({"", "", "7", "", ""}), false, {block(2, 2, "7")}, 0},
        {lines({"x", "@5"}), true, {}, 0},
        {lines({""}), true, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet.join(" | ").toStdString() + (c.autoSubtotals ? " with subtotals" : ""));
        // Clears what earlier runs asked, so that the count below is for this sheet only.
        r.questions();
        const SheetEvaluation e = r.run(c.sheet, Sign::Define, c.autoSubtotals);
        EXPECT_EQ(e.totals, c.totals);
        const QStringList asked = r.questions();
        // No value in these sheets contains a plus, so a question with one must be a sum.
        EXPECT_EQ(std::count_if(asked.cbegin(), asked.cend(), [](const QString& q) { return q.contains(u'+'); }),
                  c.sums)
            << asked.join(" | ").toStdString();
    }

    // An engine that only answers (the terminal's) adds up no block that
    // shows no subtotal.
    Recorder answering(false);
    const SheetEvaluation e = answering.run(lines({"1", "2", "", "3", "4"}), Sign::Define, false);
    EXPECT_TRUE(e.totals.isEmpty());
    // The whole list is compared, so a single extra question for a sum would fail here.
    EXPECT_EQ(answering.questions(), lines({"1", "2", "3", "4"}));
}

TEST(Pipeline, EveryLineGetsOneResultWhateverItHolds)
{
    // Random sheets through the real script: one result per line, no hang,
    // no fault of the script.
    QTemporaryDir data;
    // Declared before the engine, whose log callback writes to it, so it outlives the engine.
    QStringList log;
    EngineOptions options = TestSupport::offlineEngine(data.path());
    options.log = [&log](const QString& line) { log.append(line); };
    CalcEngine engine(false, options);
    ASSERT_FALSE(engine.loadError());

    // Besides ordinary lines there are pieces meant to strain the reading: a line number too large
    // for 64 bits, unclosed brackets, a name defined by itself, an emoji, and lines of thousands
    // of digits, pluses or terms.
    const QStringList pieces = {
        QStringLiteral("12"), QStringLiteral("1,234.5"), QStringLiteral("rent := 2,400"), QStringLiteral("rent"),
        QStringLiteral("@1"), QStringLiteral("@999"), QStringLiteral("line2 * 3"), QStringLiteral("sum"),
        QStringLiteral("avg"), QStringLiteral("median"), QStringLiteral("total * 2"), QStringLiteral(""),
        QStringLiteral("# note"), QStringLiteral("// x"), QStringLiteral("buy milk"), QStringLiteral("15% of"),
        QStringLiteral("in lb"), QStringLiteral("+ 5"), QStringLiteral("x := x"), QStringLiteral("(((("),
        QStringLiteral("@99999999999999999999"), QStringLiteral("Label: 5"), QStringLiteral("−3 × 4 ÷ 2"),
        QStringLiteral("\xf0\x9f\x98\x80"), QStringLiteral("1 250 000 eur"), QStringLiteral("$1,200"),
        QString(5000, u'9'), QString(3000, u'+'), QStringLiteral("1 +").repeated(2000) + u'1',
    };
    // A fixed seed gives the same sheets on every run, so a failure can be repeated.
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The multiplication wraps at 32 bits, which is well defined for unsigned numbers. The low
        // bits of such a generator repeat after short cycles, so the lowest eight are dropped.
        return seed >> 8;
    };
    for (int sheet = 0; sheet < 60; ++sheet) {
        QStringList text;
        const int count = 1 + int(next() % 30);
        for (int i = 0; i < count; ++i)
            text.append(pieces[next() % pieces.size()]);
        for (Sign sign : Syntax::allSigns) {
            // The same sheet is read under each sign; sheets with an even number also show
            // subtotals.
            const auto e = engine.evaluateSheetNow(text, sign, sheet % 2 == 0);
            // Some pieces are thousands of characters long, so the message shows only the first
            // 300 of the sheet.
            ASSERT_EQ(e.lines.size(), text.size()) << text.join(u'\n').left(300).toStdString();
            ASSERT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString() << "\nin\n"
                                       << text.join(u'\n').left(300).toStdString();
        }
    }
}

// A run with a very long line collects the script's garbage after it; the
// script answers on as before, the long line included.
TEST(Pipeline, AVeryLongLineIsAnsweredAndTheScriptAnswersOnAfterIt)
{
    QTemporaryDir data;
    CalcEngine engine(false, TestSupport::offlineEngine(data.path()));
    // 60,000 times "1+" and a closing 1 add up to 60,001. With the 5 of the next line, the sum is
    // 60,006.
    const QStringList sheet = {QStringLiteral("1+").repeated(60000) + u'1', QStringLiteral("2 + 3"),
                               QStringLiteral("sum")};
    // The second round repeats the long line on a script that has already been through a
    // collection.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const auto lines = engine.evaluateNow(sheet, Sign::Define, false);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0].display, QStringLiteral("60,001"));
        EXPECT_EQ(lines[1].display, QStringLiteral("5"));
        EXPECT_EQ(lines[2].display, QStringLiteral("60,006"));
        // A short run of its own, to show that the script still answers once the long one has
        // ended.
        EXPECT_EQ(engine.evaluateNow({QStringLiteral("20 kg in g")}, Sign::Define, false).front().display,
                  QStringLiteral("20,000 g"));
    }
}

TEST(Pipeline, QueuedRunsThatWereSupersededAreSkipped)
{
    // Only its staged folders are used. Its engine is dropped below, because the completion queue
    // is an option given when an engine is built.
    Recorder r;
    // These three come before the engine because its completions use them from its own thread.
    std::mutex mutex;
    std::condition_variable done;
    QStringList delivered;
    // Completions arrive on "the main queue": here, straight on the engine's
    // thread, so the first one holds the queue until the test lets it go.
    r.engine.reset();
    EngineOptions options = TestSupport::offlineEngine(r.data.path(), r.resources.path());
    options.mainQueue = [&](std::function<void()> job) { job(); };
    CalcEngine engine(false, options);
    const auto deliver = [&](const QString& name) {
        // The name is copied, since the completion runs after the string passed in is gone; the
        // rest is shared by reference.
        return [&, name](SheetEvaluation) {
            std::lock_guard lock(mutex);
            delivered.append(name);
            done.notify_all();
        };
    };
    std::promise<void> running;
    std::promise<void> release;
    // A shared future can be copied, which the completion needs in order to be stored in a
    // std::function.
    std::shared_future<void> released = release.get_future().share();
    engine.evaluate({QStringLiteral("1")}, Sign::Define, false, [&, released](SheetEvaluation evaluation) {
        // The mutex is taken and let go inside this call, so it isn't held during the wait that
        // follows.
        deliver(QStringLiteral("running"))(std::move(evaluation));
        running.set_value();
        released.wait();
    });
    // Without this wait the first run might still be queued when the others arrive, and be skipped
    // itself.
    running.get_future().wait();
    // All three are queued while the engine's thread is held, so each one supersedes the one
    // before.
    for (const char* name : {"a", "b", "newest"})
        engine.evaluate({QStringLiteral("1")}, Sign::Define, false, deliver(QString::fromUtf8(name)));
    release.set_value();
    // The held run ends; of those waiting, only the newest follows.
    std::unique_lock lock(mutex);
    // The condition looks at the list itself, so a completion that came before the wait isn't
    // missed. Had a or b run, it would have been delivered ahead of the newest and would show in
    // the comparison.
    ASSERT_TRUE(done.wait_for(lock, TestSupport::hangLimit, [&] { return delivered.size() >= 2; }));
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("running"), QStringLiteral("newest")}));
}

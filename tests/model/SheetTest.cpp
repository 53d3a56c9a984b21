// SPDX-License-Identifier: MIT
#include "model/Defaults.h"
#include "model/Library.h"
#include "model/Preferences.h"
#include "model/Sheet.h"
#include "model/SheetDialogs.h"
#include "model/SheetEngine.h"
#include "model/Termination.h"

#include "support/FullDisk.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <deque>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

using Kind = LineResult::Kind;

// The case tables hold UTF-8 bytes, so "\xC3\x97" becomes the single character × here. Decoding
// them any other way would make the expected texts differ from what the model produces.
QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Fills in just the kind and the text. A test that needs a variable sets it on the returned value,
// as the one with "rent" does.
LineResult shown(const QString& display, Kind kind = Kind::Answer)
{
    return LineResult{kind, display, std::nullopt, std::nullopt, false};
}

// The display is absent, not an empty string. That is what marks a line without an answer: copying
// such a line beeps.
LineResult bare(Kind kind)
{
    return LineResult{kind, std::nullopt, std::nullopt, std::nullopt, false};
}

// Runs a pending timer's work now, as if its time had come.
void fire(QTimer* timer)
{
    // A failed ASSERT returns from this helper alone, not from the test that called it: the
    // failure is recorded, no timeout is sent and the test goes on.
    ASSERT_TRUE(timer->isActive());
    // The stop must come before the signal. A handler may start the timer again, as a retry that
    // fails once more does, and a stop afterwards would cancel that new wait. Without any stop,
    // the original wait would still be running after its work was done.
    timer->stop();
    // The signal is private to QTimer, so it is invoked by name. The timer lives in the test's own
    // thread, so the handlers connected directly have run by the time this returns and the caller
    // can check their effect on the next line.
    QMetaObject::invokeMethod(timer, "timeout");
}

QString readText(const QString& path)
{
    // A file that cannot be opened reads as "<missing>", which keeps it apart from an empty one:
    // comparing with QString() passes just for a file that exists and holds nothing.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// Holds every evaluation until the test completes it, in any order.
class FakeEngine : public SheetEngine {
public:
    // One call of evaluate that waits for its answer. Its place in `runs` is the order of asking,
    // and entries are never removed, so an index stays valid while later runs are added.
    struct Run {
        QStringList lines;
        Syntax::Sign sign;
        bool autoSubtotals;
        std::function<void(SheetEvaluation)> completion;
    };

    void evaluate(QStringList lines, Syntax::Sign sign, bool autoSubtotals,
                  std::function<void(SheetEvaluation)> completion) override
    {
        // The completion is stored and not called, so evaluate returns before there is any answer.
        // That gap is what the tests on stale and late answers work in.
        runs.push_back({std::move(lines), sign, autoSubtotals, std::move(completion)});
    }

    // Answers at once, without an entry in `runs`, and ignores the sign and the subtotal setting.
    // The counter lets a test prove that something was, or was not, evaluated on the spot.
    SheetEvaluation evaluateNow(const QStringList& lines, Syntax::Sign, bool) override
    {
        ++evaluatedNow;
        return answers(lines);
    }

    // Kept so that a test can call it and act as if new rates had arrived.
    void setOnRatesChanged(std::function<void()> callback) override { onRates = std::move(callback); }

    // Numbers answer themselves, blank lines are blank, anything else is
    // text; a block's total is the sum of its numbers.
    static SheetEvaluation answers(const QStringList& lines)
    {
        // `first`, `sum` and `any` describe the block being read and start over after a blank
        // line. For "1", "2", "", "5" the blank line at 2 closes the block as {0, 1, "3"} and the
        // end closes the next as {3, 3, "5"}. The trailing subtotal is left unset.
        SheetEvaluation evaluation;
        qsizetype first = 0;
        double sum = 0;
        bool any = false;
        // Runs one step past the last line, so that a block ending with the text is closed by the
        // same branch as one ending at a blank line. The size is tested first, which keeps
        // lines[i] from being read out of range in that extra step.
        for (qsizetype i = 0; i <= lines.size(); ++i) {
            if (i == lines.size() || lines[i].trimmed().isEmpty()) {
                // Asks whether a number was seen, not whether the sum differs from zero: a block
                // of "1" and "-1" has the total "0", while a block of text alone has none.
                if (any)
                    evaluation.totals.append({first, i - 1, QString::number(sum)});
                first = i + 1;
                sum = 0;
                any = false;
                // The extra step has no line of its own. Adding a result for it would break the
                // rule of one result for each line.
                if (i < lines.size())
                    evaluation.lines.append(bare(Kind::Blank));
                continue;
            }
            bool number = false;
            const double value = lines[i].toDouble(&number);
            if (number) {
                evaluation.lines.append(shown(lines[i].trimmed()));
                sum += value;
                any = true;
            } else {
                evaluation.lines.append(bare(Kind::Text));
            }
        }
        return evaluation;
    }

    // Answers the run from its own lines. The run stays in the list, so it can be completed again,
    // and at() throws for an index that does not exist instead of reading past the end.
    void complete(std::size_t run) { runs.at(run).completion(answers(runs.at(run).lines)); }
    void complete(std::size_t run, const SheetEvaluation& evaluation) { runs.at(run).completion(evaluation); }
    // With no runs yet, size() - 1 wraps around to the largest index and at() throws.
    void completeLast() { complete(runs.size() - 1); }

    std::vector<Run> runs;
    int evaluatedNow = 0;
    std::function<void()> onRates;
};

class ScriptedDialogs : public SheetDialogs {
public:
    bool confirm(const Question& question) override
    {
        // Recorded before the answer is chosen, so a test can count and read the questions even
        // when the reply comes from confirmAnswer.
        questions.push_back(question);
        if (answers.empty())
            return confirmAnswer;
        // Scripted answers are used up from the front. With {true, false} the first question is
        // confirmed, the second cancelled, and a third would get confirmAnswer.
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<QString> exportLocation(const QString& proposedName) override
    {
        // The proposed name is noted even when `location` is empty, so a cancelled export still
        // shows what was suggested.
        proposed = proposedName;
        return location;
    }
    std::optional<QString> exportFolder(const QString& acceptLabel) override
    {
        folderLabel = acceptLabel;
        return folder;
    }
    void beep() override { ++beeps; }

    // False stands for the Cancel button, so a question a test did not prepare for changes nothing
    // by itself.
    bool confirmAnswer = false;
    std::deque<bool> answers;   // the first questions' answers, then confirmAnswer
    std::vector<Question> questions;
    // No value means that the user cancelled the dialog; the same holds for `folder`.
    std::optional<QString> location;
    QString proposed;
    std::optional<QString> folder;
    QString folderLabel;
    int beeps = 0;
};

// Every test gets its own data folder, defaults file and settings; the
// sheet model runs on a fake engine unless a test asks for the real one.
class SheetTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, not of this list. `dir` must stay
    // declared before `defaults` and `preferences`, since both paths are built from it, the second
    // one through dataPath().
    SheetTest()
        : defaults(dir.filePath(QStringLiteral("defaults.ini")))
        , preferences(dataPath(), defaults)
    {
    }

    QString dataPath() const { return dir.filePath(QStringLiteral("data")); }
    QString sheetPath(const QString& id) const { return dataPath() + QStringLiteral("/sheets/") + id + QStringLiteral(".txt"); }

    // A sheet file whose time is `second` seconds into 2024, so that the
    // newest-first order does not depend on how fast the test runs.
    void put(const QString& id, const QString& text, int second = 0)
    {
        ASSERT_TRUE(TestSupport::writeFile(sheetPath(id), text.toUtf8()));
        QFile file(sheetPath(id));
        // Setting the time needs an open file. ReadWrite keeps the text just written, whereas
        // WriteOnly alone would truncate it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A larger `second` is a newer sheet. With A at 2 and B at 1, A comes first and is the one
        // the model opens when nothing else names a current sheet.
        file.setFileTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).addSecs(second),
                         QFileDevice::FileModificationTime);
    }

    Sheet::Setup setup()
    {
        // Tests take this setup, change the fields they care about and pass it to make(). It holds
        // plain pointers to the fixture's members, so a model must not outlive the fixture.
        Sheet::Setup setup;
        setup.dataFolder = dataPath();
        setup.defaults = &defaults;
        setup.preferences = &preferences;
        setup.engine = [this] {
            auto engine = std::make_unique<FakeEngine>();
            // Ownership leaves with the returned pointer. `fake` merely points at the engine made
            // last and must not be used once that engine is gone, nor in a test that replaces this
            // factory.
            fake = engine.get();
            return engine;
        };
        setup.dialogs = &dialogs;
        setup.openURL = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        setup.webSite = QStringLiteral("https://example.org/");
        return setup;
    }

    Sheet& make() { return make(setup()); }
    Sheet& make(Sheet::Setup setup)
    {
        // The new model is built completely before the old one is destroyed, so for a moment both
        // exist, and the old one may write its pending save after the new one has read the files.
        // Tests that need a clean break call sheet.reset() first. References from an earlier
        // make() are dead after this.
        sheet = std::make_unique<Sheet>(std::move(setup));
        return *sheet;
    }

    // Shows `text` with answers that the engine gives for it at once.
    void showAnswered(const QString& text, std::optional<SheetEvaluation> evaluation = std::nullopt)
    {
        // An equal text starts no run. The completion below then goes to the newest existing run
        // once more, which replaces the answers shown for the same text.
        sheet->setText(text);
        if (evaluation)
            fake->complete(fake->runs.size() - 1, *evaluation);
        else
            fake->completeLast();
    }

    // Members are destroyed in reverse order: `sheet` goes first, while the dialogs, preferences
    // and defaults it points to, and the folder that its last save goes to, still exist.
    QTemporaryDir dir;
    Defaults defaults;
    Preferences preferences;
    ScriptedDialogs dialogs;
    std::vector<QUrl> opened;
    FakeEngine* fake = nullptr;
    std::unique_ptr<Sheet> sheet;
};

// Evaluation

TEST_F(SheetTest, StartEvaluatesASheetWithTextTwiceAndShowsOnlyTheSecond)
{
    put(QStringLiteral("A"), QStringLiteral("1\n2"));
    Sheet& s = make();
    // Both runs are for the same text, so the invented words "first" and "second" are needed below
    // to tell whose answers are shown.
    ASSERT_EQ(fake->runs.size(), 2u);
    EXPECT_EQ(s.text(), QStringLiteral("1\n2"));
    EXPECT_EQ(fake->runs[1].lines, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    fake->complete(1, SheetEvaluation{{shown("second"), shown("second")}, std::nullopt});
    // Created after the second run was completed, so it counts just what the outdated first run
    // causes, which must be nothing.
    QSignalSpy results(&s, &Sheet::resultsChanged);
    fake->complete(0, SheetEvaluation{{shown("first"), shown("first")}, std::nullopt});
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(s.results().value(0).display, QStringLiteral("second"));
}

TEST_F(SheetTest, StartWithABlankSheetEvaluatesOnce)
{
    put(QStringLiteral("A"), QString());
    make();
    EXPECT_EQ(fake->runs.size(), 1u);
    // A blank text is one empty line, not zero lines.
    EXPECT_EQ(fake->runs[0].lines, QStringList{QString()});
}

TEST_F(SheetTest, AStaleCompletionIsIgnoredWhicheverArrivesFirst)
{
    for (const bool newerFirst : {false, true}) {
        SCOPED_TRACE(newerFirst ? "newer first" : "older first");
        put(QStringLiteral("A"), QString());
        Sheet& s = make();
        s.setText(QStringLiteral("1"));
        s.setText(QStringLiteral("1\n2\n3"));
        // Counted from the end, because the start adds runs of its own. The last but one belongs
        // to "1" and the last to "1\n2\n3".
        const std::size_t older = fake->runs.size() - 2;
        const std::size_t newer = fake->runs.size() - 1;
        // The older run would answer one line with the total 1 and no trailing subtotal. These
        // three lines, subtotal and total all differ from that, so a mix-up shows in at least one
        // of the checks at the end.
        const SheetEvaluation newest{
            {shown("1"), shown("2"), shown("3")}, shown("6", Kind::Subtotal), {{0, 2, q("6")}}};

        if (newerFirst) {
            fake->complete(newer, newest);
            QSignalSpy results(&s, &Sheet::resultsChanged);
            QSignalSpy total(&s, &Sheet::totalChanged);
            fake->complete(older);
            EXPECT_EQ(results.count(), 0);
            EXPECT_EQ(total.count(), 0);
        } else {
            // In this order the older answers arrive while the newer are still awaited. They must
            // be dropped even though nothing better is on screen yet.
            QSignalSpy results(&s, &Sheet::resultsChanged);
            fake->complete(older);
            EXPECT_EQ(results.count(), 0);
            fake->complete(newer, newest);
        }
        EXPECT_EQ(s.results(), newest.lines);
        EXPECT_EQ(s.trailingSubtotal(), newest.trailingSubtotal);
        EXPECT_EQ(s.total(), QStringLiteral("6"));
    }
}

TEST_F(SheetTest, ResultsAreCurrentOnlyOnceTheNewestEvaluationArrived)
{
    put(QStringLiteral("A"), QString());
    Sheet& s = make();
    fake->completeLast();
    EXPECT_TRUE(s.resultsCurrent());

    s.setText(QStringLiteral("1"));
    // Two edits give two runs: the one at size() - 2 is for "1" and the last one for "1\n2".
    s.setText(QStringLiteral("1\n2"));
    EXPECT_FALSE(s.resultsCurrent());
    fake->complete(fake->runs.size() - 2);   // the older text's answers never count
    EXPECT_FALSE(s.resultsCurrent());
    fake->completeLast();
    EXPECT_TRUE(s.resultsCurrent());

    // Fresh rates evaluate the same text again: the shown answers may change.
    fake->onRates();
    EXPECT_FALSE(s.resultsCurrent());
    fake->completeLast();
    EXPECT_TRUE(s.resultsCurrent());
}

TEST_F(SheetTest, AnEqualTextStartsNothing)
{
    put(QStringLiteral("A"), QStringLiteral("12"));
    Sheet& s = make();
    // Read after the start, which has already evaluated this text, so that just the effect of
    // setText is measured.
    const auto runs = fake->runs.size();
    QSignalSpy text(&s, &Sheet::textChanged);
    s.setText(QStringLiteral("12"));
    EXPECT_EQ(fake->runs.size(), runs);
    EXPECT_EQ(text.count(), 1);   // still announced
}

TEST_F(SheetTest, AChangeOfLinesIsTheTextWithThoseLinesReplaced)
{
    put(QStringLiteral("A"), QString());
    Sheet& s = make();
    s.setText(QStringLiteral("1\n2\n3\n4"));
    // The changes build on each other: each starts from the text the one before left. The third,
    // for example, takes "0" and "3" out of "1\n2\n0\n3\n4" and puts "03" in their place. The
    // fourth has `first` equal to the line count, 4, and removes nothing, which appends.
    const struct {
        qsizetype first;
        qsizetype removed;
        QStringList lines;
        const char* text;
    } changes[] = {
        {1, 1, {q("20")}, "1\n20\n3\n4"},                 // a key
        {1, 1, {q("2"), q("0")}, "1\n2\n0\n3\n4"},          // Return
        {2, 2, {q("03")}, "1\n2\n03\n4"},                 // lines joined
        {4, 0, {QString(), q("5")}, "1\n2\n03\n4\n\n5"},   // lines after the last
        {0, 6, {QString()}, ""},                           // everything deleted
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.text);
        const auto runs = fake->runs.size();
        QSignalSpy text(&s, &Sheet::textChanged);
        ASSERT_TRUE(s.editLines(c.first, c.removed, c.lines));
        EXPECT_EQ(s.text(), q(c.text));
        // Checked against a fresh split of the text, so a line count kept in step with the edits
        // cannot drift from it. After the last change both are 1, for the empty text.
        EXPECT_EQ(s.lineCount(), s.text().split(u'\n').size());
        EXPECT_EQ(text.count(), 1);
        // One edit means one evaluation, even when it replaces several lines.
        ASSERT_EQ(fake->runs.size(), runs + 1);
        EXPECT_EQ(fake->runs.back().lines, s.text().split(u'\n'));
    }
    s.saveNow();
    // The file must exist and be empty; a missing one would read as "<missing>".
    EXPECT_EQ(readText(sheetPath(QStringLiteral("A"))), QString());

    s.setText(q("a\nb"));
    const auto runs = fake->runs.size();
    // The same line again is no change; lines that are not there change nothing.
    EXPECT_TRUE(s.editLines(1, 1, {q("b")}));
    EXPECT_EQ(fake->runs.size(), runs);
    // Against the two lines "a" and "b": a negative start, a range whose end 1 + 2 lies past the
    // last line, a start beyond the end although it removes nothing, and a negative count. A start
    // of 2 with nothing removed would be an append.
    for (const auto& [first, removed] : {std::pair{-1, 1}, {1, 2}, {3, 0}, {0, -1}}) {
        EXPECT_FALSE(s.editLines(first, removed, {q("x")})) << first << "," << removed;
        EXPECT_EQ(s.text(), q("a\nb"));
    }
    EXPECT_FALSE(s.editLines(0, 2, {}));   // a text has at least one line
    EXPECT_EQ(fake->runs.size(), runs);
    // Writes what the model holds, to show that the refused edits left no trace in the text that
    // gets saved either.
    s.saveNow();
    EXPECT_EQ(readText(sheetPath(QStringLiteral("A"))), q("a\nb"));
}

TEST_F(SheetTest, AppliedAnswersPublishNamesAndTheTotalOfTheCurrentLine)
{
    Sheet& s = make();
    s.setCurrentLine(3);
    LineResult rent = shown("2,400", Kind::Assignment);
    // Names come from the results, not from reading the text: this field is what puts "rent" into
    // names().
    rent.variable = QStringLiteral("rent");
    showAnswered(QStringLiteral("rent := 2,400\nrent / 3\n\n5"),
                 SheetEvaluation{{rent, shown("800"), bare(Kind::Blank), shown("5")},
                                 std::nullopt,
                                 {{0, 1, q("3,200")}, {3, 3, q("5")}}});
    EXPECT_EQ(s.names(), QSet<QString>{QStringLiteral("rent")});
    EXPECT_EQ(s.total(), QStringLiteral("5"));
}

TEST_F(SheetTest, MovingTheCaretRecomputesTheTotalOnlyWhenTheLineChanges)
{
    Sheet& s = make();
    showAnswered(QStringLiteral("1\n2\n\n5"));
    EXPECT_EQ(s.total(), QStringLiteral("3"));
    QSignalSpy total(&s, &Sheet::totalChanged);
    const auto runs = fake->runs.size();

    s.setCurrentLine(0);
    EXPECT_EQ(total.count(), 0);
    s.setCurrentLine(3);
    EXPECT_EQ(total.count(), 1);
    EXPECT_EQ(s.total(), QStringLiteral("5"));
    s.setCurrentLine(2);
    EXPECT_EQ(s.total(), std::nullopt);
    // The evaluation brought the totals: the engine is asked nothing.
    EXPECT_EQ(fake->runs.size(), runs);
    EXPECT_EQ(fake->evaluatedNow, 0);
}

TEST_F(SheetTest, CaretMovedWhileAnswersAreOnTheirWayGetsTheTotalWithThem)
{
    Sheet& s = make();
    showAnswered(QStringLiteral("1\n2"));
    s.setText(QStringLiteral("1\n2\n\n5"));
    QSignalSpy total(&s, &Sheet::totalChanged);

    s.setCurrentLine(3);
    EXPECT_EQ(total.count(), 0);   // the old answers would give a stale total
    EXPECT_EQ(s.total(), QStringLiteral("3"));
    // The line menu meanwhile shows the shown answers' total, without
    // waiting for the engine.
    EXPECT_EQ(s.blockTotal(0), QStringLiteral("3"));
    EXPECT_EQ(fake->evaluatedNow, 0);
    fake->completeLast();
    EXPECT_EQ(s.total(), QStringLiteral("5"));
    EXPECT_EQ(s.blockTotal(0), QStringLiteral("3"));
    EXPECT_EQ(s.blockTotal(2), std::nullopt);
}

TEST_F(SheetTest, SettingsAndFreshRatesEvaluateAgainWithTheCurrentValues)
{
    Sheet& s = make();
    s.setText(QStringLiteral("a: 1"));
    const auto runs = fake->runs.size();

    preferences.setNameSign(Syntax::Sign::Colon);
    // Waits in the event loop, as the change of a setting need not have reached the engine when
    // the setter returns. Comparing with exactly one more run also catches a setting that starts
    // two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake->runs.size() == runs + 1; }, TestSupport::hangMs));
    EXPECT_EQ(fake->runs.back().sign, Syntax::Sign::Colon);

    preferences.setAutoSubtotals(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake->runs.size() == runs + 2; }, TestSupport::hangMs));
    EXPECT_FALSE(fake->runs.back().autoSubtotals);

    ASSERT_TRUE(fake->onRates);
    fake->onRates();
    // Checked without waiting: the engine's callback must start the evaluation before it returns.
    EXPECT_EQ(fake->runs.size(), runs + 3);
    EXPECT_EQ(fake->runs.back().lines, QStringList{QStringLiteral("a: 1")});
}

TEST_F(SheetTest, TheClockEvaluatesAgain)
{
    Sheet::Setup quick = setup();
    quick.refresh = std::chrono::milliseconds(50);
    make(std::move(quick));
    const auto runs = fake->runs.size();
    // Two more runs show that the clock repeats. The test is "at least", since several ticks may
    // pass between two looks at the count.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake->runs.size() >= runs + 2; }, TestSupport::hangMs));
}

TEST_F(SheetTest, FinderOpensAtStartWhenTheEnvironmentAsks)
{
    for (const bool set : {false, true}) {
        SCOPED_TRACE(set);
        // The presence of the variable is what counts, so it is set without any content.
        if (set)
            qputenv("RECKONETTE_FIND", QByteArray());
        else
            qunsetenv("RECKONETTE_FIND");
        EXPECT_EQ(make().finding(), set);
    }
    // The environment belongs to the whole process; left set, the variable would open the finder
    // in the tests that follow.
    qunsetenv("RECKONETTE_FIND");
}

TEST_F(SheetTest, AnswerColumnStateLivesInTheDefaults)
{
    // Written before the model is made, so the checks show what it reads from the file's values at
    // its start.
    defaults.setFlag(QStringLiteral("answersHidden"), true);
    defaults.setNumber(QStringLiteral("answerColumn"), 180);
    Sheet& s = make();
    EXPECT_TRUE(s.answersHidden());
    EXPECT_EQ(s.column(), 180);

    // Zero is a stored width and differs from no width: 0 stays in the defaults as 0, while
    // nullopt removes the entry.
    s.setColumn(0);
    EXPECT_EQ(defaults.number(QStringLiteral("answerColumn")), 0);
    s.setColumn(std::nullopt);
    EXPECT_FALSE(defaults.number(QStringLiteral("answerColumn")).has_value());
    s.setAnswersHidden(false);
    EXPECT_EQ(defaults.flag(QStringLiteral("answersHidden")), false);

    // Values that are not what they should be read as absent.
    const QString odd = dir.filePath(QStringLiteral("odd.ini"));
    ASSERT_TRUE(TestSupport::writeFile(odd, "[General]\nanswerColumn=wide\nanswersHidden=maybe\n"));
    Defaults oddDefaults(odd);
    Sheet::Setup setupOdd = setup();
    setupOdd.defaults = &oddDefaults;
    Sheet& fresh = make(std::move(setupOdd));
    EXPECT_FALSE(fresh.column().has_value());
    EXPECT_FALSE(fresh.answersHidden());
    // `oddDefaults` is local and goes at the end of this body, before the fixture's members do.
    // The model points to it and has to be released first.
    sheet.reset();
}

// Saving

TEST_F(SheetTest, TwoEditsApartWriteOnceTheSecondText)
{
    put(QStringLiteral("A"), QStringLiteral("old"));
    Sheet::Setup slow = setup();
    slow.save = TestSupport::hangLimit;   // its time comes when the test says
    // Raised along with the pause; otherwise the default limit of two seconds could write "first"
    // in a slow run.
    slow.saveAtLatest = TestSupport::hangLimit;
    Sheet& s = make(std::move(slow));
    QSignalSpy writes(&s.library(), &Library::docsChanged);

    s.setText(QStringLiteral("first"));
    // Gives anything the first edit may have queued a chance to run, so that a write made too
    // early is seen by the check on "old" below.
    QCoreApplication::processEvents();
    s.setText(QStringLiteral("second"));
    EXPECT_EQ(readText(sheetPath(QStringLiteral("A"))), QStringLiteral("old"));
    EXPECT_EQ(s.saveTimer().intervalAsDuration(), TestSupport::hangLimit);

    fire(&s.saveTimer());
    // A second write still waiting in the event queue would be delivered here and raise the count
    // to 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(readText(sheetPath(QStringLiteral("A"))), QStringLiteral("second"));
    EXPECT_FALSE(s.saveTimer().isActive());   // nothing left of the first edit's save
}

TEST_F(SheetTest, TypingThatNeverPausesIsStillSavedEveryFewSeconds)
{
    EXPECT_EQ(Sheet::Setup().saveAtLatest, std::chrono::seconds(2));
    put(QStringLiteral("A"), QStringLiteral("old"));
    Sheet::Setup quick = setup();
    quick.save = std::chrono::seconds(30);   // the pause never comes
    quick.saveAtLatest = std::chrono::milliseconds(200);
    Sheet& s = make(std::move(quick));
    QSignalSpy writes(&s.library(), &Library::docsChanged);

    // Started before the first edit, so the measured time cannot come out shorter than the model's
    // own wait.
    QElapsedTimer clock;
    clock.start();
    qint64 firstWrite = -1;
    // A new text about every 10 ms never lets the 30 second pause run out, so the writes counted
    // here come from the upper limit of 200 ms. The loop ends at the second write, or at the hang
    // limit if none come.
    for (int key = 0; writes.count() < 2 && clock.elapsed() < TestSupport::hangMs; ++key) {
        s.setText(QStringLiteral("typed ") + QString::number(key));
        QTest::qWait(10);
        if (firstWrite < 0 && writes.count() > 0)
            firstWrite = clock.elapsed();
    }
    EXPECT_EQ(writes.count(), 2);
    // Not before the limit; a coarse timer may fire up to 5% early.
    EXPECT_GE(firstWrite, 190);
    // Each write holds what was on screen when it was made.
    EXPECT_TRUE(readText(sheetPath(QStringLiteral("A"))).startsWith(u"typed "));
    // The library's copy and the file must hold the same text, whichever of the typed ones was
    // current at the last write.
    EXPECT_EQ(s.library().current().text, readText(sheetPath(QStringLiteral("A"))));
}

TEST_F(SheetTest, SaveNowWritesAtOnceAndTheDelayedSaveNeverRuns)
{
    put(QStringLiteral("A"), QStringLiteral("old"));
    Sheet::Setup slow = setup();
    slow.save = TestSupport::hangLimit;
    Sheet& s = make(std::move(slow));
    s.setText(QStringLiteral("typed"));
    // Makes sure there was a delayed save to cancel; without this the last check would also pass
    // if none had ever been set.
    ASSERT_TRUE(s.saveTimer().isActive());
    s.saveNow();
    EXPECT_EQ(readText(sheetPath(QStringLiteral("A"))), QStringLiteral("typed"));
    // A delayed save still to come would write "typed" over a newer text.
    EXPECT_FALSE(s.saveTimer().isActive());
}

TEST_F(SheetTest, ReleasingTheModelWritesThePendingSave)
{
    put(QStringLiteral("A"), QStringLiteral("old"));
    // The event loop does not run between the edit and the release, so the delayed save has no
    // chance: the text can reach the file just through the model's destruction.
    make().setText(QStringLiteral("last words"));
    sheet.reset();
    EXPECT_EQ(readText(sheetPath(QStringLiteral("A"))), QStringLiteral("last words"));
}

TEST_F(SheetTest, AFailedSaveSaysSoAndIsTriedAgain)
{
    put(QStringLiteral("A"), QStringLiteral("old"));
    Sheet::Setup quick = setup();
    quick.saveRetry = std::chrono::milliseconds(300);
    Sheet& s = make(std::move(quick));

    // A folder where the sheet's file should go makes every write fail.
    ASSERT_TRUE(QFile::remove(sheetPath(QStringLiteral("A"))));
    ASSERT_TRUE(QDir().mkpath(sheetPath(QStringLiteral("A"))));
    s.setText(QStringLiteral("kept"));
    s.saveNow();
    EXPECT_EQ(s.flash(), QStringLiteral("Couldn't save the sheet"));
    EXPECT_TRUE(s.flashWarns());

    // From here nothing calls save any more, so the text can arrive just through the retry, 300 ms
    // after the failure.
    ASSERT_TRUE(QDir().rmdir(sheetPath(QStringLiteral("A"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return readText(sheetPath(QStringLiteral("A"))) == u"kept"; }, TestSupport::hangMs));
}

TEST_F(SheetTest, AFileChangedElsewhereIsKeptAndTheFooterSaysSo)
{
    put(QStringLiteral("A"), QStringLiteral("old"));
    Sheet& s = make();
    // Written after the model has read "old", so at the save the file no longer holds what the
    // model last knew of it.
    ASSERT_TRUE(TestSupport::writeFile(sheetPath(QStringLiteral("A")), "their text"));
    s.setText(QStringLiteral("ours"));
    s.saveNow();

    EXPECT_EQ(readText(sheetPath(QStringLiteral("A"))), QStringLiteral("ours"));
    EXPECT_EQ(s.text(), QStringLiteral("ours"));
    EXPECT_EQ(s.flash(), QStringLiteral("Changed elsewhere: kept as a sheet of its own"));
    EXPECT_TRUE(s.flashWarns());
    // The id of the sheet made for the other text is not known in advance, so it is looked up by
    // its text. The assertion after it keeps a failed search from dereferencing end().
    const QList<Library::Doc>& docs = s.library().docs();
    const auto kept = std::find_if(docs.begin(), docs.end(),
                                   [](const Library::Doc& doc) { return doc.text == u"their text"; });
    ASSERT_NE(kept, docs.end());
    EXPECT_EQ(readText(sheetPath(kept->id)), QStringLiteral("their text"));
}

// A full disk, two ways: the save fails as any failed save does (the
// warning, the retries, the question at quit), the file keeps what it held,
// and the text reaches it once there is room again.
TEST_F(SheetTest, AFullDiskIsAFailedSaveAndTheFileKeepsItsText)
{
    // 8205 characters against the 12 already stored, so a file cut short is told apart from both
    // the old text and the whole new one.
    const QString longer = QStringLiteral("rent := 2500\n") + QString(8192, u'#');
    for (const auto way : FullDisk::Filling::ways) {
        SCOPED_TRACE(FullDisk::Filling::nameOf(way));
        // Ends the model of the round before, with its timers, so that it does nothing while this
        // round's disk is being filled.
        sheet.reset();
        QTemporaryDir own;
        // Gives nothing when this way cannot be used where the test runs, and the round is left
        // out. `own` is declared earlier, so the filling is undone before its folder is deleted.
        const auto disk = FullDisk::Filling::orSkipped(way, own.path());
        if (!disk)
            continue;
        const QString file = QDir(own.path()).filePath(QStringLiteral("sheets/A.txt"));
        ASSERT_TRUE(TestSupport::writeFile(file, "rent := 2400"));
        Sheet::Setup onDisk = setup();
        onDisk.dataFolder = own.path();
        onDisk.saveRetry = TestSupport::hangLimit;   // its time comes when the test says
        Sheet& s = make(std::move(onDisk));
        s.setText(longer);

        ASSERT_TRUE(disk->fill());
        s.saveNow();
        EXPECT_EQ(s.flash(), QStringLiteral("Couldn't save the sheet"));
        EXPECT_TRUE(s.flashWarns());
        EXPECT_TRUE(s.retryTimer().isActive());
        // The dialogs outlive the rounds; without this the count below would include the question
        // of the round before.
        dialogs.questions.clear();
        dialogs.confirmAnswer = false;
        EXPECT_FALSE(s.mayQuit());
        EXPECT_EQ(dialogs.questions.size(), 1u);
        // Room alone must change nothing. The old text is read after this step and before the
        // retry, so the new text can be credited to the retry.
        ASSERT_TRUE(disk->makeRoom());
        EXPECT_EQ(readText(file), QStringLiteral("rent := 2400"));

        fire(&s.retryTimer());
        EXPECT_EQ(readText(file), longer);
        // Once the text is stored there is nothing left to try, and the timer must not go on.
        EXPECT_FALSE(s.retryTimer().isActive());
    }
}

// A sheet archived while its save failed is tried again, though the sheet
// on screen saves, until its text reaches its file in the archive.
TEST_F(SheetTest, AnArchivedSheetThatCouldNotBeSavedIsTriedAgain)
{
    const QString longer = QStringLiteral("rent := 2500\n") + QString(8192, u'#');
    for (const auto way : FullDisk::Filling::ways) {
        SCOPED_TRACE(FullDisk::Filling::nameOf(way));
        sheet.reset();
        QTemporaryDir own;
        const auto disk = FullDisk::Filling::orSkipped(way, own.path());
        if (!disk)
            continue;
        const QDir dir(own.path());
        ASSERT_TRUE(TestSupport::writeFile(dir.filePath(QStringLiteral("sheets/A.txt")), "rent := 2400"));
        ASSERT_TRUE(TestSupport::writeFile(dir.filePath(QStringLiteral("sheets/B.txt")), "beta"));
        // Names A as the sheet to open, whatever the times of the two files are.
        ASSERT_TRUE(TestSupport::writeFile(dir.filePath(QStringLiteral("current-sheet")), "A"));
        Sheet::Setup onDisk = setup();
        onDisk.dataFolder = own.path();
        onDisk.saveRetry = TestSupport::hangLimit;
        Sheet& s = make(std::move(onDisk));
        s.setText(longer);

        ASSERT_TRUE(disk->fill());
        // The save that goes before the move fails here, yet the sheet moves: its old file lands
        // in the archive and the typed text stays in memory, marked as unsaved.
        s.archive(QStringLiteral("A"));
        EXPECT_EQ(s.text(), QStringLiteral("beta"));
        // The sheet on screen is stored; the archived one still waits.
        fire(&s.retryTimer());
        ASSERT_TRUE(disk->makeRoom());
        EXPECT_TRUE(s.library().isUnsaved(QStringLiteral("A")));
        EXPECT_EQ(readText(dir.filePath(QStringLiteral("sheets/archive/A.txt"))), QStringLiteral("rent := 2400"));

        // fire() demands a running timer, so this also shows that the failed retry above set the
        // next one.
        fire(&s.retryTimer());
        EXPECT_EQ(readText(dir.filePath(QStringLiteral("sheets/archive/A.txt"))), longer);
        EXPECT_FALSE(s.library().isUnsaved(QStringLiteral("A")));
        EXPECT_FALSE(s.retryTimer().isActive());
    }
}

// A recovery file is written with the same care: a place whose disk is full
// passes the text on to the next, and only a file written whole is named.
TEST_F(SheetTest, ARecoveryFileGoesWhereItCanBeWrittenWhole)
{
    put(QStringLiteral("A"), QStringLiteral("old"));
    const QString sheets = dataPath() + QStringLiteral("/sheets");
    const QString longer = QStringLiteral("rent := 2500\n") + QString(8192, u'#');
    for (const auto way : FullDisk::Filling::ways) {
        SCOPED_TRACE(FullDisk::Filling::nameOf(way));
        QTemporaryDir full;
        QTemporaryDir next;
        const auto disk = FullDisk::Filling::orSkipped(way, full.path());
        if (!disk)
            continue;
        const QString first = QDir(full.path()).filePath(QStringLiteral("reckonette"));
        const QString second = QDir(next.path()).filePath(QStringLiteral("reckonette"));
        Sheet::Setup withPlaces = setup();
        // The places are tried in this order: the first lies on the disk that gets filled, the
        // second does not.
        withPlaces.recovery = {{first}, {second}};
        Sheet& s = make(std::move(withPlaces));
        // The model has loaded its sheet by now. Putting a plain file where the sheets folder was
        // makes a normal save impossible, so rescue() has to turn to the recovery places.
        ASSERT_TRUE(QDir(sheets).removeRecursively());
        ASSERT_TRUE(TestSupport::writeFile(sheets, "in the way"));
        s.setText(longer);

        ASSERT_TRUE(disk->fill());
        const Sheet::Rescued rescued = s.rescue();
        ASSERT_TRUE(disk->makeRoom());
        // Hidden files are listed too, so that a partly written temporary file left behind would
        // also fail the test.
        EXPECT_EQ(QDir(first).entryList(QDir::Files | QDir::Hidden), QStringList());
        const QStringList kept = QDir(second).entryList(QDir::Files | QDir::Hidden);
        if (way == FullDisk::Filling::Way::FileSystem) {
            // The next place has room.
            EXPECT_EQ(rescued, Sheet::Rescued::Kept);
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(readText(QDir(second).filePath(kept.first())), longer);
        } else {
            // No place may hold a file that large.
            EXPECT_EQ(rescued, Sheet::Rescued::Lost);
            EXPECT_EQ(kept, QStringList());
        }
        // Released while the file is still in the way, so whatever it tries to write at its end
        // cannot become a sheet for the next round.
        sheet.reset();
        ASSERT_TRUE(QFile::remove(sheets));
    }
}

// A sheet whose file is a link goes on as a sheet of its own; the link and
// what it leads to stay, and the footer says so as for a file changed
// elsewhere.
TEST_F(SheetTest, ALinkedSheetGoesOnAsASheetOfItsOwn)
{
    QTemporaryDir outside;
    const QString target = QDir(outside.path()).filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(TestSupport::writeFile(target, "notes"));
    put(QStringLiteral("A"), QStringLiteral("alpha"));
    // QFile::link takes the existing file first and the name of the link second. The file next to
    // it, "current-sheet", then makes the linked sheet the one that opens.
    ASSERT_TRUE(QFile::link(target, sheetPath(QStringLiteral("L"))));
    ASSERT_TRUE(TestSupport::writeFile(dataPath() + QStringLiteral("/current-sheet"), "L"));
    Sheet& s = make();
    ASSERT_EQ(s.text(), QStringLiteral("notes"));

    s.setText(QStringLiteral("ours"));
    s.saveNow();
    EXPECT_EQ(s.flash(), QStringLiteral("Changed elsewhere: kept as a sheet of its own"));
    EXPECT_TRUE(s.flashWarns());
    EXPECT_EQ(s.text(), QStringLiteral("ours"));
    // The text goes on under a new id. Writing to L would have changed the notes outside the data
    // folder or replaced the link, and the last two checks rule out both.
    EXPECT_NE(s.library().currentID(), QStringLiteral("L"));
    EXPECT_EQ(readText(sheetPath(s.library().currentID())), QStringLiteral("ours"));
    EXPECT_EQ(readText(target), QStringLiteral("notes"));
    EXPECT_EQ(QFile::symLinkTarget(sheetPath(QStringLiteral("L"))), target);
}

// A quit the user asked for, while a file where the sheets folder goes
// makes every write fail, even for root. Quitting anyway keeps the text
// in a recovery file, and asks again when no place takes it.
TEST_F(SheetTest, AQuitAsksOnlyWhileTheSheetCannotBeWritten)
{
    put(QStringLiteral("A"), QStringLiteral("old"));
    const QString sheets = dataPath() + QStringLiteral("/sheets");
    QTemporaryDir root;
    const QString kept = QDir(root.path()).filePath(QStringLiteral("state/reckonette"));
    ASSERT_TRUE(TestSupport::writeFile(QDir(root.path()).filePath(QStringLiteral("file")), "not a folder"));
    // A path that runs through a plain file: no folder can be created there, whatever rights the
    // process has.
    const QString unusable = QDir(root.path()).filePath(QStringLiteral("file/reckonette"));
    const QString first = QStringLiteral("If you quit now, the unsaved changes go to a recovery file.");
    const QString second = QStringLiteral("No recovery file could be written; quitting now loses them.");
    // One way a quit can go: `answers` are the user's replies in order, `place` the single
    // recovery place, `quits` what mayQuit() must return, and `recovered` whether a recovery file
    // must be there afterwards.
    struct Case {
        const char* name;
        bool writable;
        std::deque<bool> answers;
        QString place;
        bool quits;
        QStringList asked;   // the informative texts
        bool recovered;
    };
    // In the fourth case the user first agrees to quit, the recovery file then fails, and the
    // second question is cancelled, so the application stays. In the second case no file may
    // appear, as one is written just after the user has agreed.
    const Case cases[] = {
        {"saved", true, {}, kept, true, {}, false},
        {"unsaved, cancelled", false, {false}, kept, false, {first}, false},
        {"unsaved, quit anyway", false, {true}, kept, true, {first}, true},
        {"nowhere to keep it, cancelled", false, {true, false}, unusable, false, {first, second}, false},
        {"nowhere to keep it, quit anyway", false, {true, true}, unusable, true, {first, second}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet::Setup withPlace = setup();
        withPlace.recovery = {{c.place}};
        Sheet& s = make(std::move(withPlace));
        if (!c.writable) {
            ASSERT_TRUE(QDir(sheets).removeRecursively());
            ASSERT_TRUE(TestSupport::writeFile(sheets, "in the way"));
        }
        // The name of the case serves as its text, so a file left over from another round cannot
        // pass for this one.
        s.setText(q(c.name));
        dialogs.questions.clear();
        dialogs.answers = c.answers;
        EXPECT_EQ(s.mayQuit(), c.quits);
        QStringList asked;
        for (const SheetDialogs::Question& question : dialogs.questions) {
            asked.append(question.informativeText);
            EXPECT_EQ(question.destructiveButton, QStringLiteral("Quit Anyway"));
            EXPECT_EQ(question.cancelButton, QStringLiteral("Cancel"));
        }
        EXPECT_EQ(asked, c.asked);
        if (!dialogs.questions.empty()) {
            EXPECT_EQ(dialogs.questions.front().message, QStringLiteral("The sheet couldn't be saved"));
        }
        if (dialogs.questions.size() > 1) {
            EXPECT_EQ(dialogs.questions.back().message, QStringLiteral("The changes couldn't be kept"));
        }
        // Looks into the usable folder even when the case names the unusable one. A folder that
        // does not exist lists as empty.
        const QStringList files = QDir(kept).entryList(QDir::Files);
        if (c.recovered) {
            ASSERT_EQ(files.size(), 1);
            EXPECT_EQ(readText(QDir(kept).filePath(files.first())), q(c.name));
            // The next rounds expect to find nothing here.
            ASSERT_TRUE(QDir(kept).removeRecursively());
        } else {
            EXPECT_EQ(files, QStringList());
        }
        if (c.writable)
            EXPECT_EQ(readText(sheetPath(QStringLiteral("A"))), q(c.name));
        else
            ASSERT_TRUE(QFile::remove(sheets));
    }
}

// A signal or the session's end, which cannot ask: the text goes to the
// first place that takes it, a new file private to the user.
TEST_F(SheetTest, AnEndThatCannotAskKeepsTheTextInARecoveryFile)
{
    put(QStringLiteral("A"), QStringLiteral("old"));
    const QString sheets = dataPath() + QStringLiteral("/sheets");
    QTemporaryDir root;
    // Builds paths below the test's own root, so the three kinds of place lie side by side and
    // vanish together.
    const auto at = [&](const char* name) { return QDir(root.path()).filePath(QString::fromUtf8(name)); };
    ASSERT_TRUE(TestSupport::writeFile(at("file"), "not a folder"));
    const QString unusable = at("file/reckonette");
    struct Case {
        const char* name;
        // The second field of a place marks it as shared with other users. There the text goes
        // into a new folder of its own, not straight into the place.
        QList<Recovery::Place> places;
        QString folder;   // where the file goes; a new one inside it for a shared place
        bool shared;
    };
    const Case cases[] = {
        {"the state folder", {{at("state/reckonette")}, {at("cache/reckonette")}, {at("tmp"), true}},
         at("state/reckonette"), false},
        {"the cache folder after an unusable state folder",
         {{unusable}, {at("cache/reckonette")}, {at("tmp"), true}}, at("cache/reckonette"), false},
        {"the temporary folder last", {{unusable}, {unusable}, {at("tmp"), true}}, at("tmp"), true},
    };
    // The temporary folder exists beforehand, as it would on a real system. The state and cache
    // folders do not, so those rounds also show that a private place is created when needed.
    ASSERT_TRUE(QDir().mkpath(at("tmp")));
    const QString text = QStringLiteral("rent := 2400\nrent / 3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet::Setup withPlaces = setup();
        withPlaces.recovery = c.places;
        Sheet& s = make(std::move(withPlaces));
        ASSERT_TRUE(QDir(sheets).removeRecursively());
        ASSERT_TRUE(TestSupport::writeFile(sheets, "in the way"));
        s.setText(text);

        EXPECT_EQ(s.rescue(), Sheet::Rescued::Kept);
        QString folder = c.folder;
        if (c.shared) {
            const QStringList made = QDir(c.folder).entryList({QStringLiteral("reckonette-*")}, QDir::Dirs);
            ASSERT_EQ(made.size(), 1);
            folder = QDir(c.folder).filePath(made.first());
            struct stat info {};
            ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
            // The mask keeps the permission bits with the set-id and sticky bits and drops the
            // file type. 0700 lets nobody but the owner list or enter the folder.
            EXPECT_EQ(info.st_mode & 07777, 0700u);
        }
        const QStringList files = QDir(folder).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        // The name begins with the sheet's first line, with the colon replaced by a dash: "rent :=
        // 2400" gives "rent -= 2400". The time of recovery follows, and the sheet's id, A, comes
        // last.
        EXPECT_TRUE(files.first().startsWith(QStringLiteral("rent -= 2400 (recovered "))) << files.first().toStdString();
        EXPECT_TRUE(files.first().endsWith(QStringLiteral(") A.txt"))) << files.first().toStdString();
        const QString file = QDir(folder).filePath(files.first());
        EXPECT_EQ(readText(file), text);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        // Readable and writable by the owner alone, in the private places as well, where the
        // folder's own mode is not checked.
        EXPECT_EQ(info.st_mode & 07777, 0600u);

        // Kept once: a second end with the same text only says where it is.
        EXPECT_EQ(s.rescue(), Sheet::Rescued::Kept);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);

        // Once the sheet can be written, nothing is kept aside.
        ASSERT_TRUE(QFile::remove(sheets));
        // The result is Saved, as the text has now reached the sheet's own file. The recovery file
        // from before is left in place, so the count stays at 1.
        EXPECT_EQ(s.rescue(), Sheet::Rescued::Saved);
        EXPECT_EQ(readText(sheetPath(QStringLiteral("A"))), text);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
        sheet.reset();
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
}

// Flash and copies

TEST_F(SheetTest, EachMessageClearsItselfAfterItWasShown)
{
    EXPECT_EQ(Sheet::Setup().flash, std::chrono::seconds(3));
    struct Case {
        const char* first;
        const char* second;
        bool goneWithTheFirstClearing;
    };
    // The same text twice goes with the first clearing; a different second
    // text stays until its own. The clearings' time comes when the test
    // says, in the order they were set.
    const Case cases[] = {{"a", "b", false}, {"a", "a", true}};
    // Each clearing remembers the text it was set for and removes the message just when that text
    // is still shown. For "a" then "b" the first clearing finds "b" and leaves it; for "a" then
    // "a" it matches and the message goes early.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        Sheet::Setup slow = setup();
        slow.flash = TestSupport::hangLimit;
        Sheet& s = make(std::move(slow));
        s.copy(QString(), q(c.first));
        QCoreApplication::processEvents();
        s.copy(QString(), q(c.second));
        EXPECT_EQ(s.flash(), q(c.second));
        ASSERT_EQ(s.flashClearings().size(), 2);
        EXPECT_EQ(s.flashClearings().first()->intervalAsDuration(), TestSupport::hangLimit);

        fire(s.flashClearings().first());
        EXPECT_EQ(s.flash().has_value(), !c.goneWithTheFirstClearing);
        // A clearing leaves the list once it has run, so the second message's clearing is now the
        // first entry.
        ASSERT_EQ(s.flashClearings().size(), 1);
        fire(s.flashClearings().first());
        EXPECT_FALSE(s.flash().has_value());
        EXPECT_TRUE(s.flashClearings().isEmpty());
    }
}

TEST_F(SheetTest, CopiesPutPlainTextOnTheClipboard)
{
    struct Case {
        const char* name;
        const char* text;
        SheetEvaluation evaluation;
        std::function<void(Sheet&)> act;
        const char* clipboard;
        const char* flash;
    };
    const Case cases[] = {
        {"reference resolved", "12\n@1 \xC3\x97 2", {{shown("12"), shown("24")}, std::nullopt},
         [](Sheet& s) { s.copyLineWithAnswer(1); }, "12 \xC3\x97 2 = 24", "Copied the line"},
        {"one line trimmed", "  rent / 3  ", {{shown("800")}, std::nullopt},
         [](Sheet& s) { s.copyLineWithAnswer(0); }, "rent / 3 = 800", "Copied the line"},
        {"sheet keeps spaces", "  rent / 3  \n@2 + 1", {{shown("800"), shown("1")}, std::nullopt},
         [](Sheet& s) { s.copyAll(); }, "  rent / 3   = 800\n@2 + 1 = 1", "Copied the sheet"},
        {"subtotals", "10\n20\n", {{shown("10"), shown("20"), shown("30", Kind::Subtotal)}, shown("5", Kind::Subtotal)},
         [](Sheet& s) { s.copyAll(); }, "10 = 10\n20 = 20\ntotal = 30\ntotal = 5", "Copied the sheet"},
        {"plain copy", "", {{bare(Kind::Blank)}, std::nullopt},
         [](Sheet& s) { s.copy(QStringLiteral("42")); }, "42", "Copied 42"},
    };
    Sheet& s = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showAnswered(q(c.text), c.evaluation);
        c.act(s);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), q(c.clipboard));
        EXPECT_EQ(s.flash(), q(c.flash));
        EXPECT_FALSE(s.flashWarns());
    }
}

TEST_F(SheetTest, CopyingALineWithoutAnAnswerBeepsAndChangesNothing)
{
    Sheet& s = make();
    showAnswered(QStringLiteral("12\nnote"));
    // Gives the clipboard and the message known contents, so that "unchanged" can be checked.
    s.copy(QStringLiteral("before"), QStringLiteral("shown"));
    s.copyLineWithAnswer(1);
    s.copyLineWithAnswer(7);
    EXPECT_EQ(dialogs.beeps, 2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(s.flash(), QStringLiteral("shown"));
}

TEST_F(SheetTest, OpenOnWebSendsTheExpressionAfterTheSiteAddress)
{
    struct Case {
        const char* name;
        const char* text;
        bool allowed;
        const char* site;
        const char* opened;   // nullptr: nothing opened
    };
    // In the first case the name and ":=" are dropped, × is sent as "*" and spaces are encoded,
    // which leaves "$8 * 3" after the "#". The second gives the site without its final slash and
    // expects exactly one in the result.
    const Case cases[] = {
        {"expression", "price := $8 \xC3\x97 3", true, "https://example.org/", "https://example.org/#$8%20*%203"},
        {"comment opens the root", "# groceries", true, "https://example.org", "https://example.org/"},
        {"switched off", "2 + 2", false, "https://example.org/", nullptr},
        {"plain http refused", "2 + 2", true, "http://example.org/", nullptr},
        {"no address", "2 + 2", true, "not an address", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The preferences belong to the fixture and keep their value from round to round, so each
        // case sets its own.
        preferences.setOpenInBrowser(c.allowed);
        Sheet::Setup site = setup();
        site.webSite = q(c.site);
        Sheet& s = make(std::move(site));
        showAnswered(q(c.text), SheetEvaluation{{shown("$24", Kind::Assignment)}, std::nullopt});
        opened.clear();
        s.openOnWeb(0);
        if (!c.opened) {
            EXPECT_TRUE(opened.empty());
            continue;
        }
        ASSERT_EQ(opened.size(), 1u);
        // Compared in encoded form, because the readable form of a QUrl may show "%20" as a space
        // and hide a wrong encoding.
        EXPECT_EQ(opened[0].toEncoded(), QByteArray(c.opened));
    }
}

// Sheet commands

TEST_F(SheetTest, TypingThenArchivingWithinTheSaveDelayArchivesTheTypedText)
{
    put(QStringLiteral("A"), QStringLiteral("old"), 2);
    put(QStringLiteral("B"), QStringLiteral("other"), 1);
    Sheet::Setup slow = setup();
    slow.save = TestSupport::hangLimit;
    Sheet& s = make(std::move(slow));
    ASSERT_EQ(s.library().currentID(), QStringLiteral("A"));
    s.setFinding(true);
    s.setText(QStringLiteral("typed"));
    // The sheet on screen has to be written before its file moves. Otherwise the archive would get
    // "old" and the typed text would be lost or end up in the sheet shown next.
    s.archive(QStringLiteral("A"));

    EXPECT_EQ(readText(dataPath() + QStringLiteral("/sheets/archive/A.txt")), QStringLiteral("typed"));
    EXPECT_EQ(s.text(), QStringLiteral("other"));
    EXPECT_TRUE(s.finding());
    // A save still to come writes the sheet now shown, never "typed", into B.
    if (s.saveTimer().isActive())
        fire(&s.saveTimer());
    EXPECT_EQ(readText(sheetPath(QStringLiteral("B"))), QStringLiteral("other"));
}

TEST_F(SheetTest, CommandsShowTheCurrentSheetAndCloseOrKeepTheFinder)
{
    put(QStringLiteral("A"), QStringLiteral("a"), 3);
    put(QStringLiteral("B"), QStringLiteral("b"), 2);
    Sheet& s = make();
    // A line other than 0, so that the check below can show that a command puts the caret back at
    // the start.
    s.setCurrentLine(4);

    s.setFinding(true);
    EXPECT_EQ(s.target(), std::nullopt);   // nothing highlighted
    s.setFinderChoice(QStringLiteral("B"));
    EXPECT_EQ(s.target(), QStringLiteral("B"));

    // A is on screen and B is highlighted: B leaves the live sheets while the finder stays open
    // for the next choice.
    s.toggleArchive(QStringLiteral("B"));   // live: archived, finder stays
    EXPECT_EQ(s.library().archived().value(0).id, QStringLiteral("B"));
    EXPECT_TRUE(s.finding());
    EXPECT_EQ(s.currentLine(), 0);

    s.setFindingArchive(true);
    // With the finder on the archive, opening also takes the sheet out of it, makes it current and
    // closes the finder. The target is then the sheet on screen, no longer the highlighted one.
    s.open(QStringLiteral("B"));   // from the archive: brought back first
    EXPECT_EQ(s.library().currentID(), QStringLiteral("B"));
    EXPECT_EQ(s.text(), QStringLiteral("b"));
    EXPECT_FALSE(s.finding());
    EXPECT_EQ(s.target(), QStringLiteral("B"));

    s.askNewSheet();
    const QString blank = s.library().currentID();
    EXPECT_EQ(s.text(), QString());
    s.setFinding(true);
    // The current sheet is still blank, so no second one is made; the id stays the same and the
    // finder closes.
    s.askNewSheet();   // the blank sheet serves
    EXPECT_EQ(s.library().currentID(), blank);
    EXPECT_FALSE(s.finding());

    s.askFinding();
    EXPECT_TRUE(s.finding());
}

TEST_F(SheetTest, ConfirmDeleteCancelledChangesNothing)
{
    put(QStringLiteral("A"), QStringLiteral("# Rent\n2400"), 2);
    put(QStringLiteral("B"), QStringLiteral("b"), 1);
    Sheet& s = make();
    // Leaves a save pending, which a cancelled question must neither hurry nor drop.
    s.setText(QStringLiteral("# Rent\n2400\n3"));
    dialogs.confirmAnswer = false;
    s.confirmDelete(QStringLiteral("A"));

    ASSERT_EQ(dialogs.questions.size(), 1u);
    // The title comes from the first line without its "# ", in typographic quotes.
    EXPECT_EQ(dialogs.questions[0].message, q("Delete \xE2\x80\x9CRent\xE2\x80\x9D?"));
    EXPECT_EQ(dialogs.questions[0].informativeText,
              QStringLiteral("The sheet and everything on it go. This can't be undone."));
    EXPECT_EQ(dialogs.questions[0].destructiveButton, QStringLiteral("Delete"));
    EXPECT_EQ(dialogs.questions[0].cancelButton, QStringLiteral("Cancel"));
    // Not even saved: the file is as it was, and the pending save still comes.
    EXPECT_EQ(readText(sheetPath(QStringLiteral("A"))), QStringLiteral("# Rent\n2400"));
    EXPECT_EQ(s.library().docs().size(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return readText(sheetPath(QStringLiteral("A"))) == u"# Rent\n2400\n3"; }, TestSupport::hangMs));

    // An id that belongs to no sheet asks no question, so the count stays at 1.
    s.confirmDelete(QStringLiteral("nothing"));
    EXPECT_EQ(dialogs.questions.size(), 1u);
}

TEST_F(SheetTest, ConfirmDeleteConfirmedKeepsAnOpenFinderOpen)
{
    put(QStringLiteral("A"), QStringLiteral("a"), 2);
    put(QStringLiteral("B"), QStringLiteral("b"), 1);
    Sheet& s = make();
    s.setFinding(true);
    dialogs.confirmAnswer = true;
    s.confirmDelete(QStringLiteral("A"));
    EXPECT_FALSE(QFile::exists(sheetPath(QStringLiteral("A"))));
    // The deleted sheet was the one on screen, so the next one takes its place while the finder
    // stays as it was.
    EXPECT_EQ(s.text(), QStringLiteral("b"));
    EXPECT_TRUE(s.finding());
}

// Export

TEST_F(SheetTest, ExportUsesTheShownAnswersOnlyWhenTheyBelongToTheText)
{
    put(QStringLiteral("A"), QStringLiteral("1\n2"), 2);
    put(QStringLiteral("B"), QStringLiteral("7"), 1);
    Sheet& s = make();
    fake->completeLast();
    const auto shownAnswers = [](const char* a, const char* b) {
        return SheetEvaluation{{shown(q(a)), shown(q(b))}, std::nullopt};
    };
    // The text equals the one on screen, so no run starts and the newest one is completed again.
    // The words "one" and "two" could never come from the fake, which would answer 1 and 2, so the
    // export shows whose answers it used.
    showAnswered(QStringLiteral("1\n2"), shownAnswers("one", "two"));

    // Current answers: used as shown, no evaluation.
    EXPECT_EQ(s.exported(QStringLiteral("A")), QStringLiteral("1  = one\n2  = two"));
    EXPECT_EQ(fake->evaluatedNow, 0);

    // Same line count, answers of the previous text still shown.
    s.setText(QStringLiteral("1\n3"));
    EXPECT_EQ(s.exported(QStringLiteral("A")), QStringLiteral("1  = 1\n3  = 3"));
    EXPECT_EQ(fake->evaluatedNow, 1);
    EXPECT_EQ(readText(sheetPath(QStringLiteral("A"))), QStringLiteral("1\n3"));   // saved first

    // Another sheet is always evaluated.
    EXPECT_EQ(s.exported(QStringLiteral("B")), QStringLiteral("7  = 7"));
    EXPECT_EQ(fake->evaluatedNow, 2);
    EXPECT_EQ(s.exported(QStringLiteral("nothing")), std::nullopt);
}

TEST_F(SheetTest, ExportWritesTheChosenFileAndSaysSo)
{
    put(QStringLiteral("A"), QStringLiteral("# Rent: May?\n12"));
    Sheet& s = make();
    const QString target = dir.filePath(QStringLiteral("out/rent.txt"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("out"))));

    dialogs.location = std::nullopt;   // cancelled
    s.exportSheet(QStringLiteral("A"));
    // The proposal is made from the title "Rent: May?" with the colon and the question mark
    // replaced by dashes.
    EXPECT_EQ(dialogs.proposed, QStringLiteral("Rent- May-.txt"));
    EXPECT_FALSE(s.flash().has_value());

    dialogs.location = target;
    s.exportSheet(QStringLiteral("A"));
    EXPECT_EQ(readText(target), QStringLiteral("# Rent: May?\n12  = 12"));
    EXPECT_EQ(s.flash(), QStringLiteral("Exported rent.txt"));

    // The folder does not exist and is not created for the user; the failed write ends in a beep.
    dialogs.location = dir.filePath(QStringLiteral("missing/folder/x.txt"));
    s.exportSheet(QStringLiteral("A"));
    EXPECT_EQ(dialogs.beeps, 1);
}

TEST_F(SheetTest, ExportAllNamesFilesBesideThoseInTheFolder)
{
    // "Notes.txt" is already there and names are compared without regard to case, so "notes"
    // becomes "notes 2" and "NOTES", finding 2 taken as well, becomes "NOTES 3". C is blank and D
    // is archived, so neither is exported: two sheets, three files in the folder.
    put(QStringLiteral("A"), QStringLiteral("notes\n1"), 3);
    put(QStringLiteral("B"), QStringLiteral("NOTES\n2"), 2);
    put(QStringLiteral("C"), QStringLiteral(" \n\t"), 1);
    put(QStringLiteral("D"), QStringLiteral("archived"), 0);
    const QString folder = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(TestSupport::writeFile(folder + QStringLiteral("/Notes.txt"), "mine"));
    Sheet& s = make();
    s.archive(QStringLiteral("D"));

    dialogs.folder = folder;
    s.exportAll();
    EXPECT_EQ(dialogs.folderLabel, QStringLiteral("Export Here"));
    EXPECT_EQ(readText(folder + QStringLiteral("/Notes.txt")), QStringLiteral("mine"));
    EXPECT_EQ(readText(folder + QStringLiteral("/notes 2.txt")), QStringLiteral("notes\n1  = 1"));
    EXPECT_EQ(readText(folder + QStringLiteral("/NOTES 3.txt")), QStringLiteral("NOTES\n2  = 2"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(s.flash(), QStringLiteral("Exported 2 sheets"));

    // A folder that cannot be written to counts nothing, in the plural.
    ASSERT_TRUE(TestSupport::writeFile(dir.filePath(QStringLiteral("file")), "x"));
    dialogs.folder = dir.filePath(QStringLiteral("file"));
    s.exportAll();
    EXPECT_EQ(s.flash(), QStringLiteral("Exported 0 sheets"));

    // Deletes without asking. A is now the one live sheet with text, which brings out the singular
    // in the message.
    s.deleteSheet(QStringLiteral("B"));
    dialogs.folder = dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(*dialogs.folder));
    s.exportAll();
    EXPECT_EQ(s.flash(), QStringLiteral("Exported 1 sheet"));

    dialogs.folder = std::nullopt;
    // A cancelled dialog must leave the earlier message alone, so it is compared with itself and
    // not with nothing.
    const auto before = s.flash();
    s.exportAll();
    EXPECT_EQ(s.flash(), before);
}

// With the real engine

TEST_F(SheetTest, RealEngineAnswersTheSheet)
{
    put(QStringLiteral("A"), QStringLiteral("2 + 3\n4"));
    // Fresh rates: a build with the real rates addresses asks no service.
    ASSERT_TRUE(TestSupport::writeFile(dataPath() + QStringLiteral("/rates.json"),
                                       "{\"at\":" + QByteArray::number(QDateTime::currentSecsSinceEpoch())
                                           + ",\"rates\":{\"rates\":{},\"crypto\":{}}}"));
    Sheet::Setup real = setup();
    // An empty factory makes the model use its own engine. `fake` is not set in this test.
    real.engine = {};
    Sheet& s = make(std::move(real));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.results().size() == 2; }, TestSupport::hangMs));
    EXPECT_EQ(s.results()[0].display, QStringLiteral("5"));
    EXPECT_EQ(s.total(), QStringLiteral("9"));

    s.setText(QStringLiteral("x := 6\n10 / 4"));
    // Both texts have two lines, so the number of results would not show when the new answers
    // arrive. The name "x" can come just from the second text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.names().contains(QStringLiteral("x")); }, TestSupport::hangMs));
    EXPECT_EQ(s.results().value(1).display, QStringLiteral("2.5"));
}

// Ending the application

TEST_F(SheetTest, TerminationWritesThePendingSave)
{
    put(QStringLiteral("A"), QStringLiteral("old"));
    Sheet& s = make();
    // Set from the callback, to prove that it ran and that the status 3 is not a coincidence.
    bool before = false;
    // The status it gives is the one the process ends with.
    ASSERT_TRUE(Termination::install([&] {
        before = true;
        return 3;
    }));
    s.setText(QStringLiteral("typed just now"));
    // Raised from a timer, so that the event loop is already running when the signal arrives and
    // can be ended by it.
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });   // never hang the run
    EXPECT_EQ(QCoreApplication::exec(), 3);
    // Installs again without the callback, which refers to a local variable that ends with this
    // test.
    Termination::install();
    EXPECT_TRUE(before);
    EXPECT_EQ(readText(sheetPath(QStringLiteral("A"))), QStringLiteral("typed just now"));
}

} // namespace

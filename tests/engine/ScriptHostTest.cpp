// SPDX-License-Identifier: MIT
#include "engine/Answers.h"
#include "engine/CalcEngine.h"
#include "engine/ScriptContext.h"
#include "support/EngineSupport.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

using Kind = LineResult::Kind;

namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<QString>& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = QString::fromLocal8Bit(old);
        if (value)
            setenv(name, QFile::encodeName(*value).constData(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, QFile::encodeName(*m_old).constData(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<QString> m_old;
};

// An engine over a resources folder that holds `script` as calc.js, or
// nothing when `script` is empty.
struct Host {
    QTemporaryDir data;
    QTemporaryDir resources;
    QStringList log;
    std::unique_ptr<CalcEngine> engine;

    explicit Host(const QString& script, bool explanations = true)
    {
        if (!script.isEmpty())
            QFile::copy(script, QDir(resources.path()).filePath(QStringLiteral("calc.js")));
        EngineOptions options = TestSupport::offlineEngine(data.path(), resources.path());
        options.explanations = explanations;
        options.log = [this](const QString& line) { log.append(line); };
        engine = std::make_unique<CalcEngine>(false, options);
    }

    LineResult line(const QString& text)
    {
        return engine->evaluateNow({text}, Syntax::Sign::Define, false).front();
    }
};

LineResult error(const QString& detail)
{
    return {.kind = Kind::Error, .detail = detail};
}

} // namespace

TEST(ScriptHost, StagedScriptLoadsAndAnswersArithmetic)
{
    QTemporaryDir data;
    CalcEngine engine(false, TestSupport::offlineEngine(data.path()));
    ASSERT_FALSE(engine.loadError()) << engine.loadError()->toStdString();

    const struct {
        const char* question;
        const char* head;
    } cases[] = {
        {"2 + 3 * 4", "14"},     {"(2 + 3) * 4", "20"},   {"12,345,678 * 9", "111,111,102"},
        {"-3 * -4", "12"},       {"2^10", "1,024"},       {"1/3", "0.3333"},
        {"0.1 + 0.2", "0.3"},    {"-(4 + 6)", "-10"},     {"2 - -1", "3"},
        {"1000000 * 1000000", "1,000,000,000,000"},
    };
    QStringList lines;
    for (const auto& c : cases)
        lines.append(QString::fromUtf8(c.question));
    const auto results = engine.evaluateNow(lines, Syntax::Sign::Define, false);
    ASSERT_EQ(results.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        EXPECT_EQ(results[i].kind, Kind::Answer);
        EXPECT_EQ(results[i].display, QString::fromUtf8(cases[i].head));
        EXPECT_TRUE(Syntax::isNumber(*results[i].display));
    }
    EXPECT_EQ(engine.evaluateNow({QStringLiteral("10 / 0")}, Syntax::Sign::Define, false).front().kind,
              Kind::Error);
}

TEST(ScriptHost, ResourceWinsOverTheVariable)
{
    ScopedEnv js("RECKONETTE_JS", TestSupport::fixture(QStringLiteral("no-tallyvane.js")));
    Host host(TestSupport::fixture(QStringLiteral("replies.js")));
    EXPECT_FALSE(host.engine->loadError());
}

TEST(ScriptHost, VariableServesOnlyWithoutTheResource)
{
    const struct {
        std::optional<QString> variable;
        const char* loadError;
    } cases[] = {
        {TestSupport::fixture(QStringLiteral("replies.js")), nullptr},
        {TestSupport::fixture(QStringLiteral("no-tallyvane.js")), "calc.js did not load"},
        {TestSupport::fixture(QStringLiteral("does-not-exist.js")), "calc.js is missing from the app"},
        {TestSupport::fixture(QStringLiteral("not-utf8.js")), "calc.js is missing from the app"},
        {std::nullopt, "calc.js is missing from the app"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable.value_or(QStringLiteral("(unset)")).toStdString());
        ScopedEnv js("RECKONETTE_JS", c.variable);
        Host host{QString()};
        if (c.loadError)
            EXPECT_EQ(host.engine->loadError(), QString::fromUtf8(c.loadError));
        else
            EXPECT_FALSE(host.engine->loadError());
    }
}

TEST(ScriptHost, FailedLoadMakesEveryLineAnError)
{
    Host host(TestSupport::fixture(QStringLiteral("no-tallyvane.js")));
    ASSERT_EQ(host.engine->loadError(), QStringLiteral("calc.js did not load"));
    const auto evaluation = host.engine->evaluateSheetNow(
        {QStringLiteral("1"), QString(), QStringLiteral("# note"), QStringLiteral("2")}, Syntax::Sign::Define, true);
    ASSERT_EQ(evaluation.lines.size(), 4);
    for (const auto& r : evaluation.lines)
        EXPECT_EQ(r, error(QStringLiteral("calc.js did not load")));
    EXPECT_FALSE(evaluation.trailingSubtotal);
    EXPECT_TRUE(host.engine->evaluateSheetNow({}, Syntax::Sign::Define, true).lines.isEmpty());
}

// Every reply is read the same way before and after a sheet's many
// questions change how they are asked; an engine without explanations
// reads an answer's head alone and an error whole.
TEST(ScriptHost, RepliesBecomeResults)
{
    const QString phrase = Answers::replacementPhrase();
    const struct {
        const char* question;
        LineResult expected;
        std::optional<QString> explanation;   // of an answer, when explanations are read
    } cases[] = {
        {"err", error(QStringLiteral("No such unit\nTry kg")), std::nullopt},
        {"err-empty-detail", error(QStringLiteral("No such unit")), std::nullopt},
        {"head", {.kind = Kind::Answer, .display = QStringLiteral("42")},
         QStringLiteral("works ") + phrase + QStringLiteral("\nshown ") + phrase},
        {"err-browser", error(QStringLiteral("Bad\nnot in this browser")), std::nullopt},
        {"both", error(QStringLiteral("E")), std::nullopt},
        {"numeric-head", {.kind = Kind::Answer, .display = QStringLiteral("12")}, std::nullopt},
        {"null-fields", {.kind = Kind::Answer, .display = QStringLiteral("7")}, std::nullopt},
        {"object-head", {.kind = Kind::Answer, .display = QStringLiteral("9")},
         QStringLiteral("as text")},
        {"long-head", {.kind = Kind::Answer, .display = QString(70001, u'8')}, std::nullopt},
        {"unicode", {.kind = Kind::Answer, .display = QStringLiteral("3 €")},
         QStringLiteral("𝟛 ≈ ३")},
        // The full value behind a rounded head, however the answer is read.
        {"valued",
         {.kind = Kind::Answer, .display = QStringLiteral("0.6667"), .value = QStringLiteral("0.6666666666666666")},
         QStringLiteral("2 / 3")},
        {"valued-plain",
         {.kind = Kind::Answer, .display = QStringLiteral("1.11 USD"), .value = QStringLiteral("1.1111111111111112 USD")},
         std::nullopt},
        {"valued-number", {.kind = Kind::Answer, .display = QStringLiteral("7"), .value = QStringLiteral("7.25")},
         std::nullopt},
        {"valued-empty", {.kind = Kind::Answer, .display = QStringLiteral("7")}, std::nullopt},
        {"valued-error", error(QStringLiteral("E")), std::nullopt},
        // A head is shown as written, line feeds and all.
        {"valued-lines", {.kind = Kind::Answer, .display = QStringLiteral("1\n2"), .value = QStringLiteral("1.5")},
         std::nullopt},
        {"lines", {.kind = Kind::Answer, .display = QStringLiteral("1\n2")}, std::nullopt},
        // No usable reply: the line is text.
        {"empty-head", {.kind = Kind::Text}, std::nullopt},
        {"nothing", {.kind = Kind::Text}, std::nullopt},
        {"number", {.kind = Kind::Text}, std::nullopt},
        // A field that can't be made text is left out (and logged).
        {"unreadable-head", {.kind = Kind::Text}, std::nullopt},
    };
    for (const bool explanations : {true, false}) {
        Host host(TestSupport::fixture(QStringLiteral("replies.js")), explanations);
        ASSERT_FALSE(host.engine->loadError());
        for (int round = 0; round < 2; ++round) {
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << c.question << (explanations ? " explained" : "") << " round "
                                                << round);
                LineResult expected = c.expected;
                if (explanations && expected.kind == Kind::Answer)
                    expected.detail = c.explanation;
                EXPECT_EQ(host.line(QString::fromUtf8(c.question)), expected);
            }
            for (int i = 0; i < ScriptContext::directQuestions; ++i)
                host.line(QStringLiteral("7"));
        }
        EXPECT_EQ(host.log, QStringList(2, QStringLiteral("reckonette JS: Error: no text")));
    }
}

// However a sheet's questions are asked, the script is told the last answer
// right before the next question or any other call, and an answer it
// refuses with an exception is reported while the question is still asked.
TEST(ScriptHost, TheLastAnswerReachesTheScriptInOrder)
{
    Host host(TestSupport::fixture(QStringLiteral("ordered.js")));
    QStringList sheet;
    for (int i = 1; i <= 12; ++i)
        sheet.append(QString::number(i));
    sheet += {QStringLiteral("x := 13"), QStringLiteral("x"), QStringLiteral("sum"), QString(),
              QStringLiteral("7"), QStringLiteral("x := 2"), QStringLiteral("13")};
    const auto run = [&] {
        const auto results = host.engine->evaluateNow(sheet, Syntax::Sign::Define, false);
        // Fetching the log is a run of its own: it begins with the calls
        // every run begins with, the first of which hands over that "13".
        const auto log = host.line(QStringLiteral("?log")).display;
        return std::make_pair(results, log.value_or(QString()));
    };
    const auto [results, calls] = run();
    ASSERT_EQ(results.size(), sheet.size());
    EXPECT_EQ(results[13].display, QStringLiteral("13"));
    QStringList expected = {QStringLiteral("sign :="), QStringLiteral("vars null"), QStringLiteral("ans null")};
    for (int i = 1; i <= 12; ++i)
        expected += {QStringLiteral("ask %1").arg(i), QStringLiteral("ans %1").arg(i)};
    expected += {QStringLiteral("ask 13"), QStringLiteral("vars x"), QStringLiteral("ans 13"), QStringLiteral("ask 13"),
                 QStringLiteral("ans 13"), QStringLiteral("ask 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 13"),
                 QStringLiteral("ans 104"), QStringLiteral("ask 7"), QStringLiteral("ans 7"), QStringLiteral("ask 2"),
                 QStringLiteral("vars x"), QStringLiteral("ans 2"), QStringLiteral("ask 13"), QStringLiteral("ans 13"),
                 // The last block's total, which no line of it asked for;
                 // the first block's is its "sum" line's.
                 QStringLiteral("ask 7 + 2 + 13"),
                 QStringLiteral("sign :="), QStringLiteral("vars null"), QStringLiteral("ans null")};
    EXPECT_EQ(calls, expected.join(u'|'));
    const QStringList reported = host.log;
    EXPECT_EQ(reported, QStringList(3, QStringLiteral("reckonette JS: Error: unlucky")));

    // Past the questions asked one interface call at a time, and well into
    // the quicker way, every run goes the same.
    const int rounds = 2 + 2 * ScriptContext::directQuestions / int(sheet.size());
    for (int round = 1; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const auto [again, againCalls] = run();
        EXPECT_EQ(again, results);
        EXPECT_EQ(againCalls, calls);
        EXPECT_EQ(host.log.mid(round * reported.size()), reported);
    }
}

TEST(ScriptHost, ExceptionsAreLoggedAndGiveNoAnswer)
{
    Host host(TestSupport::fixture(QStringLiteral("replies.js")));
    EXPECT_EQ(host.line(QStringLiteral("throws")).kind, Kind::Text);
    ASSERT_FALSE(host.log.isEmpty());
    EXPECT_EQ(host.log.front(), QStringLiteral("reckonette JS: Error: boom"));
}

TEST(ScriptHost, ExceptionsGoToTheEnginesLogByDefault)
{
    LogCapture log;
    QTemporaryDir data;
    QTemporaryDir resources;
    ASSERT_TRUE(TestSupport::stageScript(QStringLiteral("replies.js"), resources.path()));
    CalcEngine engine(false, TestSupport::offlineEngine(data.path(), resources.path()));
    EXPECT_EQ(engine.evaluateNow({QStringLiteral("throws")}, Syntax::Sign::Define, false).front().kind, Kind::Text);
    EXPECT_EQ(LogCapture::texts("reckonette.engine"), QStringList{QStringLiteral("reckonette JS: Error: boom")});
}

TEST(ScriptHost, OnlyOwnPropertiesAcceptAName)
{
    Host host(TestSupport::fixture(QStringLiteral("replies.js")));
    const auto results = host.engine->evaluateNow(
        {QStringLiteral("rent := 5"), QStringLiteral("constructor := 5"), QStringLiteral("kg := 5")},
        Syntax::Sign::Define, false);
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].kind, Kind::Assignment);
    EXPECT_EQ(results[0].variable, QStringLiteral("rent"));
    for (int i : {1, 2}) {
        EXPECT_EQ(results[i].kind, Kind::Error);
        EXPECT_TRUE(results[i].detail->endsWith(QStringLiteral("is a word reckonette already reads, so it can't be a name")));
    }
}

// A script that comes through a pipe has no pages to map: it is read.
TEST(ScriptHost, AScriptThatCannotBeMappedIsRead)
{
    const QString fixture = TestSupport::fixture(QStringLiteral("replies.js"));
    QFile source(fixture);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("calc.js"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::thread writer([&] {
        QFile out(pipe);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    });
    auto piped = ScriptContext::load(pipe, {});
    writer.join();
    auto mapped = ScriptContext::load(fixture, {});
    ASSERT_TRUE(piped.context && mapped.context) << piped.error.toStdString();
    const auto reply = piped.context->evaluate(QStringLiteral("head"));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->head);
    EXPECT_EQ(reply->head, mapped.context->evaluate(QStringLiteral("head"))->head);
}

TEST(ScriptHost, EnteredContextAnswersAsOutsideAndPassesExceptionsOn)
{
    QStringList log;
    auto script = ScriptContext::load(TestSupport::fixture(QStringLiteral("replies.js")),
                                      [&](const QString& line) { log.append(line); })
                      .context;
    ASSERT_TRUE(script);
    const auto outside = script->evaluate(QStringLiteral("head"));
    ScriptContext::Answer inside;
    ScriptContext::Answer thrown;
    script->entered([&] {
        inside = script->evaluate(QStringLiteral("head"));
        thrown = script->evaluate(QStringLiteral("throws"));
    });
    ASSERT_TRUE(outside && inside);
    EXPECT_EQ(inside->head, outside->head);
    EXPECT_EQ(inside->detail, outside->detail);
    EXPECT_EQ(inside->echo, outside->echo);
    EXPECT_FALSE(thrown);
    EXPECT_EQ(log, QStringList{QStringLiteral("reckonette JS: Error: boom")});

    EXPECT_THROW(script->entered([] { throw std::runtime_error("out of memory"); }), std::runtime_error);
    EXPECT_EQ(script->evaluate(QStringLiteral("7"))->head, QStringLiteral("7"));
}

// A script that says what each question read (_reads) has the replies of
// the questions that read neither the last answer nor the clock given
// again without asking, until the sign, the names, the rates or whether
// answers are explained change; both before and after the quicker way.
TEST(ScriptHost, RepliesAreKeptWhileWhatTheyDependOnStays)
{
    QStringList log;
    auto context = ScriptContext::load(TestSupport::fixture(QStringLiteral("kept.js")),
                                       [&](const QString& line) { log.append(line); })
                       .context;
    ASSERT_TRUE(context);
    const auto head = [&](const QString& q) {
        const auto r = context->evaluate(q);
        return r && r->head ? *r->head : QString();
    };
    const auto count = [&](const char* question) { return head(QString::fromUtf8(question)).toInt(); };
    // Whether asking q again reached the script.
    const auto reasked = [&](const QString& q) {
        const int before = count("?asked");
        context->evaluate(q);
        return count("?asked") != before + 1;
    };

    for (const int round : {0, 1}) {
        SCOPED_TRACE(round);
        const QString q = QStringLiteral("q%1").arg(round);
        const QString x = QStringLiteral("x%1").arg(round);
        context->setSign(QStringLiteral(":="));
        context->forgetNames();
        const QString first = head(q);
        EXPECT_EQ(head(q), first);
        EXPECT_FALSE(reasked(q));
        for (const QString& reading : {QStringLiteral("ans ") + q, QStringLiteral("now ") + q})
            EXPECT_TRUE(reasked(reading)) << reading.toStdString();
        context->evaluate(QStringLiteral("nothing"));
        EXPECT_FALSE(reasked(QStringLiteral("nothing")));

        context->setSign(QStringLiteral(":="));
        EXPECT_FALSE(reasked(q));
        context->setSign(QStringLiteral("="));
        EXPECT_TRUE(head(q).contains(QStringLiteral(" = ")));

        // Names: the reply is kept for the table's content, and the same
        // name with the same value leaves the table alone.
        ASSERT_TRUE(context->defineName(x, QStringLiteral("3")));
        EXPECT_TRUE(head(x).startsWith(x + QStringLiteral("=3 #")));
        EXPECT_FALSE(reasked(x));
        const int told = count("?vars");
        EXPECT_TRUE(context->defineName(x, QStringLiteral("3")));
        EXPECT_EQ(count("?vars"), told);
        EXPECT_FALSE(reasked(x));
        EXPECT_FALSE(context->defineName(QStringLiteral("refused"), QStringLiteral("1")));
        EXPECT_FALSE(reasked(x));
        ASSERT_TRUE(context->defineName(x, QStringLiteral("4")));
        EXPECT_TRUE(head(x).startsWith(x + QStringLiteral("=4 #")));
        // A name refused for its value leaves the table without it.
        EXPECT_FALSE(context->defineName(x, QStringLiteral("no")));
        EXPECT_TRUE(head(x).startsWith(x + QStringLiteral(" #")));
        ASSERT_TRUE(context->defineName(x, QStringLiteral("4")));
        EXPECT_TRUE(head(x).startsWith(x + QStringLiteral("=4 #")));
        context->forgetNames();
        EXPECT_TRUE(head(x).startsWith(x + QStringLiteral(" #")));

        const QString rates = QStringLiteral("fresh%1").arg(round);
        context->applyRates(QStringLiteral(R"({"name": "%1"})").arg(rates));
        EXPECT_TRUE(head(q).endsWith(QStringLiteral(" = ") + rates));
        EXPECT_FALSE(reasked(q));
        context->setExplaining(false);
        EXPECT_TRUE(reasked(q));
        context->setExplaining(true);
        EXPECT_TRUE(reasked(q));

        // A fault is logged each time it happens.
        log.clear();
        context->evaluate(QStringLiteral("throws"));
        context->evaluate(QStringLiteral("throws"));
        EXPECT_EQ(log, QStringList(2, QStringLiteral("reckonette JS: Error: boom")));

        for (int i = 0; i < ScriptContext::directQuestions; ++i)
            context->evaluate(QStringLiteral("ans %1").arg(i));
    }
}

// A long pasted line typed at is a new question at every key: the replies
// to its earlier texts are let go, oldest first, before they pile up by
// megabytes, and the replies to the sheet's short questions stay.
TEST(ScriptHost, RepliesToLongQuestionsArentKeptWithoutEnd)
{
    auto context = ScriptContext::load(TestSupport::fixture(QStringLiteral("kept.js")), {}).context;
    ASSERT_TRUE(context);
    const auto asked = [&] { return context->evaluate(QStringLiteral("?asked"))->head->toInt(); };
    const auto reasked = [&](const QString& q) {
        const int before = asked();
        context->evaluate(q);
        return asked() != before + 1;
    };
    const QString line = QStringLiteral("1+").repeated(500000);
    context->evaluate(QStringLiteral("q"));
    for (int key = 0; key < 20; ++key)
        context->evaluate(line + QString::number(key));
    EXPECT_FALSE(reasked(QStringLiteral("q")));
    EXPECT_FALSE(reasked(line + QStringLiteral("19")));
    EXPECT_TRUE(reasked(line + QStringLiteral("0")));
}

// A kept reply stands for the names' content, however the table came to
// hold it: the names defined again in another order give it again, and any
// change of a value, however small, asks again.
TEST(ScriptHost, KeptRepliesFollowWhatTheNamesHold)
{
    auto context = ScriptContext::load(TestSupport::fixture(QStringLiteral("kept.js")), {}).context;
    ASSERT_TRUE(context);
    const auto asked = [&] { return context->evaluate(QStringLiteral("?asked"))->head->toInt(); };
    const auto reasked = [&](const QString& q) {
        const int before = asked();
        context->evaluate(q);
        return asked() != before + 1;
    };
    const auto define = [&](const QStringList& pairs) {
        context->forgetNames();
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            ASSERT_TRUE(context->defineName(pairs[i], pairs[i + 1]));
    };
    const QString q = QStringLiteral("b");
    const QStringList table = {QStringLiteral("a"), QStringLiteral("0.6666666666666666"), QStringLiteral("b"),
                               QStringLiteral("2"), QStringLiteral("c"), QStringLiteral("3")};
    define(table);
    EXPECT_TRUE(reasked(q));
    EXPECT_FALSE(reasked(q));
    define({table[4], table[5], table[0], table[1], table[2], table[3]});
    EXPECT_FALSE(reasked(q));
    const struct {
        const char* name;
        const char* value;
    } changes[] = {{"a", "0.6667"}, {"a", "0.66666666666666663"}, {"c", "3 "}, {"d", "4"}, {"ab", "4"}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        define(table);
        context->evaluate(q);
        EXPECT_FALSE(reasked(q));
        ASSERT_TRUE(context->defineName(QString::fromUtf8(change.name), QString::fromUtf8(change.value)));
        EXPECT_TRUE(reasked(q));
    }
    // A name and value split elsewhere are another table.
    define({QStringLiteral("ab"), QStringLiteral("1")});
    EXPECT_TRUE(reasked(q));
    define({QStringLiteral("a"), QStringLiteral("b1")});
    EXPECT_TRUE(reasked(q));
    // No table is not an empty one.
    context->forgetNames();
    EXPECT_TRUE(reasked(q));
    EXPECT_FALSE(context->defineName(QStringLiteral("refused"), QStringLiteral("1")));
    EXPECT_TRUE(reasked(q));
}

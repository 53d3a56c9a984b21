// SPDX-License-Identifier: MIT
#include "terminal/CalcCommand.h"
#include "engine/RatesCache.h"
#include "support/EngineSupport.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

// A run of the terminal mode with captured streams, over a data folder of
// its own and the table-answering fixture script.
struct CommandRun {
    // Holds only what the output callback accepted, so it stays empty when the run is told that
    // output fails.
    QByteArray out;
    QByteArray err;
    int status = -1;
};

// Runs the command inside the test process. No `input` means standard input is a terminal, which
// differs from an empty QByteArray, an input that ends at once. A null `settings` leaves the data
// folder without a settings file. Both folders are gone on return, so the result holds copies
// only.
CommandRun runCommand(const QStringList& args, const std::optional<QByteArray>& input, const char* settings = nullptr,
               bool outputFails = false)
{
    QTemporaryDir data;
    QTemporaryDir resources;
    TestSupport::stageScript(QStringLiteral("replies.js"), resources.path());
    if (settings)
        TestSupport::writeFile(QDir(data.path()).filePath(QStringLiteral("settings.json")), settings);

    CommandRun run;
    // The callbacks stand in order: write output, write errors, read the whole input, tell whether
    // the input is a terminal. They hold references to locals, so `io` must not outlive this call.
    CalcCommand::Streams io{
        [&](const QByteArray& bytes) {
            // False tells the command that the write failed.
            if (outputFails)
                return false;
            run.out += bytes;
            return true;
        },
        [&](const QByteArray& bytes) {
            run.err += bytes;
            return true;
        },
        [&] { return DataFile::Contents{DataFile::Status::Read, input.value_or(QByteArray())}; },
        [&] { return !input.has_value(); },
    };
    run.status = CalcCommand::run(args, io, TestSupport::offlineEngine(data.path(), resources.path()));
    return run;
}

// Taken from the command itself, so rewording the usage doesn't break the table, which checks
// where the text goes and with which status.
const QByteArray usageText = QString(CalcCommand::usage() + u'\n').toUtf8();
const QByteArray cannotRead = "reckonette can't read that yet\n";

struct CommandCase {
    const char* name;
    QStringList args;
    std::optional<QByteArray> input;   // nullopt: standard input is a terminal
    QByteArray out;
    QByteArray err;
    int status;
};

} // namespace

TEST(CalcCommand, AnswersAsTheTableSays)
{
    // A single question that can't be answered writes a message to the error stream and gives 1.
    // With several lines an unanswered one leaves an empty line and the status stays 0:
    // "1\n\nerr\n2" is four lines and gives "1", empty, empty, "2". One line on input follows the
    // single-question rule, so "err\n" gives 1. Status 64 is for no question at a terminal.
    const CommandCase cases[] = {
        {"help", {QStringLiteral("-h")}, std::nullopt, usageText, "", 0},
        {"long help", {QStringLiteral("--help")}, std::nullopt, usageText, "", 0},
        {"help with more is a question", {QStringLiteral("-h"), QStringLiteral("x")}, std::nullopt, "", cannotRead, 1},
        {"version", {QStringLiteral("--version")}, std::nullopt, QString(CalcCommand::version() + u'\n').toUtf8(), "", 0},
        {"no question at a terminal", {}, std::nullopt, "", usageText, 64},
        {"one argument", {QStringLiteral("42")}, std::nullopt, "42\n", "", 0},
        {"words join into one question", {QStringLiteral("head")}, QByteArray("7\n"), "42\n", "", 0},
        {"error shows its first line", {QStringLiteral("err")}, std::nullopt, "", "No such unit\n", 1},
        {"unreadable single question", {QStringLiteral("buy"), QStringLiteral("milk")}, std::nullopt, "", cannotRead, 1},
        {"comment alone", {QStringLiteral("# note")}, std::nullopt, "", cannotRead, 1},
        {"empty input", {}, QByteArray(), "", "", 0},
        {"line feeds only", {}, QByteArray("\n\n\n"), "", "", 0},
        {"one line on input", {}, QByteArray("5\n"), "5\n", "", 0},
        {"one unreadable line on input", {}, QByteArray("err\n"), "", "No such unit\n", 1},
        {"several lines keep their places", {}, QByteArray("1\n\nerr\n2"), "1\n\n\n2\n", "", 0},
        {"carriage returns reach the script", {}, QByteArray("5\r\n6\r\n"), "\n\n", "", 0},
        {"invalid UTF-8 is replaced", {}, QByteArray("3\n\xff\n"), "3\n\n", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandRun run = runCommand(c.args, c.input);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.status);
    }
}

// The question "a = 3" is answered only when "=" is the naming sign, so the answer shows which
// sign was in force. A wrong type, broken JSON or an array in place of the object must not count
// as "=".
TEST(CalcCommand, NamingSignComesFromTheSettingsFile)
{
    const struct {
        const char* settings;
        const char* out;
        int status;
    } cases[] = {
        {R"({"nameSign": "="})", "3\n", 0},
        {R"({"nameSign": ":"})", "", 1},
        {R"({"nameSign": 5})", "", 1},
        {"not json", "", 1},
        {R"(["="])", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        const CommandRun run = runCommand({QStringLiteral("a = 3")}, std::nullopt, c.settings);
        EXPECT_EQ(run.out, QByteArray(c.out));
        EXPECT_EQ(run.status, c.status);
    }
}

TEST(CalcCommand, StandardInputIsReadUpToItsLimit)
{
    // The message below names 64 MiB in words, so a change of this limit needs a change of that
    // text too.
    EXPECT_EQ(CalcCommand::inputLimit, DataFile::sheetLimit);
    const struct {
        DataFile::Status status;
        QByteArray err;
    } cases[] = {
        {DataFile::Status::TooLarge, "reckonette reads at most 64 MiB of questions at once\n"},
        {DataFile::Status::Unreadable, "reckonette couldn't read its standard input\n"},
    };
    // The read callback returns the failed status directly, so no huge input is needed. The
    // command must report it and end with 1 without answering.
    for (const auto& c : cases) {
        QByteArray out, err;
        CalcCommand::Streams io{[&](const QByteArray& b) { out += b; return true; },
                                [&](const QByteArray& b) { err += b; return true; },
                                [&] { return DataFile::Contents{c.status, {}}; }, [] { return false; }};
        QTemporaryDir data;
        EXPECT_EQ(CalcCommand::run({}, io, TestSupport::offlineEngine(data.path())), 1);
        EXPECT_EQ(err, c.err);
        EXPECT_TRUE(out.isEmpty());
    }
}

// Opening a pipe that has no writer would block, and reading the linked devices would never end,
// so a plain read of the settings would hang here. Each kind must give the same sign as the
// default, Define.
TEST(CalcCommand, SomethingElseInTheSettingsPlaceGivesTheUsualSign)
{
    for (const TestSupport::OddFile kind : TestSupport::oddFiles) {
        SCOPED_TRACE(TestSupport::nameOf(kind));
        QTemporaryDir data;
        ASSERT_TRUE(TestSupport::plantOddFile(QDir(data.path()).filePath(QStringLiteral("settings.json")), kind,
                                              DataFile::smallLimit));
        EXPECT_EQ(CalcCommand::sign(data.path()), Syntax::Sign::Define);
    }
}

// Covers both ways to ask, a question in the arguments and several lines on input. Both would give
// 0 if the output took the bytes.
TEST(CalcCommand, UnwritableAnswerIsAFailure)
{
    EXPECT_EQ(runCommand({QStringLiteral("42")}, std::nullopt, nullptr, true).status, 1);
    EXPECT_EQ(runCommand({}, QByteArray("1\n2\n"), nullptr, true).status, 1);
}

// The question here is one that a working script could answer, so the empty output shows that the
// command stopped at the load error.
TEST(CalcCommand, LoadErrorStopsBeforeAnswering)
{
    QTemporaryDir data;
    QTemporaryDir resources;
    TestSupport::stageScript(QStringLiteral("no-tallyvane.js"), resources.path());
    QByteArray out, err;
    CalcCommand::Streams io{[&](const QByteArray& b) { out += b; return true; },
                            [&](const QByteArray& b) { err += b; return true; },
                            [] { return DataFile::Contents{DataFile::Status::Read, {}}; }, [] { return false; }};
    EXPECT_EQ(CalcCommand::run({QStringLiteral("1")}, io, TestSupport::offlineEngine(data.path(), resources.path())), 1);
    EXPECT_EQ(err, QByteArray("calc.js did not load\n"));
    EXPECT_TRUE(out.isEmpty());
}

// The real process, as a user runs it.
class CalcProcess : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running. The cache carries the current time in
    // seconds, which makes it fresh for the runs that follow.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // A fresh rates cache: no run waits for the network.
        const QByteArray rates = "{\"at\":" + QByteArray::number(QDateTime::currentSecsSinceEpoch())
                                 + ",\"rates\":{\"base\":\"USD\",\"rates\":{\"EUR\":0.9},\"crypto\":{}}}";
        TestSupport::writeFile(QDir(m_home.path()).filePath(QStringLiteral("rates.json")), rates);
    }

    // Runs a shell command line with RECKONETTE_HOME set; returns its status
    // and what it wrote to standard output.
    int shell(const QString& command, QByteArray* out = nullptr)
    {
        const QString outFile = QDir(m_home.path()).filePath(QStringLiteral("out.txt"));
        // The assignment in front reaches only the first simple command, so `command` must be a
        // single one, not a chain with &&. It may bring its own input redirection. The paths stand
        // in single quotes and must not contain one. All three markers are filled in one call, so
        // a "%1" inside the command would stay as it is.
        const QString line = QStringLiteral("RECKONETTE_HOME='%1' %2 > '%3' 2>/dev/null")
                                 .arg(m_home.path(), command, outFile);
        const int raw = std::system(line.toUtf8().constData());
        if (out) {
            QFile file(outFile);
            file.open(QIODevice::ReadOnly);
            *out = file.readAll();
        }
        // std::system returns a wait status, not an exit code, so it has to be unpacked. -1 stands
        // for a shell that did not exit normally, and no test expects it.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    const QString binary = QStringLiteral(RECKONETTE_BINARY);
    QTemporaryDir m_home;
};

TEST_F(CalcProcess, AnswersWithoutADisplay)
{
    QByteArray out;
    // env removes both display variables for this child only; the test process keeps its own.
    EXPECT_EQ(shell(QStringLiteral("env -u DISPLAY -u WAYLAND_DISPLAY '%1' --calc 2+2").arg(binary), &out), 0);
    EXPECT_EQ(out, QByteArray("4\n"));
}

// None of the files the terminal reads may hold it up: each run ends
// within the time limit with its answer.
TEST_F(CalcProcess, OddFilesInTheDataFolderNeverHoldItUp)
{
    const QString rates = QDir(m_home.path()).filePath(QStringLiteral("rates.json"));
    // The good cache is set aside under another name, so each round can plant something in its
    // place or copy it back.
    ASSERT_TRUE(QFile::rename(rates, rates + QStringLiteral(".fresh")));
    // Three names with five kinds each give 15 runs.
    for (const char* name : {"settings.json", "rates.json", "rates-failed.json"}) {
        for (const TestSupport::OddFile kind : TestSupport::oddFiles) {
            SCOPED_TRACE(std::string(name) + " is " + TestSupport::nameOf(kind));
            const QString path = QDir(m_home.path()).filePath(QString::fromUtf8(name));
            // Leftovers must go first, since a pipe or link can't be made over an existing name.
            // Removing a link removes the link itself, not the device or pipe it points to.
            QFile::remove(path);
            QFile::remove(path + QStringLiteral(".pipe"));
            ASSERT_TRUE(TestSupport::plantOddFile(path, kind, DataFile::smallLimit));
            // The fresh cache keeps the network out; without one, a refresh
            // that failed a moment ago keeps the run from waiting for it.
            if (name != std::string("rates.json")) {
                // QFile::copy doesn't overwrite, so this needs the removal of rates.json at the
                // end of the round before.
                ASSERT_TRUE(QFile::copy(rates + QStringLiteral(".fresh"), rates));
            } else {
                ASSERT_TRUE(RatesCache::noteFailure(m_home.path(), RatesCache::now()));
            }
            QByteArray out;
            // timeout ends a hung run and returns 124, so a hang shows up as a wrong status and
            // the test goes on.
            EXPECT_EQ(shell(QStringLiteral("timeout 30 '%1' --calc 6*7").arg(binary), &out), 0);
            EXPECT_EQ(out, QByteArray("42\n"));
            QFile::remove(path);
            // Each round must leave no cache and no failure note behind, or the next would start
            // with the state of this one.
            QFile::remove(rates);
            QFile::remove(RatesCache::failurePath(m_home.path()));
        }
    }
}

// A long sheet leaves the most behind in the script's heap when the process
// ends: every line still gets its answer, names redefined in block after
// block and sums after hundreds of lines stay right, and the process ends
// with success.
TEST_F(CalcProcess, LongSheetOnStandardInputAnswersEveryLine)
{
    QByteArray sheet;
    QByteArray expected;
    for (int n = 1; n <= 200; ++n) {
        // For n = 2 the block gives 2, 6 and 4, and the sum is 12, which is 4 * 2 + 4. The empty
        // line ends the block, so the next sum starts afresh, and it comes back as an empty line
        // in the answers.
        sheet += "price := " + QByteArray::number(n) + "\nprice * 3\n2 + 2\nsum\n\n";
        expected += QByteArray::number(n) + '\n' + QByteArray::number(3 * n) + "\n4\n"
                    + QByteArray::number(4 * n + 4) + "\n\n";
    }
    // 300 lines of 1,000 make 300,000. The total takes in only these lines, as the empty line
    // before them cuts off the 200 blocks above.
    for (int i = 0; i < 300; ++i) {
        sheet += "1,000\n";
        expected += "1,000\n";
    }
    sheet += "total\n";
    expected += "300,000\n";
    const QString input = QDir(m_home.path()).filePath(QStringLiteral("sheet.txt"));
    TestSupport::writeFile(input, sheet);
    QByteArray out;
    // The input redirection is part of the command, and shell() adds its own redirections for the
    // output after it.
    EXPECT_EQ(shell(QStringLiteral("'%1' --calc < '%2'").arg(binary, input), &out), 0);
    EXPECT_EQ(out, expected);
}

TEST_F(CalcProcess, EndlessInputIsCutOffWithAMessage)
{
    // /dev/zero never ends and holds no line feed, so only the input limit can stop the read.
    // Status 1 is the command's own refusal; timeout would give 124. shell() drops the error
    // stream, and the wording is checked in StandardInputIsReadUpToItsLimit.
    EXPECT_EQ(shell(QStringLiteral("timeout 60 '%1' --calc < /dev/zero").arg(binary)), 1);
}

// An empty RECKONETTE_HOME must count as not set, so the data goes to "reckonette" under
// XDG_DATA_HOME. Taken as a path, an empty name could lead to the current folder, which is why the
// run starts in a fresh one.
TEST_F(CalcProcess, EmptyDataFolderVariableLeavesTheCurrentFolderAlone)
{
    QTemporaryDir cwd;
    const QString xdg = QDir(cwd.path()).filePath(QStringLiteral("xdg"));
    const QString line = QStringLiteral("cd '%1' && RECKONETTE_HOME= XDG_DATA_HOME='%2' '%3' --calc 1+1 >/dev/null 2>&1")
                             .arg(cwd.path(), xdg, binary);
    EXPECT_EQ(std::system(line.toUtf8().constData()), 0);
    // The folder was empty before the run, so "xdg" as its one entry shows that no data file was
    // dropped beside it.
    EXPECT_EQ(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"xdg"});
    EXPECT_TRUE(QFileInfo(QDir(xdg).filePath(QStringLiteral("reckonette"))).isDir());
}

TEST_F(CalcProcess, UsageAtATerminalEndsWithStatus64)
{
    // script runs the command on a pseudo-terminal, so its standard input counts as a terminal
    // even when the tests run without one. Its -e option passes on the command's exit status, and
    // /dev/null takes the recording.
    EXPECT_EQ(shell(QStringLiteral("script -qec \"'%1' --calc\" /dev/null").arg(binary)), 64);
}

TEST_F(CalcProcess, FullOutputDeviceIsAFailure)
{
    // Writes to /dev/full fail as on a full disk. The line is run directly because shell() would
    // send the output to a file instead.
    const QString line = QStringLiteral("RECKONETTE_HOME='%1' '%2' --calc 1+1 > /dev/full").arg(m_home.path(), binary);
    const int raw = std::system(line.toUtf8().constData());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
}

TEST_F(CalcProcess, CommandScriptWorksThroughALink)
{
    const QString link = QDir(m_home.path()).filePath(QStringLiteral("calc"));
    ASSERT_TRUE(QFile::link(QStringLiteral(RECKONETTE_COMMAND_SCRIPT), link));
    QByteArray out;
    // The quotes keep the shell from expanding * to file names. The three words must arrive as one
    // question, 6 * 7.
    EXPECT_EQ(shell(QStringLiteral("'%1' 6 '*' 7").arg(link), &out), 0);
    EXPECT_EQ(out, QByteArray("42\n"));
}

// Only "--calc" in exactly this spelling and as the first argument selects the terminal mode. The
// three rows break this by case, by a single dash and by position.
TEST_F(CalcProcess, OtherFirstArgumentsOpenTheWindow)
{
    for (const QStringList& args : {QStringList{QStringLiteral("--CALC"), QStringLiteral("1+1")},
                                    QStringList{QStringLiteral("-calc"), QStringLiteral("1+1")},
                                    QStringList{QStringLiteral("1+1"), QStringLiteral("--calc")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        QTemporaryDir runtime;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These replace inherited values; the rest of the environment is passed on. The runtime
        // folder is new in each round, so no round meets what an earlier one left there.
        environment.insert(QStringLiteral("RECKONETTE_HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("RECKONETTE_STARTUP_REPORT"), QStringLiteral("1"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(binary, args);
        // The window shows its first frame, where the terminal mode would
        // have answered and ended.
        QByteArray err;
        const QDeadlineTimer deadline(TestSupport::hangLimit);
        while (!err.contains("reckonette: first frame") && !deadline.hasExpired()) {
            // The wait returns false whenever 100 ms pass without output, which is normal while
            // the window starts. Only when the process has also ended is there nothing more to
            // wait for.
            if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning)
                break;
            err += process.readAllStandardError();
        }
        EXPECT_TRUE(err.contains("reckonette: first frame")) << err.toStdString();
        ::kill(pid_t(process.processId()), SIGTERM);
        EXPECT_TRUE(process.waitForFinished(TestSupport::hangMs));
        // Empty output shows that 1+1 was not answered the way the terminal mode would have done
        // it.
        EXPECT_EQ(process.readAllStandardOutput(), QByteArray());
    }
}

// SPDX-License-Identifier: MIT
// The terminal command's installer against a link in a temporary folder: its
// state, its commands run by a plain shell in place of the password prompt,
// and the outcomes a privileged run can have. Nothing here reaches
// /usr/local/bin.
#include "settings/CommandLineTool.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using State = CommandLineTool::State;
using Outcome = CommandLineTool::Outcome;

// Runs the command as this user, as pkexec would run it as root.
Outcome runHere(const QStringList& command)
{
    // The list's first element is the program and the rest are its arguments, handed over one by
    // one, so nothing here splits or unquotes them. The list must not be empty, since first()
    // needs an element.
    QProcess process;
    process.start(command.first(), command.mid(1));
    // waitForFinished is false when the program could not be started as well as when it runs past
    // the limit, so both end as a default-constructed Outcome.
    if (!process.waitForFinished(TestSupport::hangMs))
        return {};
    // The fields are whether the command ran, its exit status and what it wrote to standard error;
    // standard output is dropped.
    return {true, process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

// A symbolic link stores its destination as plain text, so the destination need not exist and
// dangling links can be made here. It returns false if something already stands at the link path
// or if the folder that should hold it is missing.
bool makeLink(const QString& destination, const QString& link)
{
    return ::symlink(QFile::encodeName(destination).constData(), QFile::encodeName(link).constData()) == 0;
}

// Reads the link's own text without following it, so a dangling link still gives its destination.
// The result is a null string when the path is missing or is not a symbolic link.
QString destinationOf(const QString& link)
{
    char buffer[4096];
    // readlink writes no terminating zero, so the count it returns sets the length of the array; a
    // negative count is its error.
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), buffer, sizeof buffer);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, int(n)));
}

// Each test gets a fresh temporary folder that is deleted with the fixture, so links and scripts
// from one test cannot be seen by the next. The helpers just derive paths from it, which is why
// calling link() or script() again gives the same path.
class CommandLineToolTest : public ::testing::Test {
protected:
    // Nothing here creates the bin folder. A test that makes a link by hand has to make the folder
    // first, while an install through the tool is expected to succeed without it.
    QString link() const { return m_dir.filePath(QStringLiteral("bin/calc")); }
    // A calc script inside an installed reckonette, somewhere under the temporary folder.
    QString script(const QString& prefix = QStringLiteral("prefix")) const
    {
        // The ending share/reckonette/calc is what makes a link count as ours, so the prefix can
        // be any text and the resulting link is still recognised.
        const QString path = m_dir.filePath(prefix + QStringLiteral("/share/reckonette/calc"));
        TestSupport::writeFile(path, "#!/bin/sh\n");
        return path;
    }
    // Besides filling in the fields, this writes the default script to disk through script(). The
    // refusal field keeps its default, and the runner decides whether a command really runs, is
    // counted or is only answered.
    CommandLineTool::Setup setup(CommandLineTool::Runner run = runHere) const
    {
        CommandLineTool::Setup s;
        s.link = link();
        s.script = script();
        s.run = std::move(run);
        return s;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST(CommandLineToolState, FollowsWhatIsAtTheLinkPath)
{
    // With no destination, exists alone decides between Absent and Other. With one, the ending
    // /share/reckonette/calc decides: any folder may come before it, but calc.old fails, and so
    // does a bare calc without the folders.
    const struct {
        std::optional<QString> destination;
        bool exists;
        State state;
    } cases[] = {
        {std::nullopt, false, State::Absent},
        {std::nullopt, true, State::Other},   // a file or a folder
        {QStringLiteral("/usr/share/reckonette/calc"), true, State::Ours},
        {QStringLiteral("/gone/share/reckonette/calc"), true, State::Ours},   // dangling still counts
        {QStringLiteral("/opt/other/share/calc"), true, State::Other},
        {QStringLiteral("/opt/x/Contents/Resources/calc"), true, State::Other},
        {QStringLiteral("/opt/x/share/reckonette/calc.old"), true, State::Other},
        {QStringLiteral("calc"), true, State::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(CommandLineTool::stateOf(c.destination, c.exists), c.state);
    }
}

TEST(CommandLineToolState, OnlyRootMayWriteWhatRootRuns)
{
    // Two conditions must both hold: the owner is 0, and neither the group's nor the others' write
    // bit (022) is set. 0775 & 022 leaves 020 and 0757 & 022 leaves 002, so both fail. The sticky
    // bit changes nothing either way: 01755 passes and 01777 fails. Execute bits do not matter, as
    // 0644 shows.
    const struct {
        unsigned owner;
        unsigned mode;
        bool safe;
    } cases[] = {
        {0, 0755, true}, {0, 0555, true}, {0, 01755, true}, {1000, 0755, false},
        {0, 0775, false}, {0, 0757, false}, {0, 01777, false}, {0, 0644, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineTool::onlyRootWrites(c.owner, c.mode), c.safe) << c.owner << " " << std::oct << c.mode;
}

// A place with open write bits is reported ahead of one with the wrong owner: the build under /tmp
// has three entries owned by 1000 before /tmp, yet /tmp is named. Among open folders the nearest
// to the file wins. With ownership as the sole trouble, the outermost such folder is named,
// /home/u and not the bin folder inside it.
TEST(CommandLineToolState, ARefusalNamesThePlaceThatLetsOthersChangeWhatRootRuns)
{
    using Place = CommandLineTool::Place;
    // The default mode 0755 passes the write check, so a row spells out a mode just where the mode
    // matters to it.
    const auto root = [](const char* path, unsigned mode = 0755) { return Place{QString::fromLatin1(path), 0, mode}; };
    const auto user = [](const char* path, unsigned mode = 0755) { return Place{QString::fromLatin1(path), 1000, mode}; };
    // A way starts at the file and climbs one folder at a time to the root. The order matters,
    // because the nearest and outermost places are judged by it.
    const QList<Place> installed = {root("/opt/r/bin/reckonette"), root("/opt/r/bin"), root("/opt/r"), root("/opt"),
                                    root("/")};
    const struct {
        const char* name;
        QList<QList<Place>> ways;   // the program's, then the script's
        std::optional<QString> refusal;
    } cases[] = {
        {"root's all the way", {installed, installed}, std::nullopt},
        {"a build under /tmp",
         {{user("/tmp/b/bin/reckonette"), user("/tmp/b/bin"), user("/tmp/b"), root("/tmp", 01777), root("/")}, installed},
         CommandLineTool::othersWriteText.arg(QStringLiteral("/tmp"))},
        {"the script alone under /tmp",
         {installed, {root("/tmp/s/calc", 0644), root("/tmp/s", 0700), root("/tmp", 01777), root("/")}},
         CommandLineTool::othersWriteText.arg(QStringLiteral("/tmp"))},
        {"a folder its group can write to",
         {{root("/srv/team/bin/reckonette"), root("/srv/team/bin", 0775), root("/srv/team"), root("/srv"), root("/")},
          installed},
         CommandLineTool::othersWriteText.arg(QStringLiteral("/srv/team/bin"))},
        {"the nearest of two folders open to others",
         {{root("/tmp/open/bin/reckonette"), root("/tmp/open/bin", 0777), root("/tmp/open"), root("/tmp", 01777),
           root("/")},
          installed},
         CommandLineTool::othersWriteText.arg(QStringLiteral("/tmp/open/bin"))},
        {"a build in a home folder",
         {{user("/home/u/b/bin/reckonette"), user("/home/u/b/bin"), user("/home/u/b"), user("/home/u", 0700),
           root("/home"), root("/")},
          installed},
         CommandLineTool::notRootsText.arg(QStringLiteral("/home/u"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommandLineTool::refusal(c.ways), c.refusal);
    }
}

TEST_F(CommandLineToolTest, InstallsOnlyFromPlacesNoOrdinaryUserCanChange)
{
    // The system's own shell is root's from the file to the root folder.
    const CommandLineTool::Installable shell = CommandLineTool::installable(QStringLiteral("/bin/sh"), QStringLiteral("/bin/sh"));
    // The script comes back with its links resolved, so the expectation resolves /bin/sh too; on
    // many systems that path is itself a link or lies below one.
    EXPECT_EQ(shell.script, QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath());
    // A folder open to everyone, as /tmp is, with a file in it that only its
    // owner may change.
    const QString open = m_dir.filePath(QStringLiteral("open"));
    const QString inOpen = QDir(open).filePath(QStringLiteral("calc"));
    ASSERT_TRUE(TestSupport::writeFile(inOpen, "#!/bin/sh\n"));
    // chmod sets the exact modes whatever the umask is. The file itself is closed to others, so
    // the refusal has to come from the folder around it.
    ASSERT_EQ(::chmod(QFile::encodeName(inOpen).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    // The refusal names the resolved folder, which may differ from the path built above if the
    // temporary folder is reached through a link.
    const QString openRefusal = CommandLineTool::othersWriteText.arg(QFileInfo(open).canonicalFilePath());
    // Script and program are checked separately and either one is enough to refuse. Each row pairs
    // one bad path with /bin/sh, which passes on its own, so the refusal can be traced to the bad
    // one.
    const struct {
        const char* name;
        QString script;
        QString program;
        QString refusal;
    } cases[] = {
        {"no script", m_dir.filePath(QStringLiteral("missing/calc")), QStringLiteral("/bin/sh"),
         CommandLineTool::notBuiltText},
        {"no program", QStringLiteral("/bin/sh"), m_dir.filePath(QStringLiteral("missing")), CommandLineTool::notBuiltText},
        {"a script in a folder anyone can write to", inOpen, QStringLiteral("/bin/sh"), openRefusal},
        {"a program in a folder anyone can write to", QStringLiteral("/bin/sh"), inOpen, openRefusal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLineTool::Installable calc = CommandLineTool::installable(c.script, c.program);
        EXPECT_EQ(calc.script, std::nullopt);
        EXPECT_EQ(calc.refusal, c.refusal);
    }
}

TEST_F(CommandLineToolTest, TheCommandsCarryPathsAsArgumentsOnly)
{
    // The path holds a quote, both forms of command substitution, a newline, double quotes and a
    // backslash, each of which would change the meaning of a shell text it was pasted into.
    const QString path = QStringLiteral("/opt/it's $(touch x) `id`\n\"a b\"\\/share/reckonette/calc");
    const QStringList install = CommandLineTool::installCommand(path, QStringLiteral("/usr/local/bin/calc"));
    // The six elements are the shell, -c, the shell text, the name sh for $0, then the script's
    // path as $1 and the link as $2. This check has to be fatal because install[2] is read below.
    ASSERT_EQ(install.size(), 6);
    EXPECT_EQ(install.mid(0, 2), (QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c")}));
    EXPECT_EQ(install.mid(3), (QStringList{QStringLiteral("sh"), path, QStringLiteral("/usr/local/bin/calc")}));
    // Index 2 is the one element the shell parses as code, so no part of the path may turn up in
    // it.
    EXPECT_FALSE(install[2].contains(QStringLiteral("it's")));
    const QStringList remove = CommandLineTool::removeCommand(QStringLiteral("/usr/local/bin/calc"));
    EXPECT_EQ(remove.mid(0, 2), (QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c")}));
    EXPECT_EQ(remove.mid(3), (QStringList{QStringLiteral("sh"), QStringLiteral("/usr/local/bin/calc")}));
}

TEST_F(CommandLineToolTest, LinksExactlyThePathWhateverItHolds)
{
    // Each name becomes one folder in the middle of an absolute path. The passes share a single
    // link path, so a pass must end with the link removed or the next one stops at its Absent
    // check.
    const QString names[] = {
        QStringLiteral("plain"), QStringLiteral("it's"), QStringLiteral("a \"quoted\" name"),
        QStringLiteral("back\\slash"), QStringLiteral("$(touch pwned)"), QStringLiteral("`touch pwned`"),
        QStringLiteral("new\nline"), QStringLiteral("-n"), QStringLiteral("  spaced  "),
    };
    const QDir here(m_dir.path());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        CommandLineTool::Setup s = setup();
        // The script is swapped before the tool is built, so the link must lead to the oddly named
        // folder and not to the default one that setup() wrote.
        s.script = script(name);
        CommandLineTool tool(s);
        ASSERT_EQ(tool.state(), State::Absent);
        tool.setToggle(true);
        EXPECT_EQ(tool.problem(), std::nullopt);
        EXPECT_EQ(tool.state(), State::Ours);
        EXPECT_TRUE(tool.toggle());
        EXPECT_EQ(destinationOf(link()), *s.script);
        tool.setToggle(false);
        EXPECT_EQ(tool.state(), State::Absent);
        // QFileInfo::exists follows links and is also false for a dangling one, so the Absent
        // state checked just before is what shows that the link itself is gone.
        EXPECT_FALSE(QFileInfo::exists(link()));
    }
    // A substitution that did run would create its file in the shell's working folder, which is
    // inherited from this test; the temporary folder is looked at as well.
    EXPECT_FALSE(QFileInfo::exists(here.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("pwned"))));
}

TEST_F(CommandLineToolTest, NeverReplacesOrRemovesWhatIsNotOurs)
{
    int runs = 0;
    const auto counting = [&runs](const QStringList& command) {
        ++runs;
        return runHere(command);
    };
    ASSERT_TRUE(TestSupport::writeFile(link(), "someone else's calc\n"));
    CommandLineTool tool(setup(counting));
    EXPECT_EQ(tool.state(), State::Other);
    EXPECT_FALSE(tool.toggle());
    // The state is already Other, so the tool must refuse by itself, before it calls the runner.
    // Unchecking afterwards must neither run anything nor clear the message.
    tool.setToggle(true);
    EXPECT_EQ(tool.problem(), CommandLineTool::takenText);
    tool.setToggle(false);
    EXPECT_EQ(runs, 0);   // no prompt for either
    EXPECT_EQ(tool.problem(), CommandLineTool::takenText);   // a later check leaves it
    QFile file(link());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "someone else's calc\n");

    // A link into another program, or one that appears between the check
    // and the password prompt, is left alone by the privileged step too.
    QFile::remove(link());
    // The file was removed without the tool's part, so the tool has to look again before its state
    // can be relied on.
    tool.refresh();
    ASSERT_EQ(tool.state(), State::Absent);
    // The tool is built while the path is free, and its runner plants a foreign link just before
    // the real command starts. The tool's own check has passed by then, so the shell text has to
    // notice the link, and the state read after the run becomes Other.
    CommandLineTool late(setup([&](const QStringList& command) {
        makeLink(QStringLiteral("/opt/other/calc"), link());
        return runHere(command);
    }));
    late.install();
    EXPECT_EQ(late.problem(), CommandLineTool::takenText);
    EXPECT_EQ(late.state(), State::Other);
    EXPECT_EQ(destinationOf(link()), QStringLiteral("/opt/other/calc"));
}

TEST_F(CommandLineToolTest, OurLinkIsReplacedAndADanglingOneStillOurs)
{
    // symlink does not create folders, so bin has to exist before the link is made by hand.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(link()).path()));
    ASSERT_TRUE(makeLink(QStringLiteral("/gone/share/reckonette/calc"), link()));
    CommandLineTool tool(setup());
    EXPECT_EQ(tool.state(), State::Ours);
    tool.install();
    EXPECT_EQ(destinationOf(link()), script());
    // Taken away by hand meanwhile: unchecking finds nothing to do.
    QFile::remove(link());
    // This runner claims success without touching the disk, so a zero count and the Absent state
    // must come from the tool's own look at the path.
    int runs = 0;
    CommandLineTool gone(setup([&runs](const QStringList&) {
        ++runs;
        return Outcome{true, 0, QString()};
    }));
    gone.setToggle(false);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(gone.state(), State::Absent);
}

TEST_F(CommandLineToolTest, EveryWayARunEndsShowsAsTheUserExpects)
{
    // Status 126 counts as the user's choice and shows nothing. Status 127 and a command that
    // never started give the fixed text, not pkexec's own words. Any other failure here shows the
    // error text with its surrounding space trimmed; "  \n" trims to nothing, so the fixed text
    // stands in.
    const struct {
        const char* name;
        Outcome outcome;
        std::optional<QString> problem;
    } cases[] = {
        {"success", {true, 0, QString()}, std::nullopt},
        {"prompt dismissed", {true, 126, QStringLiteral("Error executing command as another user: Request dismissed")},
         std::nullopt},
        {"not authorised", {true, 127, QStringLiteral("Error executing command as another user: Not authorized")},
         CommandLineTool::failedText},
        {"no pkexec", {false, 0, QString()}, CommandLineTool::failedText},
        {"shell failed with a message", {true, 1, QStringLiteral("ln: failed: Read-only file system\n")},
         QStringLiteral("ln: failed: Read-only file system")},
        {"shell failed silently", {true, 2, QStringLiteral("  \n")}, CommandLineTool::failedText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLineTool tool(setup([&c](const QStringList&) { return c.outcome; }));
        tool.install();
        EXPECT_EQ(tool.problem(), c.problem);
        EXPECT_EQ(tool.state(), State::Absent);   // nothing ran: the state is the file system's
    }

    // Without an installable script nothing is asked, and the reason shows.
    CommandLineTool::Setup s = setup([](const QStringList&) -> Outcome { ADD_FAILURE() << "ran"; return {}; });
    s.script.reset();
    CommandLineTool bare(s);
    bare.setToggle(true);
    EXPECT_EQ(bare.problem(), CommandLineTool::notBuiltText);
    // With a refusal set, that text is shown in place of notBuiltText, which answered while the
    // field had its default.
    s.refusal = CommandLineTool::othersWriteText.arg(QStringLiteral("/tmp"));
    CommandLineTool open(s);
    open.setToggle(true);
    EXPECT_EQ(open.problem(), s.refusal);
    // The next run starts without the last problem.
    CommandLineTool again(setup());
    again.setToggle(true);
    EXPECT_EQ(again.problem(), std::nullopt);
}

TEST_F(CommandLineToolTest, PkexecsStatusesReachTheTool)
{
    const QString fake = m_dir.filePath(QStringLiteral("pkexec"));
    // The path stays the same and the body is rewritten, so one tool meets a different pkexec at
    // each step. The execute bits are needed for the file to be started as a program.
    const auto writeFake = [&](const QByteArray& body) {
        ASSERT_TRUE(TestSupport::writeFile(fake, "#!/bin/sh\n" + body));
        ASSERT_EQ(::chmod(QFile::encodeName(fake).constData(), 0755), 0);
    };
    // Runs the command itself, as pkexec does once the user agreed.
    writeFake("exec \"$@\"\n");
    CommandLineTool tool(setup(CommandLineTool::pkexec(fake)));
    tool.setToggle(true);
    EXPECT_EQ(tool.problem(), std::nullopt);
    EXPECT_EQ(tool.state(), State::Ours);

    // This body never executes its arguments, so the link from the first step must survive and the
    // state stays Ours, with the dismissal itself reported as no problem.
    writeFake("echo 'Request dismissed' >&2; exit 126\n");
    tool.setToggle(false);
    EXPECT_EQ(tool.problem(), std::nullopt);
    EXPECT_EQ(tool.state(), State::Ours);

    writeFake("echo 'No authentication agent found.' >&2; exit 127\n");
    tool.setToggle(false);
    EXPECT_EQ(tool.problem(), CommandLineTool::failedText);
    EXPECT_EQ(tool.state(), State::Ours);

    // The link is still in place here, yet checking the box runs the command again, so a program
    // that cannot be started is reported as a failure.
    CommandLineTool missing(setup(CommandLineTool::pkexec(m_dir.filePath(QStringLiteral("no-such-pkexec")))));
    missing.setToggle(true);
    EXPECT_EQ(missing.problem(), CommandLineTool::failedText);
}

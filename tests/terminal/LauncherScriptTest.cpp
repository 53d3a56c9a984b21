// SPDX-License-Identifier: MIT
#include "terminal/LauncherScript.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The launcher script `launcher` on top of `calcPath` (a one-line stand-in
// when empty), with a host that records what it is asked to do.
struct ScriptRig {
    QTemporaryDir dir;
    // The host's folder, which the rig itself does not create.
    QString folder;
    QStringList log;
    QList<QUrl> fetched;
    // The callbacks handed to fetch, in the order of the calls. Nothing answers them by itself: a
    // test calls one to play the arriving reply, when and as often as it likes.
    std::vector<std::function<void(std::optional<QString>)>> replies;
    // Jobs the script wants run later; they wait here until runPosted.
    std::vector<std::function<void()>> posted;
    QList<QUrl> opened;
    // Declared last so that it is destroyed first, while the lists its host callbacks write to
    // still exist.
    std::unique_ptr<LauncherScript> script;

    // Writes the launcher text to a file of its own, since load takes paths. The folder must be
    // set before host() copies it. Loading may fail and leave script null, so tests check it
    // before relying on the script.
    explicit ScriptRig(const QByteArray& launcher, QString calcPath = {}, QString hostFolder = {})
    {
        folder = hostFolder.isEmpty() ? QDir(dir.path()).filePath(QStringLiteral("data/alfred")) : hostFolder;
        if (calcPath.isEmpty()) {
            calcPath = QDir(dir.path()).filePath(QStringLiteral("calc.js"));
            TestSupport::writeFile(calcPath, "var Tallyvane = {};\n");
        }
        const QString launcherPath = QDir(dir.path()).filePath(QStringLiteral("alfred.js"));
        TestSupport::writeFile(launcherPath, launcher);
        script = LauncherScript::load(calcPath, launcherPath, host());
    }

    // The callbacks keep a pointer to this rig, so the rig has to stay where it is while the
    // script lives. None of them acts on its own: they record, and the test decides what happens
    // next.
    LauncherScript::Host host()
    {
        LauncherScript::Host h;
        h.folder = folder;
        h.log = [this](const QString& line) { log.append(line); };
        h.fetch = [this](const QUrl& url, std::function<void(std::optional<QString>)> done) {
            fetched.append(url);
            replies.push_back(std::move(done));
        };
        h.post = [this](std::function<void()> job) { posted.push_back(std::move(job)); };
        h.open = [this](const QUrl& url) { opened.append(url); };
        return h;
    }

    // Uses two markers so that a handle without a text reply and a script that did not load cannot
    // be mistaken for each other or for a result.
    QString run(const QString& code) { return script ? script->handle(code).value_or(QStringLiteral("<none>")) : "<no script>"; }

    // Takes the whole queue out before running it. A job that posts another then adds to a fresh
    // list instead of growing the one being walked; the new job waits for the next call.
    void runPosted()
    {
        auto jobs = std::move(posted);
        // A vector that has been moved from is valid but its content is not specified, so it is
        // emptied explicitly.
        posted.clear();
        for (auto& job : jobs)
            job();
    }
};

// Makes each line a piece of script to run. got is global and outlives a call, so a callback can
// store something there that a later line reads. String() turns undefined and null into text, so
// these still come back as replies.
const QByteArray evalScript = "var got = {};\nfunction handle(line) { return String(eval(line)); }\n";

// Quotes text as a script literal by letting JSON do the escaping: a/b becomes ["a/b"], and
// cutting one character from each end leaves "a/b". Quotes and the zero character are escaped on
// the way, so a name can go straight into the code.
QString literal(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

struct NameCase {
    const char* name;
    QString value;
    bool accepted;
};

} // namespace

// Refused names must fail quietly: the write does nothing, the read gives null, and no exception
// reaches the script.
TEST(LauncherScript, HostReadsAndWritesOnlyPlainNamesInItsFolder)
{
    const NameCase cases[] = {
        {"plain", QStringLiteral("notes.json"), true},
        {"hidden", QStringLiteral(".cache"), true},
        {"spaces", QStringLiteral("my rates.json"), true},
        {"empty", QString(), false},
        {"dot", QStringLiteral("."), false},
        {"dotdot", QStringLiteral(".."), false},
        {"slash", QStringLiteral("a/b"), false},
        {"up", QStringLiteral("../escape"), false},
        {"absolute", QStringLiteral("/tmp/escape"), false},
        {"nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
    };
    ScriptRig rig(evalScript);
    ASSERT_TRUE(rig.script);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = literal(c.value);
        // Writes and reads back in one go. The é checks that text survives the trip through the
        // file.
        EXPECT_EQ(rig.run(QStringLiteral("host.write(%1, 'text é'); JSON.stringify(host.read(%1))").arg(name)),
                  c.accepted ? QStringLiteral("\"text é\"") : QStringLiteral("null"));
    }
    // Where "../escape" would land, seen from data/alfred.
    EXPECT_FALSE(QFileInfo::exists(QDir(rig.dir.path()).filePath(QStringLiteral("data/escape"))));
    // What "a/b" would leave as a folder, and the name with a zero character as a file if it were
    // cut off at the zero.
    EXPECT_FALSE(QFileInfo::exists(QDir(rig.dir.path()).filePath(QStringLiteral("data/alfred/a"))));
    // The three accepted names and nothing else. QDir::Hidden is needed to count .cache.
    EXPECT_EQ(QDir(rig.folder).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST(LauncherScript, HostReadGivesNullForWhatIsNotUtf8Text)
{
    ScriptRig rig(evalScript);
    ASSERT_TRUE(rig.script);
    TestSupport::writeFile(QDir(rig.folder).filePath(QStringLiteral("latin1.txt")), "caf\xe9");
    // A folder exists under the name but cannot be read as text, so it has to give null like a
    // missing file.
    QDir(rig.folder).mkdir(QStringLiteral("folder"));
    // The last two share a file name: writing a number makes no file, so the read gives null,
    // while writing empty text makes an empty file, which reads back as "" and not as null.
    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        {"JSON.stringify(host.read('missing.json'))", "null"},
        {"JSON.stringify(host.read('latin1.txt'))", "null"},
        {"JSON.stringify(host.read('folder'))", "null"},
        {"JSON.stringify(host.read(42))", "null"},
        {"JSON.stringify(host.read())", "null"},
        {"host.write('n.txt', 42); JSON.stringify(host.read('n.txt'))", "null"},
        {"host.write('n.txt', ''); JSON.stringify(host.read('n.txt'))", "\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(rig.run(QString::fromUtf8(c.code)), QString::fromUtf8(c.result));
    }
}

TEST(LauncherScript, HostWriteMakesItsFolderPrivate)
{
    QTemporaryDir base;
    // Three levels that do not exist yet, so the write has to make the whole path.
    const QString folder = QDir(base.path()).filePath(QStringLiteral("deeper/data/alfred"));
    ScriptRig rig(evalScript, {}, folder);
    ASSERT_TRUE(rig.script);
    EXPECT_EQ(rig.run(QStringLiteral("host.write('a.json', '{}'); host.read('a.json')")), QStringLiteral("{}"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // Checked on the innermost folder, the one that holds the script's files: only its owner may
    // enter or list it.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(LauncherScript, HostOpensOnlyWebAndMailAddresses)
{
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://example.org/a?b=c", true},
        {"http://example.org/", true},
        {"HTTPS://example.org/", true},
        {"mailto:someone@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"x-launch:anything", false},
        {"/usr/bin/xterm", false},
        {"not a url", false},
        {"", false},
    };
    // A fresh rig for each address, so the size of opened speaks for this one alone. The
    // upper-case HTTPS case shows that the scheme is compared without regard to case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ScriptRig rig(evalScript);
        ASSERT_TRUE(rig.script);
        rig.run(QStringLiteral("host.open(%1)").arg(literal(QString::fromUtf8(c.address))));
        EXPECT_EQ(rig.opened.size(), c.opened ? 1 : 0);
    }
    ScriptRig rig(evalScript);
    // A number is not taken as an address, not even turned into text first.
    rig.run(QStringLiteral("host.open(42)"));
    EXPECT_TRUE(rig.opened.isEmpty());
}

TEST(LauncherScript, HostFetchesWebAddressesAndAnswersOthersWithNull)
{
    // Fetched goes to the host and gets its reply. Null is refused without asking the host, yet
    // the callback still runs, with null. Never is for text that makes no valid address: its
    // callback does not run at all.
    enum class Outcome { Fetched, Null, Never };
    const struct {
        const char* address;
        Outcome outcome;
    } cases[] = {
        {"https://example.org/rates.json", Outcome::Fetched},
        {"http://127.0.0.1:9/x", Outcome::Fetched},
        {"HTTP://example.org/", Outcome::Fetched},
        {"file:///etc/passwd", Outcome::Null},
        {"qrc:/calc.js", Outcome::Null},
        {"ftp://example.org/", Outcome::Null},
        {"data:text/plain,hi", Outcome::Null},
        {"relative/path", Outcome::Null},
        {"not a url", Outcome::Never},
        {"", Outcome::Never},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ScriptRig rig(evalScript);
        ASSERT_TRUE(rig.script);
        rig.run(QStringLiteral("host.fetch(%1, function (body) { got.body = body; })")
                    .arg(literal(QString::fromUtf8(c.address))));
        // Nothing is called back before the script returns.
        EXPECT_EQ(rig.run(QStringLiteral("'body' in got")), QStringLiteral("false"));
        // Delivers what the script posted for later, which is how the refused addresses get their
        // null. Those the host fetched are answered by the loop below.
        rig.runPosted();
        for (auto& reply : rig.replies)
            reply(QStringLiteral("fetched"));
        // Gives undefined as long as no callback has stored a body, which sets Never apart from
        // Null.
        const QString seen = rig.run(QStringLiteral("JSON.stringify(got.body)"));
        switch (c.outcome) {
        case Outcome::Fetched:
            ASSERT_EQ(rig.fetched.size(), 1);
            EXPECT_EQ(rig.fetched.front(), QUrl(QString::fromUtf8(c.address)));
            EXPECT_EQ(seen, QStringLiteral("\"fetched\""));
            break;
        case Outcome::Null:
            EXPECT_TRUE(rig.fetched.isEmpty());
            EXPECT_EQ(seen, QStringLiteral("null"));
            break;
        case Outcome::Never:
            EXPECT_TRUE(rig.fetched.isEmpty());
            EXPECT_EQ(seen, QStringLiteral("undefined"));
            break;
        }
    }
}

// The callback counts its runs and then throws, so one script shows both that it runs once and
// what becomes of its exception.
TEST(LauncherScript, FetchCallbacksRunOnceAndTheirExceptionsAreLogged)
{
    ScriptRig rig(evalScript);
    ASSERT_TRUE(rig.script);
    rig.run(QStringLiteral("host.fetch('https://example.org/', function (b) { got.n = (got.n || 0) + 1; "
                           "throw new Error('boom ' + b); })"));
    // Without a function to call there is nobody to tell, so the host is not asked: the next line
    // finds just the first fetch.
    rig.run(QStringLiteral("host.fetch('https://example.org/', 'not a function')"));
    ASSERT_EQ(rig.replies.size(), 1u);
    // No body reaches the script as null, hence "boom null" in the log.
    rig.replies[0](std::nullopt);
    // A second reply to the same fetch is ignored: the count stays at 1 and the log gets no second
    // line.
    rig.replies[0](QStringLiteral("again"));
    EXPECT_EQ(rig.run(QStringLiteral("got.n")), QStringLiteral("1"));
    EXPECT_EQ(rig.log, QStringList{QStringLiteral("reckonette alfred JS: Error: boom null")});
}

TEST(LauncherScript, AReplyAfterTheContextIsGoneIsDropped)
{
    ScriptRig rig(evalScript);
    ASSERT_TRUE(rig.script);
    rig.run(QStringLiteral("host.fetch('https://example.org/', function () {})"));
    ASSERT_EQ(rig.replies.size(), 1u);
    // Ends the script while its fetch is still open, as happens when a reply comes late.
    rig.script.reset();
    rig.replies[0](QStringLiteral("late"));   // must not touch the released context
    EXPECT_TRUE(rig.log.isEmpty());
}

TEST(LauncherScript, HandleAnswersOnlyWithText)
{
    const struct {
        const char* name;
        const char* launcher;
        // Whether load gives a script at all. A missing handle or one that is text fails here; an
        // object that cannot be called passes and fails later, when it is called.
        bool loads;
        std::optional<QString> reply;
        QStringList log;
    } cases[] = {
        {"string", "function handle(l) { return 'got ' + l; }", true, QStringLiteral("got q"), {}},
        {"number", "function handle(l) { return 42; }", true, std::nullopt, {}},
        {"undefined", "function handle(l) {}", true, std::nullopt, {}},
        {"throws", "function handle(l) { throw new Error('no'); }", true, std::nullopt,
         {QStringLiteral("reckonette alfred JS: Error: no")}},
        {"not callable", "var handle = {};", true, std::nullopt,
         {QStringLiteral("reckonette alfred JS: TypeError: handle is not a function")}},
        {"no handle", "var other = 1;", false, std::nullopt, {}},
        {"handle is text", "var handle = 'x';", false, std::nullopt, {}},
        {"error after handle", "function handle(l) { return l; }\nnull.x;", true, QStringLiteral("q"),
         {QStringLiteral("reckonette alfred JS: TypeError: null is not an object (evaluating 'null.x')")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptRig rig(c.launcher);
        // Compared with the expectation before use, since the cases that do not load leave nothing
        // to call.
        ASSERT_EQ(bool(rig.script), c.loads);
        if (rig.script) {
            EXPECT_EQ(rig.script->handle(QStringLiteral("q")), c.reply);
        }
        // Compared after the call, so it covers errors from loading as well as from handle. In
        // "error after handle" the load logs an error, yet the function defined before it stays
        // usable.
        EXPECT_EQ(rig.log, c.log);
    }
}

// Tries a missing and a badly encoded file in both places, so neither the calculation script nor
// the launcher script may be skipped over.
TEST(LauncherScript, NothingLoadsFromFilesThatAreMissingOrNotUtf8)
{
    QTemporaryDir dir;
    const QString good = QDir(dir.path()).filePath(QStringLiteral("good.js"));
    const QString latin = QDir(dir.path()).filePath(QStringLiteral("latin.js"));
    TestSupport::writeFile(good, "function handle(l) { return l; }\n");
    TestSupport::writeFile(latin, "// caf\xe9\nfunction handle(l) { return l; }\n");
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("missing.js"));
    // The good file serves as both scripts, and an empty host is enough to load them. This is the
    // control: the refusals below come from the other file.
    EXPECT_TRUE(LauncherScript::load(good, good, {}));
    EXPECT_FALSE(LauncherScript::load(missing, good, {}));
    EXPECT_FALSE(LauncherScript::load(good, missing, {}));
    EXPECT_FALSE(LauncherScript::load(latin, good, {}));
    EXPECT_FALSE(LauncherScript::load(good, latin, {}));
}

// The launcher script as shipped, over the calculation script as shipped.
TEST(LauncherScript, ShippedScriptAnswersInTheResultListForm)
{
    const QString staged = QStringLiteral(RECKONETTE_STAGED_RESOURCES);
    QFile launcher(QDir(staged).filePath(QStringLiteral("alfred.js")));
    ASSERT_TRUE(launcher.open(QIODevice::ReadOnly));
    // The rig writes the launcher text to its own folder but loads the calculation script from
    // where it is staged.
    ScriptRig rig(launcher.readAll(), QDir(staged).filePath(QStringLiteral("calc.js")));
    ASSERT_TRUE(rig.script);

    // The second line ends in a carriage return, which the bridge passes on, and gets the same
    // answer as the first. The last two have no result: they still get an item to show, but not a
    // valid one.
    const struct {
        const char* line;
        const char* title;
        const char* subtitle;   // null: anything
        bool valid;
    } cases[] = {
        {"20 kg in lb", "44.0925 lb", nullptr, true},
        {"20 kg in lb\r", "44.0925 lb", nullptr, true},
        {"  2 + 3 ", "5", "2 + 3 = 5", true},
        {"", "Ask reckonette", "20 kg in lb · 3pm tokyo in london · 31% tip on 197.50", false},
        {"hello there", "reckonette can't read that yet", "hello there", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto reply = rig.script->handle(QString::fromUtf8(c.line));
        ASSERT_TRUE(reply);
        // The bridge marks the end of a reply with a line feed, so the reply itself has to stay on
        // one line.
        EXPECT_FALSE(reply->contains(u'\n'));
        const QJsonObject item = QJsonDocument::fromJson(reply->toUtf8()).object()[u"items"].toArray().at(0).toObject();
        EXPECT_EQ(item[u"title"].toString(), QString::fromUtf8(c.title));
        if (c.subtitle) {
            EXPECT_EQ(item[u"subtitle"].toString(), QString::fromUtf8(c.subtitle));
        }
        // toBool gives false for a missing key too, so an item without "valid" passes as not
        // valid.
        EXPECT_EQ(item[u"valid"].toBool(), c.valid);
        // A valid item offers its title both as the argument and as the text to copy; the others
        // must not carry an argument that could be acted on.
        if (c.valid) {
            EXPECT_EQ(item[u"arg"].toString(), QString::fromUtf8(c.title));
            EXPECT_EQ(item[u"text"].toObject()[u"copy"].toString(), QString::fromUtf8(c.title));
        } else {
            EXPECT_FALSE(item.contains(u"arg"));
        }
    }
    // The shipped scripts have to load and answer without a single script error; the lines are
    // printed if there are some.
    EXPECT_TRUE(rig.log.isEmpty()) << rig.log.join(u'\n').toStdString();
}

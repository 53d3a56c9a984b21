// SPDX-License-Identifier: MIT
// The whole show end to end: the real reckonette on a private X server and
// session bus, fast, with a companion program that only writes down how it
// was started, and a listener for the signals that steer it. A picture of
// the stage after each scene is kept in the build folder for people to look
// at; nothing here asserts on them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Only a hang reaches it: a busy machine is slow to pass a signal on the bus.
constexpr int hangMs = 60'000;

// Collects the companion's signals as they come.
class Listener : public QObject {
    Q_OBJECT
public:
    QStringList members;

public slots:
    void heard(const QDBusMessage& message) { members.append(message.member()); }
};

// What each scene's caption says, in order, keys as the desktop writes them.
// Scene 28 says nothing: the chip of scene 27 stays up through it.
const QStringList captions = {
    QStringLiteral(" Type a question. The answer is beside it."),
    QStringLiteral(" Name a value with :="),
    QStringLiteral(" Currencies and conversions, named too"),
    QStringLiteral(" sum, average, min, max, count, median"),
    QStringLiteral(" Change a value, everything follows"),
    QStringLiteral("Ctrl+C Copy the line's answer"),
    QStringLiteral("Ctrl+Shift+C Copy the total"),
    QStringLiteral(" Or click any answer"),
    QStringLiteral("Ctrl+/ Comment a line out, and back in"),
    QStringLiteral("Super+Return The line's menu, without the mouse"),
    QStringLiteral("Ctrl+N A new sheet"),
    QStringLiteral(" Tips, units, time zones, holidays, ages"),
    QStringLiteral(" An answer too long for the column shows its edge"),
    QStringLiteral(" Drag the edge for more room"),
    QStringLiteral("Ctrl+B Put the answers away"),
    QStringLiteral("Ctrl++  Ctrl+- Bigger or smaller text"),
    QStringLiteral(" Line numbers, when you want them"),
    QStringLiteral("Ctrl+Shift+L Light or dark"),
    QStringLiteral("Ctrl+F Every sheet: type to find one"),
    QStringLiteral("↑↓ Choose, while still typing"),
    QStringLiteral("Super+Return Archive, export, delete"),
    QStringLiteral("⇥ The archive, and back with ↩"),
    QStringLiteral(" Another app comes forward, over the sheet"),
    QStringLiteral("Ctrl+, Settings: themes, your own theme, a key to open it"),
    QStringLiteral(" Keep it on top of every other app"),
    QStringLiteral(" Other apps now go under it"),
    QStringLiteral("Ctrl+Shift+L "),
    QStringLiteral(" Leave it be for a while…"),
    QStringLiteral(" reckonette.app"),
    QStringLiteral(" "),
};

const QString lisbon = QStringLiteral(
    "Lisbon weekend\npeople := 4\n\nflights := 3 × 189 EUR\nhotel := 2 × 240 EUR\ndinners := $310 in EUR\n"
    "sum\neach := sum / people");
const QString tips = QStringLiteral(
    "31% tip on 197.50\n20 ml in teaspoons\n3pm in Tokyo\nnext holiday in pl\nborn in 1984\n"
    "days until christmas\n$1.2 billion in yen");
// The samples the show adds, by their first line, with their age in days.
const std::pair<const char*, int> samples[] = {
    {"Groceries\n", 1}, {"Rent split\n", 3}, {"Mortgage\n", 9}, {"Running\n", 20}};

// Settings of the user's own: dark, large, with or without the switch.
QByteArray userSettings(bool themeSwitch = true)
{
    return "{\"mode\": \"dark\", \"light\": \"reckonette Light\", \"dark\": \"Catppuccin Mocha\", \"themes\": [],\n"
           " \"fontSize\": 16, \"lineNumbers\": \"always\", \"themeSwitch\": "
           + QByteArray(themeSwitch ? "true" : "false") + "}\n";
}
const QByteArray userSheet = "my own notes\nrent := 1,200";

class ShowRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        for (const char* name : {"data", "data/sheets", "runtime", "config"}) {
            QDir().mkpath(path(name));
            QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Fresh rates: nobody is asked for new ones.
        write(path("data/rates.json"),
              "{\"at\":" + QByteArray::number(QDateTime::currentSecsSinceEpoch())
                  + ",\"rates\":{\"base\":\"USD\",\"rates\":{\"EUR\":0.9,\"JPY\":150},\"crypto\":{}}}");
        write(path("data/settings.json"), userSettings());
        // The user's own sheet, open, written two days ago.
        write(path("data/sheets/MINE.txt"), userSheet);
        write(path("data/current-sheet"), "MINE");
        setAge(path("data/sheets/MINE.txt"), 2);
        write(path("other"), "#!/bin/sh\necho \"$$ $*\" >> '" + QFile::encodeName(path("other.args"))
                                 + "'\nexec sleep 60 </dev/null >/dev/null 2>&1\n");
        QFile::setPermissions(path("other"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const char* name) const { return m_root.filePath(QString::fromUtf8(name)); }

    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    static void setAge(const QString& file, int days)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-days), QFileDevice::FileModificationTime));
    }

    // Plays the show to its end; its status, or -1 when it did not end.
    int play(QProcessEnvironment environment)
    {
        environment.insert(QStringLiteral("RECKONETTE_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("RECKONETTE_DEMO"), QStringLiteral("1"));
        environment.insert(QStringLiteral("RECKONETTE_DEMO_SCALE"), QStringLiteral("0.05"));
        QDir(QStringLiteral(SHOW_GRABS)).removeRecursively();
        QDir().mkpath(QStringLiteral(SHOW_GRABS));
        environment.insert(QStringLiteral("RECKONETTE_DEMO_GRABS"), QStringLiteral(SHOW_GRABS));

        QDBusConnection bus = QDBusConnection::sessionBus();
        EXPECT_TRUE(bus.isConnected()) << "no session bus: run inside dbus-run-session";
        for (const char* member : {"show", "front", "slide", "hide", "quit"})
            bus.connect(QString(), QStringLiteral("/app/reckonette/demo/other"),
                        QStringLiteral("app.reckonette.demo.other"), QString::fromLatin1(member), &m_listener,
                        SLOT(heard(QDBusMessage)));

        QProcess show;
        show.setProcessEnvironment(environment);
        show.start(QStringLiteral(RECKONETTE_BINARY), QStringList());
        // Generous: the scaled show plays in seconds, a busy machine is slow.
        if (!QTest::qWaitFor([&] { return show.state() == QProcess::NotRunning; }, 180000)) {
            show.kill();
            show.waitForFinished();
            ADD_FAILURE() << "the show did not end";
        }
        m_err = QString::fromUtf8(show.readAllStandardError());
        // The last signal may still be on its way through the bus; whether
        // it came is for the test to check.
        (void)QTest::qWaitFor([&] { return m_listener.members.contains(QStringLiteral("quit")); }, hangMs);
        return show.exitStatus() == QProcess::NormalExit ? show.exitCode() : -1;
    }

    // The captions the show logged, without whether it was active then.
    QStringList said() const
    {
        QStringList lines;
        for (const QString& line : m_err.split(u'\n')) {
            if (!line.startsWith(QLatin1String("demo: ")) || line.startsWith(QLatin1String("demo: lit "))
                || line.startsWith(QLatin1String("demo: became active")) || line.startsWith(QLatin1String("demo: resigned")))
                continue;
            lines.append(line.mid(6).section(QStringLiteral(" active="), 0, 0));
        }
        return lines;
    }

    QJsonObject settings() const { return QJsonDocument::fromJson(read(path("data/settings.json"))).object(); }

    // The live sheets' texts, by file name.
    QHash<QString, QString> sheets() const
    {
        QHash<QString, QString> texts;
        const QDir folder(path("data/sheets"));
        for (const QString& name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files))
            texts.insert(name, QString::fromUtf8(read(folder.filePath(name))));
        return texts;
    }

    QTemporaryDir m_root;
    Listener m_listener;
    QString m_err;
};

} // namespace

TEST_F(ShowRun, PlaysEveryScene)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("RECKONETTE_DEMO_OTHER"), path("other"));
    ASSERT_EQ(play(environment), 0) << m_err.toStdString();

    EXPECT_EQ(said(), captions) << m_err.toStdString();
    EXPECT_FALSE(m_err.contains(QLatin1String("demo: no "))) << m_err.toStdString();
    // Both menus were walked to their item.
    EXPECT_TRUE(m_err.contains(QLatin1String("demo: lit Copy Line with Answer\n")));
    EXPECT_TRUE(m_err.contains(QLatin1String("demo: lit Archive\n")));

    // The companion: started once, beside the sheet window of a stage on
    // the session's 1280 × 800 screen, steered in order, and told to quit.
    const QStringList started = QString::fromUtf8(read(path("other.args"))).trimmed().split(u'\n');
    ASSERT_EQ(started.size(), 1) << read(path("other.args")).constData();
    const QString pid = started[0].section(u' ', 0, 0);
    EXPECT_EQ(started[0].section(u' ', 1), QLatin1String("944.0 68.0 280.0 196.0 -264.0")) << m_err.toStdString();
    EXPECT_EQ(QString::fromUtf8(read(path("data/demo-stage"))), QLatin1String("644.0 374.0 620.0 410.0 ") + pid);
    EXPECT_EQ(m_listener.members, (QStringList{QStringLiteral("show"), QStringLiteral("front"),
                                               QStringLiteral("slide"), QStringLiteral("hide"),
                                               QStringLiteral("quit")}));

    // The settings as the show leaves them, and the user's kept aside.
    const QJsonObject after = settings();
    EXPECT_EQ(after.value(QLatin1String("onTop")), true);
    EXPECT_EQ(after.value(QLatin1String("cursorHops")), true);
    EXPECT_EQ(after.value(QLatin1String("mode")), QLatin1String("light"));
    EXPECT_EQ(after.value(QLatin1String("fontSize")), 13);
    EXPECT_EQ(after.value(QLatin1String("lineNumbers")), QLatin1String("off"));
    // The application may have written them again in its own layout.
    const QJsonObject before = QJsonDocument::fromJson(read(path("data/settings.json.before-demo"))).object();
    EXPECT_EQ(before.value(QLatin1String("mode")), QLatin1String("dark"));
    EXPECT_EQ(before.value(QLatin1String("fontSize")), 16);
    EXPECT_EQ(before.value(QLatin1String("lineNumbers")), QLatin1String("always"));

    // The sheets: the user's untouched, the samples dated days back, the
    // show's own two, and the archived one brought back.
    const QHash<QString, QString> live = sheets();
    EXPECT_EQ(live.value(QStringLiteral("MINE.txt")), QString::fromUtf8(userSheet));
    const QStringList texts = live.values();
    EXPECT_TRUE(texts.contains(lisbon)) << texts.join(QLatin1String("\n---\n")).toStdString();
    EXPECT_TRUE(texts.contains(tips)) << texts.join(QLatin1String("\n---\n")).toStdString();
    EXPECT_EQ(live.size(), 7);
    for (const auto& [firstLine, days] : samples) {
        SCOPED_TRACE(firstLine);
        QString file;
        for (auto it = live.cbegin(); it != live.cend(); ++it) {
            if (it.value().startsWith(QLatin1String(firstLine)))
                file = it.key();
        }
        ASSERT_FALSE(file.isEmpty());
        const QDateTime written = QFileInfo(QDir(path("data/sheets")).filePath(file)).lastModified();
        const qint64 age = written.secsTo(QDateTime::currentDateTime());
        EXPECT_GE(age, days * 86400);
        EXPECT_LT(age, days * 86400 + 3600);
    }
    EXPECT_TRUE(QDir(path("data/sheets/archive")).entryList(QDir::Files).isEmpty());
}

// The light and dark switch hidden and no companion: scene 18 flips the
// look without the pointer, so the show still ends light, and the quit
// signal goes out though nobody listens for it.
TEST_F(ShowRun, PlaysWithoutTheSwitchOrACompanion)
{
    write(path("data/settings.json"), userSettings(false));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("RECKONETTE_DEMO_OTHER"));
    ASSERT_EQ(play(environment), 0) << m_err.toStdString();

    EXPECT_EQ(said(), captions) << m_err.toStdString();
    EXPECT_EQ(read(path("data/demo-stage")), "644.0 374.0 620.0 410.0");
    EXPECT_FALSE(QFileInfo::exists(path("other.args")));
    EXPECT_EQ(m_listener.members.last(), QStringLiteral("quit"));
    EXPECT_EQ(settings().value(QLatin1String("mode")), QLatin1String("light"));
    EXPECT_EQ(settings().value(QLatin1String("themeSwitch")), false);
}

int main(int argc, char** argv)
{
    // Answers and clocks read the same on every machine.
    qputenv("LC_ALL", "C");
    qputenv("TZ", "UTC");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "ShowRunTest.moc"

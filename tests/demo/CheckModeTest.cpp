// SPDX-License-Identifier: MIT
// The check mode end to end: the real reckonette, offscreen, on a data
// folder of its own with fresh rates, its report compared byte for byte.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

namespace {

// Only a hang reaches it: a busy machine is slow to start a process.
constexpr int hangMs = 60'000;

// Three characters with its spaces. The parsing in FallsBackToTheSamples relies on that: the arrow
// sits at 34 to 36 and the answer starts at 37.
const QString arrow = QStringLiteral(" \u2192 ");
const QString dot = QStringLiteral("\u00b7");

// Pads to 34 characters but does not cut: leftJustified leaves a longer line as it is, so this
// stands for the report's column only for lines of up to 34.
QString column(const QString& line)
{
    return line.leftJustified(34, u' ');
}

class CheckMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        for (const char* name : {"data", "runtime", "config"}) {
            QDir().mkpath(path(name));
            // Owner only, because XDG_RUNTIME_DIR has to be a folder of mode 0700; the other two
            // simply get the same.
            QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Fresh rates: nobody is asked for new ones.
        write(QDir(path("data")).filePath(QStringLiteral("rates.json")),
              "{\"at\":" + QByteArray::number(QDateTime::currentSecsSinceEpoch())
                  + ",\"rates\":{\"base\":\"USD\",\"rates\":{\"EUR\":0.9},\"crypto\":{}}}");
    }

    QString path(const char* name) const { return m_root.filePath(QString::fromLatin1(name)); }

    // A failed ASSERT here leaves only this function, and the test that called it goes on. The
    // bytes are flushed when f closes at the end of the scope.
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A sheet file in the library, made the current one.
    void currentSheet(const QByteArray& text)
    {
        const QDir data(path("data"));
        data.mkpath(QStringLiteral("sheets"));
        write(data.filePath(QStringLiteral("sheets/MINE.txt")), text);
        write(data.filePath(QStringLiteral("current-sheet")), "MINE");
    }

    // The session's environment with every folder turned to the temporary one. The two demo
    // variables are removed so that a value set in the session cannot leak in: run() puts back
    // what a test asks for, and a start with this environment as it is runs as an ordinary
    // reckonette.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("RECKONETTE_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("RECKONETTE_DEMO_SCALE"), QStringLiteral("0.02"));
        environment.remove(QStringLiteral("RECKONETTE_CHECK"));
        environment.remove(QStringLiteral("RECKONETTE_DEMO"));
        return environment;
    }

    // Runs reckonette in the check mode; `check` is RECKONETTE_CHECK.
    int run(const std::optional<QString>& check, const QString& demo = QStringLiteral("check"),
            const QString& output = QString())
    {
        // The local hides the method of the same name, hence the this-> in the call.
        QProcessEnvironment environment = this->environment();
        environment.insert(QStringLiteral("RECKONETTE_DEMO"), demo);
        if (check)
            environment.insert(QStringLiteral("RECKONETTE_CHECK"), *check);
        QProcess process;
        process.setProcessEnvironment(environment);
        // With a file given, standard output goes there and m_out stays empty.
        if (!output.isEmpty())
            process.setStandardOutputFile(output);
        process.start(QStringLiteral(RECKONETTE_BINARY), QStringList());
        // A process that hangs is killed and waited for, so it is gone before the temporary folder
        // is. The -1 matches no exit code the tests expect.
        if (!process.waitForFinished(hangMs)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "reckonette did not end";
            return -1;
        }
        m_out = process.readAllStandardOutput();
        m_err = process.readAllStandardError();
        // A crash also gives -1, since exitCode() means something only after a normal exit.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Returns the path, so a test can write the file and pass it to run() in one expression.
    QString file(const char* name, const QByteArray& bytes)
    {
        const QString at = path(name);
        write(at, bytes);
        return at;
    }

    // Each test gets a fixture object of its own, and with it a new folder, which is removed when
    // the object is destroyed.
    QTemporaryDir m_root;
    QByteArray m_out;
    QByteArray m_err;
};

} // namespace

TEST_F(CheckMode, ReportsTheFilesSheet)
{
    struct FileCase {
        const char* name;
        QByteArray text;
        QString report;
    };
    // In the first case the lines give 2 and 2 × 3 = 6, so the total is 8. An empty file still
    // counts as one line: it gets a padded column and a dot, and its total is a dot too.
    const FileCase cases[] = {
        {"two lines with a name", "a := 2\na \u00d7 3",
         column(QStringLiteral("a := 2")) + arrow + QStringLiteral("2  \n") + column(QStringLiteral("a \u00d7 3"))
             + arrow + QStringLiteral("6 (2 \u00d7 3 = 6) \n") + QStringLiteral("total: 8 \n\n")},
        {"an empty file", "", column(QString()) + arrow + dot + QStringLiteral("  \n") + QStringLiteral("total: ")
                                  + dot + QStringLiteral(" \n\n")},
        // The last, empty line is the current one: the total is its block's.
        {"a line feed at the end", "2\n3\n",
         column(QStringLiteral("2")) + arrow + QStringLiteral("2  \n") + column(QStringLiteral("3")) + arrow
             + QStringLiteral("3  \n") + column(QString()) + arrow + QStringLiteral("5 (subtotal of 2 lines) \n")
             + QStringLiteral("total: 5 \n\n")},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so that a change made by one run could not pass for the
        // starting state of the next.
        currentSheet("my own notes\n1 + 1");
        EXPECT_EQ(run(file("check.txt", c.text)), 0) << m_err.constData();
        EXPECT_EQ(QString::fromUtf8(m_out), c.report);
        // The user's sheet is untouched; the check wrote on a sheet of its own.
        QFile mine(QDir(path("data")).filePath(QStringLiteral("sheets/MINE.txt")));
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
        EXPECT_EQ(mine.readAll(), QByteArray("my own notes\n1 + 1"));
    }
}

TEST_F(CheckMode, FallsBackToTheSamples)
{
    // Opening a pipe for reading normally blocks until somebody writes to it, and nobody does
    // here. If the check tried to read it like a file, the run would last until hangMs and fail.
    const QString fifo = path("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Three ways to end at the samples: no variable, bytes that are not UTF-8 (0xE9 opens a longer
    // sequence that never comes), and a path that is no regular file.
    const std::optional<QString> checks[] = {std::nullopt, file("latin1.txt", "caf\xe9"), fifo};
    for (const std::optional<QString>& check : checks) {
        SCOPED_TRACE(check.value_or(QStringLiteral("(unset)")).toStdString());
        ASSERT_EQ(run(check), 0) << m_err.constData();
        // Dates and clocks change daily: the sheet lines and arrows are what
        // stays. Each report ends with its total and an empty line.
        // Every question of the samples is answered: only the titles and
        // the empty line show none.
        const QStringList titles = {"Groceries", "Rent split", "Mortgage", "Running", "Lisbon weekend", ""};
        QStringList left;
        QStringList unanswered;
        int reports = 0;
        // An answer's detail can hold a line feed, so some output lines are the rest of a detail.
        // They have no arrow at 34 and are passed over.
        for (const QString& line : QString::fromUtf8(m_out).split(u'\n')) {
            if (line.startsWith(QLatin1String("total: "))) {
                ++reports;
            } else if (line.size() > 34 && line.mid(34, 3) == arrow) {
                left.append(line.left(34).trimmed());
                // Position 37 is the first after the column's 34 and the arrow's 3; a dot there
                // means no answer. The titles and the empty line are let through.
                if (line.mid(37).startsWith(dot) && !titles.contains(left.last()))
                    unanswered.append(left.last());
            }
        }
        EXPECT_EQ(unanswered.join(QStringLiteral(" | ")).toStdString(), "");
        // One total for each sample. The last sample has no title, which is why titles holds only
        // five besides the empty line.
        EXPECT_EQ(reports, 6);
        EXPECT_EQ(left, (QStringList{
                            "Groceries", "bread := 3 EUR", "cheese := 7.50 EUR", "coffee := 2 \u00d7 7.90 EUR", "sum",
                            "Rent split", "rent := 2,400", "rent / 3", "rent \u00d7 12",
                            "Mortgage", "loan := 320,000", "loan \u00d7 4.1% / 12",
                            "Running", "10 km in 52 min", "42.195 km in miles",
                            "Lisbon weekend", "people := 3", "", "flights := 3 \u00d7 189 EUR",
                            "hotel := 2 \u00d7 240 EUR", "dinners := $310 in EUR", "sum", "each := sum / people",
                            "31% tip on 197.50", "20 ml in teaspoons", "3pm in Tokyo", "next holiday in pl",
                            "born in 1984", "days until christmas", "$1.2 billion in yen"}));
        // The loop above trims the column, so the padding is compared here on the raw bytes: nine
        // letters and 25 spaces make 34, and one more space belongs to the arrow.
        EXPECT_TRUE(m_out.contains("Groceries                          \u2192 \u00b7  \nbread := 3 EUR"));
    }
}

TEST_F(CheckMode, AnOutputThatCannotBeWrittenFails)
{
    // On Linux, writing to /dev/full fails as if the disk were full, so the exit code has to show
    // that the report was lost.
    EXPECT_EQ(run(file("check.txt", "1"), QStringLiteral("check"), QStringLiteral("/dev/full")), 1);
}

TEST_F(CheckMode, TheShowNeedsAnX11Display)
{
    // The variable is set but empty, which selects the show rather than the check; environment()
    // has already chosen the offscreen platform.
    EXPECT_EQ(run(std::nullopt, QString()), 1);
    EXPECT_TRUE(m_err.contains("demo: the show needs an X11 display; this start runs on \"offscreen\"\n"))
        << m_err.constData();
}

TEST_F(CheckMode, RefusesADataFolderInUse)
{
    // A reckonette of the user's own, running on the same sheets: its lock
    // is in the runtime folder once it has claimed them.
    QProcess user;
    user.setProcessEnvironment(environment());
    user.start(QStringLiteral(RECKONETTE_BINARY), QStringList());
    const QDir runtime(path("runtime"));
    const QDeadlineTimer deadline(hangMs);
    // Polls until the lock file appears. Starting the check earlier would be a race for the folder
    // that either process might win.
    while (runtime.entryList({QStringLiteral("reckonette-*.lock")}, QDir::Files).isEmpty() && !deadline.hasExpired())
        QThread::msleep(10);
    // Asks again because the loop also ends at the deadline. If this fails, the destructor of user
    // kills the process.
    ASSERT_FALSE(runtime.entryList({QStringLiteral("reckonette-*.lock")}, QDir::Files).isEmpty());

    // The same folders as the running one, so the check meets its lock: it must give up with 1 and
    // leave standard output empty.
    EXPECT_EQ(run(std::nullopt), 1);
    EXPECT_TRUE(m_out.isEmpty());
    EXPECT_TRUE(m_err.contains("the demo needs the data folder to itself")) << m_err.constData();
    // Waited for as well, so that the process no longer writes to the folders when the fixture
    // removes them.
    user.kill();
    user.waitForFinished();
}

// SPDX-License-Identifier: MIT
// The windowed application as a user starts it: from the start of the
// process to its first painted frame, and to the first painted frame that
// holds the sheet's answers; and its resident memory once idle and after
// 100 edits typed into the sheet. The start-up report of the application
// (RECKONETTE_STARTUP_REPORT) marks the frames. Memory needs an X server to
// type on: run it through tests/support/x11-session; without a display the
// starts are measured offscreen and the memory is skipped.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <vector>

namespace {

// A fresh data folder with a fresh rates cache, and a runtime folder.
class Folders {
public:
    Folders()
    {
        QDir().mkpath(data());
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile rates(QDir(data()).filePath(QStringLiteral("rates.json")));
        rates.open(QIODevice::WriteOnly);
        rates.write("{\"at\":" + QByteArray::number(QDateTime::currentSecsSinceEpoch())
                    + ",\"rates\":{\"base\":\"USD\",\"rates\":{\"EUR\":0.9},\"crypto\":{\"rates\":{\"BTC\":0.00001}}}}");
    }
    QString data() const { return m_root.filePath(QStringLiteral("data")); }
    QString runtime() const { return m_root.filePath(QStringLiteral("runtime")); }

private:
    QTemporaryDir m_root;
};

void start(QProcess& process, const Folders& folders)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("RECKONETTE_HOME"), folders.data());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folders.runtime());
    environment.insert(QStringLiteral("RECKONETTE_STARTUP_REPORT"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(RECKONETTE_BINARY), {});
}

bool waitFor(QProcess& process, const QByteArray& line, QByteArray& written)
{
    const QDeadlineTimer deadline(std::chrono::seconds(20));
    while (!written.contains(line)) {
        if (deadline.hasExpired() || (!process.waitForReadyRead(5) && process.state() == QProcess::NotRunning))
            return false;
        written += process.readAllStandardError();
    }
    return true;
}

void end(QProcess& process)
{
    ::kill(pid_t(process.processId()), SIGTERM);
    process.waitForFinished(20000);
}

double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void toFrame(benchmark::State& state, const QByteArray& line)
{
    for (auto _ : state) {
        Folders folders;
        QProcess process;
        QByteArray written;
        QElapsedTimer timer;
        timer.start();
        start(process, folders);
        const bool shown = waitFor(process, line, written);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        end(process);
        if (!shown) {
            state.SkipWithError("no such frame");
            break;
        }
    }
}

void firstFrame(benchmark::State& state)
{
    toFrame(state, "reckonette: first frame\n");
}
// The fastest start tells most on a machine that is busy with other work.
double fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(firstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(15)
    ->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

void firstFrameWithAnswers(benchmark::State& state)
{
    toFrame(state, "reckonette: first frame with answers\n");
}
BENCHMARK(firstFrameWithAnswers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(15)
    ->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

void residentMemory(benchmark::State& state)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        state.SkipWithError("needs an X server to type on");
        return;
    }
    for (auto _ : state) {
        Folders folders;
        QProcess process;
        QByteArray written;
        start(process, folders);
        if (!waitFor(process, "reckonette: first frame with answers\n", written)) {
            state.SkipWithError("the window did not show");
            break;
        }
        // Idle: after the start's work and a refresh of the answers settle.
        QThread::msleep(1500);
        state.counters["idle_MB"] = residentMegabytes(process.processId());

        // 100 edits, each a keystroke that the sheet answers again.
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+End"), QStringLiteral("Return")});
        QString typed;
        for (int i = 0; typed.size() < 99; ++i)
            typed += QString::number(i % 10) + (i % 2 ? u'+' : u'*');
        typed.truncate(99);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                      QStringLiteral("2"), typed});
        // Once the sheet's file holds the typing, every edit was answered.
        const QDeadlineTimer deadline(std::chrono::seconds(30));
        const QDir sheets(QDir(folders.data()).filePath(QStringLiteral("sheets")));
        bool saved = false;
        while (!saved && !deadline.hasExpired()) {
            for (const QString& name : sheets.entryList({QStringLiteral("*.txt")})) {
                QFile file(sheets.filePath(name));
                saved = saved || (file.open(QIODevice::ReadOnly) && file.readAll().endsWith(typed.toUtf8()));
            }
            QThread::msleep(20);
        }
        QThread::msleep(500);
        state.counters["after_100_edits_MB"] = residentMegabytes(process.processId());
        end(process);
        if (!saved) {
            state.SkipWithError("the edits did not reach the sheet");
            break;
        }
    }
}
BENCHMARK(residentMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

BENCHMARK_MAIN();

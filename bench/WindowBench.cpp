// SPDX-License-Identifier: MIT
// The windowed application as a user starts it: from the start of the
// process to its first painted frame, and to the first painted frame that
// holds the sheet's answers; its resident memory once idle and after 100
// edits typed into the sheet; and a sheet of one very long line: opening
// it, and 40 keys typed at its end. The start-up report of the application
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
#include <unistd.h>
#include <vector>

namespace {

// A fresh data folder with a fresh rates cache, and a runtime folder.
class Folders {
public:
    // `sheet`: the text of the one sheet there, when not the welcome sheet.
    explicit Folders(const QByteArray& sheet = {})
    {
        QDir().mkpath(data());
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile rates(QDir(data()).filePath(QStringLiteral("rates.json")));
        rates.open(QIODevice::WriteOnly);
        rates.write("{\"at\":" + QByteArray::number(QDateTime::currentSecsSinceEpoch())
                    + ",\"rates\":{\"base\":\"USD\",\"rates\":{\"EUR\":0.9},\"crypto\":{\"rates\":{\"BTC\":0.00001}}}}");
        if (sheet.isNull())
            return;
        QDir(data()).mkpath(QStringLiteral("sheets"));
        QFile file(sheetPath());
        file.open(QIODevice::WriteOnly);
        file.write(sheet);
        QFile current(QDir(data()).filePath(QStringLiteral("current-sheet")));
        current.open(QIODevice::WriteOnly);
        current.write(sheetID);
    }
    QString sheetPath() const
    {
        return QDir(data()).filePath(QStringLiteral("sheets/") + QString::fromLatin1(sheetID) + QStringLiteral(".txt"));
    }
    QString data() const { return m_root.filePath(QStringLiteral("data")); }
    QString runtime() const { return m_root.filePath(QStringLiteral("runtime")); }

private:
    static constexpr const char* sheetID = "4d1f6a52-2b8e-4c3a-9f1e-5a7d3c2b1e90";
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

bool waitFor(QProcess& process, const QByteArray& line, QByteArray& written,
             std::chrono::seconds limit = std::chrono::seconds(20))
{
    const QDeadlineTimer deadline(limit);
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

// A line of /proc/<pid>/status in megabytes: "VmRSS" now, "VmHWM" at its peak.
double megabytes(qint64 pid, const QByteArray& field = "VmRSS")
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double residentMegabytes(qint64 pid)
{
    return megabytes(pid);
}

// Processor time, in milliseconds, of the process's main thread and of the
// whole process.
double mainThreadMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    stat.open(QIODevice::ReadOnly);
    return stat.readAll().split(' ').value(0).toDouble() / 1e6;
}

double processMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    stat.open(QIODevice::ReadOnly);
    const QByteArray text = stat.readAll();
    // The fields after the command's name, which may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Waits until the process has used no processor time for half a second.
void waitUntilIdle(qint64 pid)
{
    const QDeadlineTimer deadline(std::chrono::minutes(5));
    double before = processMs(pid);
    while (!deadline.hasExpired()) {
        QThread::msleep(500);
        const double now = processMs(pid);
        if (now - before < 20)
            return;
        before = now;
    }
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

// A sheet of one line of `length` characters without spaces (a long sum):
// the time from the start to the first frame, and to the first frame with
// its answer ("open", the benchmark's time); then 40 keys typed at its end.
// The main thread's processor time per key counts all it did until the
// application was idle again (the keys, the answers, the saves); "caught
// up" is how long after the last key the sheet's file held it; "peak" the
// resident memory at its highest.
void longLine(benchmark::State& state)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        state.SkipWithError("needs an X server to type on");
        return;
    }
    constexpr int keys = 40;
    QByteArray line;
    while (line.size() < state.range(0))
        line += "1+";
    line.truncate(int(state.range(0)));
    const QByteArray typed(keys, '1');
    for (auto _ : state) {
        Folders folders(line);
        QProcess process;
        QByteArray written;
        QElapsedTimer clock;
        clock.start();
        start(process, folders);
        if (!waitFor(process, "reckonette: first frame\n", written, std::chrono::minutes(5))) {
            state.SkipWithError("the window did not show");
            break;
        }
        const double frame = double(clock.nsecsElapsed()) / 1e6;
        if (!waitFor(process, "reckonette: first frame with answers\n", written, std::chrono::minutes(5))) {
            state.SkipWithError("the answers did not show");
            break;
        }
        const double open = double(clock.nsecsElapsed()) / 1e6;
        const qint64 pid = process.processId();
        waitUntilIdle(pid);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+End")});
        waitUntilIdle(pid);
        const double mainBefore = mainThreadMs(pid);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                      QStringLiteral("12"), QString::fromLatin1(typed)});
        clock.restart();
        const QDeadlineTimer deadline(std::chrono::minutes(5));
        bool saved = false;
        while (!saved && !deadline.hasExpired()) {
            QFile file(folders.sheetPath());
            saved = file.open(QIODevice::ReadOnly) && file.readAll().endsWith(line + typed);
            if (!saved)
                QThread::msleep(10);
        }
        const double caughtUp = double(clock.nsecsElapsed()) / 1e6;
        waitUntilIdle(pid);
        state.counters["frame_ms"] = frame;
        state.counters["open_ms"] = open;
        state.counters["main_ms_per_key"] = (mainThreadMs(pid) - mainBefore) / keys;
        state.counters["caught_up_ms"] = caughtUp;
        state.counters["peak_MB"] = megabytes(pid, "VmHWM");
        state.SetIterationTime(open / 1e3);
        end(process);
        if (!saved) {
            state.SkipWithError("the keys did not reach the sheet");
            break;
        }
    }
}
BENCHMARK(longLine)->Arg(50000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();

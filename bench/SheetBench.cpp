// SPDX-License-Identifier: MIT
// From a change of a sheet's text to its answers on screen, with the real
// calculation engine: the work the main thread does for one change (taking
// the text, and applying the answers with the total around the caret) and
// the whole wait until the answers are applied; the main thread's share
// of one typed character on a long sheet; and the total of a long block.
#include "BenchSupport.h"
#include "model/Defaults.h"
#include "model/Preferences.h"
#include "model/Sheet.h"
#include "model/SheetEngine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

using BenchSupport::realisticSheet;

// The real engine, with the time the main thread spends applying each
// delivery measured.
class TimedEngine : public SheetEngine {
public:
    explicit TimedEngine(const QString& dataFolder)
        : m_inner(SheetEngine::calculating(dataFolder))
    {
    }

    void evaluate(QStringList lines, Syntax::Sign sign, bool autoSubtotals,
                  std::function<void(SheetEvaluation)> completion) override
    {
        m_inner->evaluate(std::move(lines), sign, autoSubtotals, timed(std::move(completion)));
    }
    void evaluateLines(TextLines lines, Syntax::Sign sign, bool autoSubtotals,
                       std::function<void(SheetEvaluation)> completion) override
    {
        m_inner->evaluateLines(std::move(lines), sign, autoSubtotals, timed(std::move(completion)));
    }
    SheetEvaluation evaluateNow(const QStringList& lines, Syntax::Sign sign, bool autoSubtotals) override
    {
        return m_inner->evaluateNow(lines, sign, autoSubtotals);
    }
    void setOnRatesChanged(std::function<void()> callback) override
    {
        m_inner->setOnRatesChanged(std::move(callback));
    }

    qint64 lastApply = 0;
    int delivered = 0;

private:
    std::function<void(SheetEvaluation)> timed(std::function<void(SheetEvaluation)> completion)
    {
        return [this, completion = std::move(completion)](SheetEvaluation evaluation) {
            QElapsedTimer clock;
            clock.start();
            completion(std::move(evaluation));
            lastApply = clock.nsecsElapsed();
            ++delivered;
        };
    }

    std::unique_ptr<SheetEngine> m_inner;
};

struct Bench {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    Preferences preferences{dir.filePath(QStringLiteral("data")), defaults};
    TimedEngine* engine = nullptr;
    std::unique_ptr<Sheet> sheet;
    bool applied = false;
    qint64 appliedAt = 0;
    QElapsedTimer clock;

    Bench()
    {
        clock.start();
        // Fresh rates: no refresh re-evaluates the sheet mid-measurement,
        // and a build with the real rates addresses asks no service.
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        QFile rates(dir.filePath(QStringLiteral("data/rates.json")));
        if (rates.open(QIODevice::WriteOnly))
            rates.write("{\"at\":" + QByteArray::number(QDateTime::currentSecsSinceEpoch())
                        + ",\"rates\":{\"rates\":{},\"crypto\":{}}}");
        rates.close();
        Sheet::Setup setup;
        setup.dataFolder = dir.filePath(QStringLiteral("data"));
        setup.defaults = &defaults;
        setup.preferences = &preferences;
        setup.engine = [this] {
            auto timed = std::make_unique<TimedEngine>(dir.filePath(QStringLiteral("data")));
            engine = timed.get();
            return timed;
        };
        sheet = std::make_unique<Sheet>(std::move(setup));
        QObject::connect(sheet.get(), &Sheet::totalChanged, [this] {
            applied = true;
            appliedAt = clock.nsecsElapsed();
        });
    }

    void waitForAnswers()
    {
        while (!applied)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

// One change in the middle of the sheet, its line count kept, the caret on
// that line; the next change only once the answers are applied.
void textChangeToAnswers(benchmark::State& state)
{
    Bench bench;
    QStringList lines = realisticSheet(int(state.range(0)));
    const qsizetype middle = lines.size() / 2;
    bench.sheet->setText(lines.join(u'\n'));
    bench.sheet->setCurrentLine(middle);
    bench.applied = false;
    bench.waitForAnswers();

    qint64 mainSum = 0;
    qint64 mainMax = 0;
    int round = 0;
    for (auto _ : state) {
        lines[middle] = QStringLiteral("1,250 + ") + QString::number(300 + (++round % 2));
        const QString text = lines.join(u'\n');
        bench.applied = false;
        const qint64 start = bench.clock.nsecsElapsed();
        bench.sheet->setText(text);
        const qint64 taken = bench.clock.nsecsElapsed() - start;
        bench.waitForAnswers();
        const qint64 main = taken + bench.engine->lastApply;
        mainSum += main;
        mainMax = std::max(mainMax, main);
        state.SetIterationTime(double(bench.appliedAt - start) / 1e9);
    }
    state.counters["main_ms"] = benchmark::Counter(double(mainSum) / 1e6 / double(state.iterations()));
    state.counters["main_max_ms"] = benchmark::Counter(double(mainMax) / 1e6);
}
BENCHMARK(textChangeToAnswers)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A fast typist: a change every 2 ms, each with the caret on a new line,
// while the engine is still busy with the previous text. The time is the
// longest the main thread was held by any one step.
void typingBurst(benchmark::State& state)
{
    Bench bench;
    QStringList lines = realisticSheet(int(state.range(0)));
    bench.sheet->setText(lines.join(u'\n'));
    bench.applied = false;
    bench.waitForAnswers();

    qint64 longest = 0;
    for (auto _ : state) {
        qint64 iterationLongest = 0;
        for (int key = 0; key < 20; ++key) {
            lines[key * 7 % lines.size()] += u'1';
            const QString text = lines.join(u'\n');
            const qint64 start = bench.clock.nsecsElapsed();
            bench.sheet->setText(text);
            bench.sheet->setCurrentLine(key * 7 % lines.size());
            iterationLongest = std::max(iterationLongest, bench.clock.nsecsElapsed() - start);
            const QDeadlineTimer pause(2);
            while (!pause.hasExpired()) {
                const int before = bench.engine->delivered;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                if (bench.engine->delivered != before)
                    iterationLongest = std::max(iterationLongest, bench.engine->lastApply);
            }
        }
        bench.applied = false;
        const int before = bench.engine->delivered;
        bench.waitForAnswers();
        if (bench.engine->delivered != before)
            iterationLongest = std::max(iterationLongest, bench.engine->lastApply);
        longest = std::max(longest, iterationLongest);
        state.SetIterationTime(double(iterationLongest) / 1e9);
    }
    state.counters["longest_ms"] = benchmark::Counter(double(longest) / 1e6);
}
BENCHMARK(typingBurst)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// One character typed on the middle line: the main thread's share of a
// keystroke in the sheet model, at 0, 20,000 and 60,000 lines. The editor
// hands over the changed line (mode 0), or the whole text as it once did
// (mode 1). The engine reads the lines on its own thread and is not waited for.
void typedCharacter(benchmark::State& state)
{
    Bench bench;
    QStringList lines = realisticSheet(int(state.range(0)));
    const qsizetype middle = lines.size() / 2;
    bench.sheet->setText(lines.join(u'\n'));
    const bool whole = state.range(1) != 0;
    int round = 0;
    for (auto _ : state) {
        const QString line = QStringLiteral("1,250 + ") + QString::number(300 + (++round % 2));
        if (whole) {
            state.PauseTiming();
            if (!lines.isEmpty())
                lines[middle] = line;
            const QString text = lines.isEmpty() ? line : lines.join(u'\n');
            state.ResumeTiming();
            bench.sheet->setText(text);
        } else {
            bench.sheet->editLines(middle, 1, {line});
        }
    }
}
BENCHMARK(typedCharacter)->ArgsProduct({{0, 20000, 60000}, {0, 1}})->Unit(benchmark::kMillisecond);

// One block of n numbers with cents, the caret in it: the main thread's
// time for the footer's total as the caret moves between two lines of the
// block (the engine idle); to apply the answers to a change of the block,
// the total included; and for the line menu's total, asked while the engine
// answers a change.
QStringList numbers(int n)
{
    QStringList lines;
    lines.reserve(n);
    for (int i = 0; i < n; ++i)
        lines.append(QString::number(i % 1000) + QStringLiteral(".25"));
    return lines;
}

void footerTotalCaretMove(benchmark::State& state)
{
    Bench bench;
    bench.sheet->setText(numbers(int(state.range(0))).join(u'\n'));
    bench.applied = false;
    bench.waitForAnswers();
    qsizetype line = 1;
    for (auto _ : state) {
        line = 3 - line;
        bench.sheet->setCurrentLine(line);
    }
}
BENCHMARK(footerTotalCaretMove)->Arg(8000)->Arg(16000)->Unit(benchmark::kMicrosecond);

void footerTotalApplied(benchmark::State& state)
{
    Bench bench;
    QStringList lines = numbers(int(state.range(0)));
    bench.sheet->setCurrentLine(1);
    int round = 0;
    for (auto _ : state) {
        lines[0] = QString::number(++round);
        bench.applied = false;
        bench.sheet->setText(lines.join(u'\n'));
        bench.waitForAnswers();
        state.SetIterationTime(double(bench.engine->lastApply) / 1e9);
    }
}
BENCHMARK(footerTotalApplied)->Arg(8000)->Arg(16000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void lineMenuTotalWhileAnswering(benchmark::State& state)
{
    Bench bench;
    QStringList lines = numbers(int(state.range(0)));
    bench.sheet->setText(lines.join(u'\n'));
    bench.applied = false;
    bench.waitForAnswers();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lines[0] = QString::number(++round);
        bench.applied = false;
        bench.sheet->setText(lines.join(u'\n'));
        state.ResumeTiming();
        benchmark::DoNotOptimize(bench.sheet->blockTotal(1));
        state.PauseTiming();
        bench.waitForAnswers();
        state.ResumeTiming();
    }
}
BENCHMARK(lineMenuTotalWhileAnswering)->Arg(8000)->Arg(16000)->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing of the user's is read or written.
    QTemporaryDir home;
    qputenv("RECKONETTE_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

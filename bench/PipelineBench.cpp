// SPDX-License-Identifier: MIT
// A whole-sheet evaluation with the real calculation script, as on every
// edit: blocks of numbers, names, references, sums, conversions and prose.
#include "BenchSupport.h"
#include "engine/CalcEngine.h"

#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

using BenchSupport::offline;
using BenchSupport::realisticSheet;

// The script runs slower until its compiler has seen some 30,000 lines; a
// sheet being edited is run again on every keystroke, so the figure that
// matters is the one after that. firstRun shows the cold start.
void warmUp(CalcEngine& engine, const QStringList& lines)
{
    for (qsizetype done = 0; done < 30000; done += lines.size())
        engine.evaluateSheetNow(lines, Syntax::Sign::Define, true);
}

void runSheet(benchmark::State& state)
{
    QTemporaryDir data;
    CalcEngine engine(false, offline(data));
    const QStringList lines = realisticSheet(static_cast<int>(state.range(0)));
    warmUp(engine, lines);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.evaluateSheetNow(lines, Syntax::Sign::Define, true));
    state.SetItemsProcessed(state.iterations() * lines.size());
    state.counters["us_per_line"] =
        benchmark::Counter(double(lines.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(runSheet)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A keystroke in a sheet of n names, each used on the line below: the
// replies of the run before are kept, and checking one must not cost the
// number of names.
void manyNamesKeystroke(benchmark::State& state)
{
    QTemporaryDir data;
    CalcEngine engine(false, offline(data));
    const QStringList lines = BenchSupport::namesSheet(int(state.range(0)));
    engine.evaluateSheetNow(lines, Syntax::Sign::Define, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.evaluateSheetNow(lines, Syntax::Sign::Define, true));
    state.counters["us_per_line"] =
        benchmark::Counter(double(lines.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(manyNamesKeystroke)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One long block with no blank line: the numbers 1, 2, 3 ... with "sum"
// on every 50th line, as a ledger kept for months. Each sum adds up
// everything above it in the block.
void longBlock(benchmark::State& state)
{
    QTemporaryDir data;
    CalcEngine engine(false, offline(data));
    QStringList lines;
    lines.reserve(state.range(0));
    for (int i = 1; i <= state.range(0); ++i)
        lines.append(i % 50 == 0 ? QStringLiteral("sum") : QString::number(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.evaluateSheetNow(lines, Syntax::Sign::Define, true));
    state.counters["us_per_line"] =
        benchmark::Counter(double(lines.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(longBlock)->Arg(8000)->Arg(16000)->Arg(32000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first run of a newly loaded engine, as when a sheet opens.
void firstRun(benchmark::State& state)
{
    QTemporaryDir data;
    const QStringList lines = realisticSheet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<CalcEngine>(false, offline(data));
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine->evaluateSheetNow(lines, Syntax::Sign::Define, true));
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(firstRun)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// One pasted line of 160,000 characters of digit groups ("1 000 000 ..."),
// evaluated as on every keystroke in its sheet.
void longLine(benchmark::State& state)
{
    QTemporaryDir data;
    CalcEngine engine(false, offline(data));
    const QStringList lines = {QStringLiteral("1") + QStringLiteral(" 000").repeated(40000)};
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.evaluateSheetNow(lines, Syntax::Sign::Define, true));
}
BENCHMARK(longLine)->Unit(benchmark::kMillisecond)->UseRealTime();

// The total around a line, as the footer and the line menu look it up in
// an evaluation of one block of n numbers.
void totalAround(benchmark::State& state)
{
    QTemporaryDir data;
    CalcEngine engine(false, offline(data));
    QStringList lines;
    for (int i = 0; i < state.range(0); ++i)
        lines.append(QString::number(i));
    const SheetEvaluation evaluation = engine.evaluateSheetNow(lines, Syntax::Sign::Define, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(BlockTotal::around(evaluation.lines, evaluation.totals, lines.size() / 2));
}
BENCHMARK(totalAround)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

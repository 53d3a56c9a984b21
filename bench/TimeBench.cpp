// SPDX-License-Identifier: MIT
// Loading the calculation script, and answering a time-zone question and a
// date question, as a sheet does on every keystroke.
#include "engine/Resources.h"
#include "engine/ScriptContext.h"

#include <QDir>

#include <benchmark/benchmark.h>

namespace {

QString stagedScript()
{
    return QDir(Resources::folder()).filePath(QStringLiteral("calc.js"));
}

// The whole script: a fresh context, every part of calc.js run.
void loadScript(benchmark::State& state)
{
    const QString path = stagedScript();
    // The process's first context also starts the script engine itself.
    ScriptContext::load(path, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScriptContext::load(path, nullptr).context);
}
BENCHMARK(loadScript)->Unit(benchmark::kMillisecond);

// Load and the first time-zone question, which builds the place names and
// opens the zones it names.
void loadAndFirstZoneQuestion(benchmark::State& state)
{
    const QString path = stagedScript();
    ScriptContext::load(path, nullptr);
    for (auto _ : state) {
        auto script = ScriptContext::load(path, nullptr).context;
        benchmark::DoNotOptimize(script->evaluate(QStringLiteral("3pm tokyo in london")));
    }
}
BENCHMARK(loadAndFirstZoneQuestion)->Unit(benchmark::kMillisecond);

void ask(benchmark::State& state, const char* question)
{
    auto script = ScriptContext::load(stagedScript(), nullptr).context;
    if (!script) {
        state.SkipWithError("calc.js did not load");
        return;
    }
    const QString text = QString::fromUtf8(question);
    script->evaluate(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(script->evaluate(text));
}
BENCHMARK_CAPTURE(ask, timeZone, "3pm tokyo in london")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ask, date, "from 1 jan to christmas")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ask, dateArithmetic, "today + 3 weeks")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ask, notATimeQuestion, "20 kg in lb")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

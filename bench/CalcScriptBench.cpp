// SPDX-License-Identifier: MIT
// The calculation script on its own: loading it, one question of each
// common kind, long sums, money, and sheets with many names.
#include "BenchSupport.h"
#include "engine/CalcEngine.h"
#include "engine/Resources.h"
#include "engine/ScriptContext.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const char* payload = R"({"base":"USD","date":"2026-12-01",
  "rates":{"USD":1,"EUR":0.9,"GBP":0.8,"JPY":150,"CHF":0.88},
  "crypto":{"base":"USD","date":"2026-12-01","source":"Coinbase","rates":{"BTC":0.00001,"ETH":0.0004}}})";

QString stagedScript()
{
    return QDir(Resources::folder()).filePath(QStringLiteral("calc.js"));
}

std::unique_ptr<ScriptContext> loaded()
{
    auto context = ScriptContext::load(stagedScript(), [](const QString&) {}).context;
    if (context) {
        context->applyRates(QString::fromUtf8(payload));
        context->setSign(QStringLiteral(":="));
        context->forgetNames();
        context->setAnswer(std::nullopt);
    }
    return context;
}

// A new context that runs the whole script, as an engine does once.
void loadScript(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ScriptContext::load(stagedScript(), [](const QString&) {}).context);
}
BENCHMARK(loadScript)->Unit(benchmark::kMillisecond);

// A new context and its first question, as a terminal answer costs: what
// the script makes on first use is paid here.
void loadAndAsk(benchmark::State& state, const char* question)
{
    const QString q = QString::fromUtf8(question);
    for (auto _ : state) {
        auto context = ScriptContext::load(stagedScript(), [](const QString&) {}).context;
        if (!context) {
            state.SkipWithError("calc.js did not load");
            return;
        }
        benchmark::DoNotOptimize(context->evaluate(q));
    }
}
BENCHMARK_CAPTURE(loadAndAsk, units, "20 kg in lb")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadAndAsk, arithmetic, "2+2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadAndAsk, currency, "100 usd in eur")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadAndAsk, timeZone, "3pm tokyo in london")->Unit(benchmark::kMillisecond);

void ask(benchmark::State& state, const char* question)
{
    auto context = loaded();
    if (!context) {
        state.SkipWithError("calc.js did not load");
        return;
    }
    const QString q = QString::fromUtf8(question);
    for (auto _ : state)
        benchmark::DoNotOptimize(context->evaluate(q));
}

// Typical lines of a sheet, each its own figure.
BENCHMARK_CAPTURE(ask, arithmetic, "(1,200 + 300) * 2 / 3")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ask, words, "what is half of 30 plus 12")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ask, percentage, "31% tip on 197.50")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ask, units, "20 kg in lb")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ask, mixedUnits, "5 ft 11 in in cm")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ask, compoundUnits, "100 km / 2 h")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ask, prose, "call mum about the party")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ask, dangling, "15% of")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ask, currency, "$30 in eur")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ask, currencyNames, "100 swiss francs in yen")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ask, crypto, "0.5 btc in eur")->Unit(benchmark::kMicrosecond);

// A sum of n terms, as the engine asks for block totals: linear in n.
void longSum(benchmark::State& state)
{
    auto context = loaded();
    QStringList terms;
    for (int i = 0; i < state.range(0); ++i)
        terms.append(QString::number(1000 + i) + QStringLiteral(".25"));
    const QString q = terms.join(QStringLiteral(" + "));
    for (auto _ : state)
        benchmark::DoNotOptimize(context->evaluate(q));
    state.SetComplexityN(state.range(0));
    state.counters["us_per_term"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(longSum)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A line of n conversions between temperatures, "20 °C in °F in °C ...":
// linear in n, like a long sum; each degree sign is read where it stands.
void longConversion(benchmark::State& state)
{
    auto context = loaded();
    QString q = QStringLiteral("20 °C");
    for (int i = 0; i < state.range(0); ++i)
        q += i % 2 ? QStringLiteral(" in °C") : QStringLiteral(" in °F");
    for (auto _ : state) {
        // Asked afresh each time, not given again from the replies kept.
        context->setExplaining(false);
        context->setExplaining(true);
        benchmark::DoNotOptimize(context->evaluate(q));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(longConversion)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A sheet of n naming lines, each used on the next line: the names table
// grows one name at a time and must not cost the square of the names.
void manyNames(benchmark::State& state)
{
    QTemporaryDir data;
    CalcEngine engine(false, BenchSupport::offline(data));
    const QStringList lines = BenchSupport::namesSheet(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.evaluateNow(lines, Syntax::Sign::Define, false));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(manyNames)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();

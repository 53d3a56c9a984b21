// SPDX-License-Identifier: MIT
// Cutting up every line of a large sheet, as the pipeline and the colouring
// do on every edit.
#include "engine/Syntax.h"

#include <benchmark/benchmark.h>

namespace {

// Times Syntax::split and Syntax::roles over the same made-up sheet, which each benchmark builds
// before its timed loop so that only the calls are measured. One iteration goes through the whole
// sheet.
QStringList sheet(int count)
{
    const QStringList shapes = {
        QStringLiteral("rent := 2,400"),       QStringLiteral("Lunch: $12 × 3"),
        QStringLiteral("# groceries"),         QStringLiteral("20 kg in lb"),
        QStringLiteral("@3 * 2"),              QStringLiteral("buy milk"),
        QStringLiteral("  price  :=  $8 × 3"), QStringLiteral(""),
        QStringLiteral("31% tip on 197.50"),   QStringLiteral("Coffee beans: 12"),
    };
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(shapes[i % shapes.size()]);
    return lines;
}

void splitSheet(benchmark::State& state)
{
    const QStringList lines = sheet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The result is otherwise unused; DoNotOptimize keeps the compiler from dropping the work.
        for (const QString& line : lines)
            benchmark::DoNotOptimize(Syntax::split(line, Syntax::Sign::Define));
    }
    // Counts lines rather than passes, so the reported rate is lines per second.
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(splitSheet)->Arg(10000)->Unit(benchmark::kMillisecond);

void rolesSheet(benchmark::State& state)
{
    const QStringList lines = sheet(static_cast<int>(state.range(0)));
    // The two names that the shapes with := define.
    const QSet<QString> names = {QStringLiteral("rent"), QStringLiteral("price")};
    for (auto _ : state) {
        for (const QString& line : lines)
            benchmark::DoNotOptimize(Syntax::roles(line, names, Syntax::Sign::Define));
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(rolesSheet)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

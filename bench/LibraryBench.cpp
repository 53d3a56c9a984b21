// SPDX-License-Identifier: MIT
// The library at start-up with many sheets, the finder's search over them,
// one save, and exporting a long sheet.
#include "model/Library.h"
#include "model/SheetText.h"
#include "model/TextFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

QString sheetText(int seed, int lines)
{
    QStringList out = {QStringLiteral("# Budget %1").arg(seed)};
    // Sheets differ by seed: the seed is in the heading and shifts each amount, so seed 99 gives
    // "item 1 café: $100 × 3" under "# Budget 99". Each fifth line is empty.
    for (int i = 1; i < lines; ++i)
        out.append(i % 5 == 0 ? QString() : QStringLiteral("item %1 caf\u00e9: $%2 \u00d7 3").arg(i).arg(seed + i));
    return out.join(u'\n');
}

// A data folder with `count` sheets of 30 lines each.
QTemporaryDir& folderOf(int count)
{
    // Kept for the whole process, since the benchmark library may call a benchmark function
    // several times while it settles the iteration count. The files are written on the first
    // request for a count, and the folders are removed at exit.
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    auto& folder = folders[count];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        const QDir sheets(QDir(folder->path()).filePath(QStringLiteral("sheets")));
        QDir().mkpath(sheets.path());
        for (int i = 0; i < count; ++i)
            TextFile::write(sheets.filePath(newSheetID() + QStringLiteral(".txt")), sheetText(i, 30));
    }
    return *folder;
}

void loadLibrary(benchmark::State& state)
{
    QTemporaryDir& folder = folderOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Built inside the loop, so each iteration pays for constructing and destroying the
        // library as well as for listing its sheets.
        Library library(folder.path(), QString());
        benchmark::DoNotOptimize(library.docs().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(loadLibrary)->Arg(1000)->Unit(benchmark::kMillisecond);

void searchLibrary(benchmark::State& state)
{
    Library library(folderOf(static_cast<int>(state.range(0))).path(), QString());
    // The query has a capital E followed by a combining accent, while the sheets hold a lower-case
    // é as one character, so the two differ in code points.
    for (auto _ : state)
        benchmark::DoNotOptimize(library.search(QStringLiteral("CAFE\u0301 budget 99"), false));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(searchLibrary)->Arg(1000)->Unit(benchmark::kMillisecond);

void saveSheet(benchmark::State& state)
{
    QTemporaryDir folder;
    Library library(folder.path(), QString());
    // Gives each save a different text; making that text is timed too.
    int round = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(library.save(sheetText(++round, 30)));
}
BENCHMARK(saveSheet)->Unit(benchmark::kMicrosecond);

void exportSheet(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QStringList lines;
    QList<LineResult> results;
    for (int i = 0; i < count; ++i) {
        // References count lines from one, so index 3 yields "@3 × 2 + rent", which points at the
        // line just above. Index 0 is kept out because it would yield "@0".
        lines.append(i > 0 && i % 3 == 0 ? QStringLiteral("@%1 \u00d7 2 + rent").arg(i) : QStringLiteral("rent / %1").arg(i + 1));
        results.append(LineResult{LineResult::Kind::Answer, QString::number(i * 7), {}, {}, false});
    }
    const QString text = lines.join(u'\n');
    for (auto _ : state)
        benchmark::DoNotOptimize(SheetText::exportedText(text, results, std::nullopt));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(exportSheet)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

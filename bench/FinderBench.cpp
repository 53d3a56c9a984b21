// SPDX-License-Identifier: MIT
// The sheet finder over a library of 1,000 sheets of about 2 KB each, on
// the main thread: a keystroke in its search field (the search, the list
// listed again and the panel painted) and opening it (the panel built, the
// first search, the list laid out and painted).
#include "BenchSupport.h"
#include "app/FinderPanel.h"
#include "app/SheetFinder.h"
#include "app/SheetOpener.h"
#include "app/SheetWindow.h"
#include "editor/Motion.h"
#include "model/Defaults.h"
#include "model/Preferences.h"
#include "model/Sheet.h"
#include "model/SheetEngine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class QuietEngine : public SheetEngine {
public:
    void evaluate(QStringList, Syntax::Sign, bool, std::function<void(SheetEvaluation)>) override {}
    SheetEvaluation evaluateNow(const QStringList&, Syntax::Sign, bool) override { return {}; }
    void setOnRatesChanged(std::function<void()>) override {}
};

constexpr int sheetCount = 1000;

// Sheets as people keep them, each a little different, about 2 KB long.
void writeLibrary(const QString& folder)
{
    QDir().mkpath(folder);
    const QStringList lines = BenchSupport::realisticSheet(400);
    for (int i = 0; i < sheetCount; ++i) {
        QString text = QStringLiteral("Sheet %1 of the year\n").arg(i);
        for (int at = i % 50; text.size() < 2048; ++at)
            text += lines[at % lines.size()] + u'\n';
        QFile file(QDir(folder).filePath(QStringLiteral("sheet-%1.txt").arg(i)));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }
}

// The sheet window on the library, its finder's panel shown without fading.
struct Bench {
    Bench() : defaults(dir.filePath(QStringLiteral("defaults.ini")))
    {
        Motion::setScale(0);
        writeLibrary(dir.filePath(QStringLiteral("data/sheets")));
        Sheet::Setup setup;
        setup.dataFolder = dir.filePath(QStringLiteral("data"));
        setup.defaults = &defaults;
        setup.engine = [] { return std::make_unique<QuietEngine>(); };
        sheet = std::make_unique<Sheet>(std::move(setup));
        SheetWindow::setFinderPanel(&FinderPanel::open);
        window = std::make_unique<SheetWindow>(*sheet, Preferences::shared());
        window->resize(412, 296);
        window->show();
        SheetOpener::setWindow(window.get());
        QApplication::processEvents();
    }

    FinderPanel* panel() const { return qobject_cast<FinderPanel*>(window->finderPanel()); }
    void open()
    {
        sheet->setFinding(true);
        QApplication::processEvents();
        panel()->repaint();
    }
    void close()
    {
        sheet->setFinding(false);
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    Defaults defaults;
    std::unique_ptr<Sheet> sheet;
    std::unique_ptr<SheetWindow> window;
};

void keystroke(benchmark::State& state)
{
    Bench bench;
    bench.open();
    QLineEdit& field = bench.panel()->field();
    // Two-word questions typed one key at a time, then cleared.
    const QString typed = QStringLiteral("rent lb");
    qsizetype at = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        QTest::keyClick(&field, typed[at].toLatin1());
        QApplication::processEvents();
        bench.panel()->repaint();
        found += bench.panel()->finder().found().size();
        if (++at == typed.size()) {
            state.PauseTiming();
            field.clear();
            QApplication::processEvents();
            at = 0;
            state.ResumeTiming();
        }
    }
    state.counters["listed"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(keystroke)->Unit(benchmark::kMillisecond);

void openFinder(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state) {
        bench.open();
        state.PauseTiming();
        bench.close();
        state.ResumeTiming();
    }
}
BENCHMARK(openFinder)->Unit(benchmark::kMillisecond);

} // namespace

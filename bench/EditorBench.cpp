// SPDX-License-Identifier: MIT
// The sheet editor on the main thread at 1,000 and 10,000 lines: a
// keystroke and a Return from the key to the painted view, colouring the
// whole text again when nothing changed, loading a sheet (until the view
// can show it, and with every row laid out), and painting.
// The editor is the one the window embeds, over a sheet model whose engine
// answers elsewhere (its evaluation runs off the main thread).
#include "BenchSupport.h"
#include "editor/Editor.h"
#include "editor/SheetTextView.h"
#include "model/Defaults.h"
#include "model/Fonts.h"
#include "model/Sheet.h"
#include "model/SheetEngine.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Takes each evaluation and never answers: the editor's own work is what
// the main thread does here.
class QuietEngine : public SheetEngine {
public:
    void evaluate(QStringList, Syntax::Sign, bool, std::function<void(SheetEvaluation)>) override {}
    SheetEvaluation evaluateNow(const QStringList&, Syntax::Sign, bool) override { return {}; }
    std::optional<QString> total(const QList<LineResult>&, qsizetype) override { return std::nullopt; }
    void setOnRatesChanged(std::function<void()>) override {}
};

QString sheetText(int lines)
{
    return BenchSupport::realisticSheet(lines).join(u'\n');
}

// An editor 600 × 800 on a sheet of `lines` lines, the caret at the end of
// the middle line and that line in view.
struct Bench {
    explicit Bench(int lines)
        : defaults(dir.filePath(QStringLiteral("defaults.ini")))
    {
        Sheet::Setup setup;
        setup.dataFolder = dir.filePath(QStringLiteral("data"));
        setup.defaults = &defaults;
        setup.engine = [] { return std::make_unique<QuietEngine>(); };
        sheet = std::make_unique<Sheet>(std::move(setup));
        sheet->setText(sheetText(lines));
        editor = std::make_unique<Editor>(*sheet);
        editor->resize(600, 800);
        editor->show();
        QApplication::processEvents();
        view().sheetLayout().finish();
        view().setFocus();
        QTextCursor cursor(view().document()->findBlockByNumber(lines / 2 + 1));   // "rent / 3"
        cursor.movePosition(QTextCursor::EndOfBlock);
        view().setTextCursor(cursor);
        view().ensureCursorVisible();
        paint();
    }

    SheetTextView& view() { return editor->textView(); }
    void paint() { view().viewport()->repaint(); }
    void key(Qt::Key key) { QTest::keyClick(&view(), key); }

    QTemporaryDir dir;
    Defaults defaults;
    std::unique_ptr<Sheet> sheet;
    std::unique_ptr<Editor> editor;
};

void keystroke(benchmark::State& state)
{
    Bench bench(int(state.range(0)));
    bool typed = false;
    for (auto _ : state) {
        // Typing and taking back in turn keeps the line as it was.
        bench.key(typed ? Qt::Key_Backspace : Qt::Key_5);
        bench.paint();
        typed = !typed;
    }
}
BENCHMARK(keystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void returnInTheMiddle(benchmark::State& state)
{
    Bench bench(int(state.range(0)));
    for (auto _ : state) {
        bench.key(Qt::Key_Return);
        bench.paint();
        state.PauseTiming();
        bench.key(Qt::Key_Backspace);
        bench.paint();
        state.ResumeTiming();
    }
}
BENCHMARK(returnInTheMiddle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every line coloured again, and none of them changes.
void recolourUnchanged(benchmark::State& state)
{
    Bench bench(int(state.range(0)));
    const QSet<QString> names = {QStringLiteral("rent")};
    bench.view().highlight(names);
    for (auto _ : state)
        bench.view().highlight(names);
}
BENCHMARK(recolourUnchanged)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A name came and went on a line out of this sheet's sight: the lines that
// could hold it are looked at, none changes.
void namesChangedElsewhere(benchmark::State& state)
{
    Bench bench(int(state.range(0)));
    const QSet<QString> names = {QStringLiteral("rent")};
    const QSet<QString> more = {QStringLiteral("rent"), QStringLiteral("tax")};
    bench.view().highlight(names);
    bool added = false;
    for (auto _ : state) {
        bench.view().highlight(added ? names : more);
        added = !added;
    }
}
BENCHMARK(namesChangedElsewhere)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void load(benchmark::State& state)
{
    Bench bench(int(state.range(0)));
    const QString text = sheetText(int(state.range(0)));
    for (auto _ : state)
        bench.view().loadPlainText(text);
}
BENCHMARK(load)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The rows out of view are laid out in steps after a load; all of them
// together, as if at once.
void loadAndLayOutAll(benchmark::State& state)
{
    Bench bench(int(state.range(0)));
    const QString text = sheetText(int(state.range(0)));
    for (auto _ : state) {
        bench.view().loadPlainText(text);
        bench.view().sheetLayout().finish();
    }
}
BENCHMARK(loadAndLayOutAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void paint(benchmark::State& state)
{
    Bench bench(int(state.range(0)));
    for (auto _ : state)
        bench.paint();
}
BENCHMARK(paint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing of the user's is read or written.
    QTemporaryDir home;
    qputenv("RECKONETTE_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    Fonts::registerFiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// SPDX-License-Identifier: MIT
// The sheet editor on the main thread at 1,000 and 10,000 lines: a
// keystroke and a Return from the key to the painted view, colouring the
// whole text again when nothing changed, loading a sheet (until the view
// can show it, and with every row laid out), painting, new answers
// arriving, and a frame of the caret's blink. A keystroke also on an empty
// sheet and at 20,000 and 60,000 lines; and a sheet of one very long line
// without spaces: opening it, and typing at its end.
// The editor is the one the window embeds, over a sheet model whose engine
// answers elsewhere (its evaluation runs off the main thread).
#include "BenchSupport.h"
#include "editor/Cursor.h"
#include "editor/Editor.h"
#include "editor/SheetTextView.h"
#include "model/Defaults.h"
#include "model/Sheet.h"
#include "model/SheetEngine.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// Takes each evaluation and never answers: the editor's own work is what
// the main thread does here. The sheet's lines are left unread, as an
// engine on a thread of its own reads them there.
class QuietEngine : public SheetEngine {
public:
    void evaluate(QStringList, Syntax::Sign, bool, std::function<void(SheetEvaluation)>) override {}
    void evaluateLines(TextLines, Syntax::Sign, bool, std::function<void(SheetEvaluation)>) override {}
    SheetEvaluation evaluateNow(const QStringList&, Syntax::Sign, bool) override { return {}; }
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
        const int line = std::min(lines / 2 + 1, view().document()->blockCount() - 1);
        QTextCursor cursor(view().document()->findBlockByNumber(line));   // "rent / 3"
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
BENCHMARK(keystroke)->Arg(0)->Arg(1000)->Arg(10000)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond);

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

// Answers as the engine gives them for the sheet's lines: in `round` every
// number differs from other rounds', so no width of it was measured before.
QList<LineResult> answersFor(const QStringList& lines, int round = 0)
{
    using Kind = LineResult::Kind;
    QList<LineResult> results;
    results.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const QString n = QString::number(round * 100000 + i);
        LineResult result;
        result.kind = Kind::Answer;
        if (line.isEmpty())
            result.kind = Kind::Blank;
        else if (line.startsWith(u'#'))
            result.kind = Kind::Comment;
        else if (line.startsWith(QStringLiteral("buy")))
            result.kind = Kind::Text;
        else if (line == QStringLiteral("sum")) {
            result.kind = Kind::Total;
            result.display = n + QStringLiteral(".3175 lb");
        } else if (line.contains(QStringLiteral(" in ")))
            result.display = n + QStringLiteral(".0925 lb");
        else if (line.startsWith(u'$'))
            result.display = n + QStringLiteral(".00 USD");
        else
            result.display = n;
        results.append(result);
    }
    return results;
}

// The view with every line answered, as it shows most of the time.
void paintWithAnswers(benchmark::State& state)
{
    Bench bench(int(state.range(0)));
    bench.view().setResults(answersFor(BenchSupport::realisticSheet(int(state.range(0)))));
    bench.paint();
    for (auto _ : state)
        bench.paint();
}
BENCHMARK(paintWithAnswers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// New answers reach the view and are painted: after a keystroke one answer
// differs (mode 0); after an edit that moves line references every answer
// can, and the pills show new answers too (1); every answer new on a sheet
// without references: the answer column's own share (2).
void resultsArrive(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const bool allNew = state.range(1) != 0;
    Bench bench(lines);
    QStringList text = BenchSupport::realisticSheet(lines);
    if (state.range(1) == 2) {
        for (QString& line : text)
            line.remove(u'@');
        bench.view().loadPlainText(text.join(u'\n'));
    }
    QList<LineResult> results = answersFor(text);
    bench.view().setResults(results);
    bench.paint();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        if (allNew)
            results = answersFor(text, round);
        else
            results[lines / 2 + 2].display = QString::number(round);   // "Lunch: 12 × 3"
        state.ResumeTiming();
        bench.view().setResults(results);
        bench.paint();
    }
}
BENCHMARK(resultsArrive)->Args({1000, 0})->Args({10000, 0})->Args({10000, 1})->Args({10000, 2})->Unit(benchmark::kMillisecond);

// One frame of the caret's fade: only its box is painted.
void caretBlinkFrame(benchmark::State& state)
{
    struct Areas : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                const QRect rect = static_cast<QPaintEvent*>(event)->rect();
                pixels += qint64(rect.width()) * rect.height();
                ++paints;
            }
            return false;
        }
        qint64 pixels = 0;
        qint64 paints = 0;
    } areas;
    Bench bench(int(state.range(0)));
    bench.view().setResults(answersFor(BenchSupport::realisticSheet(int(state.range(0)))));
    QApplication::processEvents();
    QVariantAnimation& blink = bench.view().cursor().blinkAnimation();
    blink.pause();
    bench.view().viewport()->installEventFilter(&areas);
    int ms = 622;   // the fade out, then back
    for (auto _ : state) {
        blink.setCurrentTime(ms);
        QApplication::processEvents();
        ms = ms >= 790 ? 622 : ms + 16;
    }
    bench.view().viewport()->removeEventFilter(&areas);
    state.counters["pixels_per_paint"] = areas.paints ? double(areas.pixels) / double(areas.paints) : 0;
    state.counters["paints_per_frame"] = double(areas.paints) / double(state.iterations());
}
BENCHMARK(caretBlinkFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One line of `length` characters with no space in it: a long sum.
QString longRun(int length)
{
    QString line;
    line.reserve(length + 1);
    while (line.size() < length)
        line += QStringLiteral("1+");
    line.truncate(length);
    return line;
}

// A sheet of one long line, from the editor's making to its first paint:
// what every start on that sheet waits for.
void openLongLine(benchmark::State& state)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    Sheet::Setup setup;
    setup.dataFolder = dir.filePath(QStringLiteral("data"));
    setup.defaults = &defaults;
    setup.engine = [] { return std::make_unique<QuietEngine>(); };
    Sheet sheet(std::move(setup));
    sheet.setText(longRun(int(state.range(0))));
    for (auto _ : state) {
        auto editor = std::make_unique<Editor>(sheet);
        editor->resize(600, 800);
        editor->show();
        QApplication::processEvents();
        editor->textView().viewport()->repaint();
        state.PauseTiming();
        editor.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(openLongLine)->Arg(20000)->Arg(50000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Typing at the end of one 40,000-character line, from the key to the
// painted view.
void typeAtTheEndOfALongLine(benchmark::State& state)
{
    Bench bench(0);
    bench.view().loadPlainText(longRun(int(state.range(0))));
    QApplication::processEvents();
    bench.view().sheetLayout().finish();
    bench.view().moveCursor(QTextCursor::End);
    bench.paint();
    bool typed = false;
    for (auto _ : state) {
        bench.key(typed ? Qt::Key_Backspace : Qt::Key_1);
        bench.paint();
        typed = !typed;
    }
}
BENCHMARK(typeAtTheEndOfALongLine)->Arg(40000)->Arg(50000)->Arg(200000)->Arg(500000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

} // namespace

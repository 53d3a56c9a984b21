// SPDX-License-Identifier: MIT
// Line references in the sheet text view at 10,000 lines holding 5,000
// pills: the search for typed references after an edit and after a caret
// move, and relabelling the pills when new answers arrive.
#include "BenchSupport.h"
#include "editor/SheetTextView.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>

#include <benchmark/benchmark.h>

namespace {

constexpr int lineCount = 10000;

// Every other line refers to the line above it, and every line has an
// answer: `offset` changes every answer, and so every pill's label.
QList<LineResult> answers(int offset)
{
    QList<LineResult> results;
    for (int i = 0; i < lineCount; ++i) {
        LineResult answer;
        answer.kind = LineResult::Kind::Answer;
        answer.display = QString::number(i + offset);
        results.append(answer);
    }
    return results;
}

struct Bench {
    Bench()
    {
        QStringList lines = BenchSupport::realisticSheet(lineCount);
        for (int i = 1; i < lineCount; i += 2)
            lines[i] = QStringLiteral("@%1 * 2").arg(i);
        view.resize(600, 800);
        view.show();
        view.loadPlainText(lines.join(u'\n'));
        view.setResults(answers(0));
        view.sheetLayout().finish();
        // The caret in the middle, at the end of a line being typed.
        QTextCursor cursor(view.document()->findBlockByNumber(lineCount / 2));
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(QStringLiteral(" + @12"));
        view.setTextCursor(cursor);
        QApplication::processEvents();
    }

    SheetTextView view;
};

// A key typed on the line of the caret, which holds a reference still
// being typed: the search looks at that line.
void typedReferenceScanAfterEdit(benchmark::State& state)
{
    Bench bench;
    SheetTextView& view = bench.view;
    for (auto _ : state) {
        state.PauseTiming();
        QTextCursor cursor = view.textCursor();
        cursor.insertText(QStringLiteral("3"));
        cursor.deletePreviousChar();
        view.setTextCursor(cursor);
        state.ResumeTiming();
        view.convertTypedLineRefs();
    }
}
BENCHMARK(typedReferenceScanAfterEdit)->Unit(benchmark::kMicrosecond);

void typedReferenceScanAfterCaretMove(benchmark::State& state)
{
    Bench bench;
    SheetTextView& view = bench.view;
    bool left = true;
    for (auto _ : state) {
        state.PauseTiming();
        QTextCursor cursor = view.textCursor();
        cursor.movePosition(left ? QTextCursor::Left : QTextCursor::Right);
        view.setTextCursor(cursor);
        left = !left;
        state.ResumeTiming();
        // Left of the digits the typed reference becomes a pill once; the
        // search then has nothing left to look at.
        view.convertTypedLineRefs();
    }
}
BENCHMARK(typedReferenceScanAfterCaretMove)->Unit(benchmark::kMicrosecond);

// New answers that leave every label as it was: each pill is looked at.
void relabelUnchanged(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state)
        bench.view.refreshPills(false);
}
BENCHMARK(relabelUnchanged)->Unit(benchmark::kMillisecond);

// Every pill measured again, as after a change of the text size.
void relabelForced(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state)
        bench.view.refreshPills(true);
}
BENCHMARK(relabelForced)->Unit(benchmark::kMillisecond);

// New answers for every line: every pill shows a new label and its line is
// measured again.
void relabelEveryPill(benchmark::State& state)
{
    Bench bench;
    int offset = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<LineResult> results = answers(++offset);
        state.ResumeTiming();
        bench.view.setResults(results);
    }
}
BENCHMARK(relabelEveryPill)->Unit(benchmark::kMillisecond);

// A Return above 5,000 pills: each one moves down a line.
void returnAbovePills(benchmark::State& state)
{
    Bench bench;
    SheetTextView& view = bench.view;
    for (auto _ : state) {
        state.PauseTiming();
        view.undo();
        view.setTextCursor(QTextCursor(view.document()));
        state.ResumeTiming();
        QTest::keyClick(&view, Qt::Key_Return);
    }
}
BENCHMARK(returnAbovePills)->Unit(benchmark::kMillisecond);

} // namespace

// SPDX-License-Identifier: MIT
#pragma once

#include "editor/SheetTextView.h"
#include "model/Defaults.h"
#include "model/Sheet.h"
#include "model/SheetEngine.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace EditorTest {

// Answers numbers with themselves when a test completes an evaluation.
class FakeEngine : public SheetEngine {
public:
    // Only stores the request, so the sheet stays without these answers until a test calls the
    // completion. The sign and the flag have no effect on the fake's answers.
    void evaluate(QStringList lines, Syntax::Sign, bool, std::function<void(SheetEvaluation)> completion) override
    {
        runs.push_back({std::move(lines), std::move(completion)});
    }
    SheetEvaluation evaluateNow(const QStringList& lines, Syntax::Sign, bool) override { return answers(lines); }
    void setOnRatesChanged(std::function<void()>) override {}

    static SheetEvaluation answers(const QStringList& lines)
    {
        SheetEvaluation evaluation;
        for (const QString& line : lines) {
            bool number = false;
            line.toDouble(&number);
            LineResult result;
            result.kind = number ? LineResult::Kind::Answer : LineResult::Kind::Text;
            if (number)
                result.display = line.trimmed();
            evaluation.lines.append(result);
        }
        return evaluation;
    }
    // Needs at least one run, as back() on an empty vector is undefined. The run stays in the list
    // afterwards.
    void completeLast() { runs.back().completion(answers(runs.back().lines)); }

    struct Run {
        QStringList lines;
        std::function<void(SheetEvaluation)> completion;
    };
    // In the order of the requests, each with the lines it was asked about, so a test can also
    // complete one with an evaluation of its own.
    std::vector<Run> runs;
};

// A sheet model of its own over a temporary data folder, on the fake engine.
struct SheetFixture {
    explicit SheetFixture(const QString& text = QString())
        : defaults(dir.filePath(QStringLiteral("defaults.ini")))
    {
        Sheet::Setup setup;
        setup.dataFolder = dir.filePath(QStringLiteral("data"));
        setup.defaults = &defaults;
        setup.engine = [this] {
            auto made = std::make_unique<FakeEngine>();
            // Keeps a plain pointer before the ownership goes to the caller. It is good only as
            // long as that owner keeps the engine.
            engine = made.get();
            return made;
        };
        sheet = std::make_unique<Sheet>(std::move(setup));
        sheet->setText(text);
    }

    // The order matters: defaults takes its path from dir, and sheet, declared last, is destroyed
    // before both.
    QTemporaryDir dir;
    Defaults defaults;
    FakeEngine* engine = nullptr;
    std::unique_ptr<Sheet> sheet;
};

// Marks every block's rows so that a test sees which blocks the layout
// broke into rows again afterwards: those lose the mark.
inline void markRows(const QTextDocument* document)
{
    // Needs every block to have at least one row already, since lineAt(0) is moved without a
    // check.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        block.layout()->lineAt(0).setPosition(QPointF(777, 0));
}

// Returns the numbers of the blocks without the mark, in document order. A block whose rows were
// cleared and not made again counts too, and an empty list means that every block kept its first
// row.
inline std::vector<int> blocksLaidOut(const QTextDocument* document)
{
    std::vector<int> fresh;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (block.layout()->lineCount() == 0 || block.layout()->lineAt(0).position().x() != 777)
            fresh.push_back(block.blockNumber());
    return fresh;
}

} // namespace EditorTest

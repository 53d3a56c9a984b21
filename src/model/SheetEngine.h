// SPDX-License-Identifier: MIT
#pragma once

#include "engine/LineResult.h"
#include "engine/Syntax.h"
#include "model/TextLines.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What the sheet model asks of its calculation engine. The application's
// sheet uses the real engine; tests hold, reorder and inspect evaluations.
// Everything is called on the main thread.
class SheetEngine {
public:
    virtual ~SheetEngine() = default;

    // Answers the lines in the background. `completion` runs later on the
    // main thread; evaluations complete in the order they were started, and
    // one that a newer evaluation overtook may never complete.
    virtual void evaluate(QStringList lines, Syntax::Sign sign, bool autoSubtotals,
                          std::function<void(SheetEvaluation)> completion) = 0;
    // The same for the lines as a sheet keeps them. An engine that answers
    // on a thread of its own reads them there, so handing over a long sheet
    // costs the main thread nothing; by default they are read at once.
    virtual void evaluateLines(TextLines lines, Syntax::Sign sign, bool autoSubtotals,
                               std::function<void(SheetEvaluation)> completion)
    {
        evaluate(lines.toList(), sign, autoSubtotals, std::move(completion));
    }
    // Answers the lines at once, waiting for the background work in hand.
    virtual SheetEvaluation evaluateNow(const QStringList& lines, Syntax::Sign sign, bool autoSubtotals) = 0;
    // Runs on the main thread whenever fresh currency rates reached the engine.
    virtual void setOnRatesChanged(std::function<void()> callback) = 0;

    // The calculation engine over `dataFolder` (its rates cache), not waiting
    // for a rates refresh.
    static std::unique_ptr<SheetEngine> calculating(const QString& dataFolder);
};

// SPDX-License-Identifier: MIT
#pragma once

#include "model/SheetEngine.h"

#include <QObject>

#include <functional>
#include <future>
#include <memory>

// A calculation engine that loads its script on a thread of its own, so the
// sheet and its window are built meanwhile. The sheet may ask at once: an
// evaluation asked before the engine is ready waits for it, and a newer one
// takes its place (only the newest answers are ever shown); a question that
// wants its answer now waits for the load.
class LoadingEngine final : public SheetEngine {
public:
    using Make = std::function<std::unique_ptr<SheetEngine>()>;

    // Starts making the engine with `make` at once.
    explicit LoadingEngine(Make make);
    ~LoadingEngine() override;

    void evaluate(QStringList lines, Syntax::Sign sign, bool autoSubtotals,
                  std::function<void(SheetEvaluation)> completion) override;
    void evaluateLines(TextLines lines, Syntax::Sign sign, bool autoSubtotals,
                       std::function<void(SheetEvaluation)> completion) override;
    SheetEvaluation evaluateNow(const QStringList& lines, Syntax::Sign sign, bool autoSubtotals) override;
    void setOnRatesChanged(std::function<void()> callback) override;

private:
    // The engine once loaded, waiting for it; the evaluation waiting for it
    // goes first.
    SheetEngine& engine();

    QObject m_mainThread;   // where the loading thread says it is done
    std::future<std::unique_ptr<SheetEngine>> m_loading;
    std::unique_ptr<SheetEngine> m_engine;
    // Starts on the engine the evaluation asked for while it loaded.
    std::function<void(SheetEngine&)> m_waiting;
    std::function<void()> m_onRatesChanged;
};

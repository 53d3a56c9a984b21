// SPDX-License-Identifier: MIT
#pragma once

#include "engine/EngineOptions.h"
#include "engine/LineResult.h"
#include "engine/Syntax.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CurrencyRates;
class ScriptContext;
class SerialQueue;

// Answers the lines of a sheet through the calculation script, which lives
// in a context of its own and is only ever used on the engine's queue.
// The engine composes the parts on that queue: each evaluation is a
// LinePipeline run (its readings, `assign` and `withAggregates` there; a
// block's `sum` and `aggregate` Block's; `ask` and `answer` in Answers;
// `withLineRefs`, `aggregates` and the other pure pieces in LineText), and
// the currency rates are CurrencyRates', handed to the script between runs.
class CalcEngine {
public:
    // Loads the script, hands it the cached currency rates and starts a
    // refresh when they are old; with waitingForRates, waits for that
    // refresh, at most the options' rateWait.
    explicit CalcEngine(bool waitingForRates, EngineOptions options = {});
    // Ends a running refresh and waits for its thread; an engine released
    // from a refresh's own `then` leaves that thread to end by itself.
    ~CalcEngine();
    CalcEngine(const CalcEngine&) = delete;
    CalcEngine& operator=(const CalcEngine&) = delete;

    // Where the calculation script is: the resource, else RECKONETTE_JS.
    // A file path, not a URL, whatever the name says.
    static std::optional<QString> calcURL();
    static std::optional<QString> calcURL(const QString& resourceFolder);

    // Why the script did not load; absent when it did.
    const std::optional<QString>& loadError() const { return m_loadError; }

    // Run on the main queue after fresh currency rates reached the script.
    void setOnRatesChanged(std::function<void()> callback);

    // Fetches fresh rates and returns at once (CurrencyRates::fetchRates).
    // `then` runs exactly once when the refresh ends, whatever the outcome.
    void fetchRates(std::function<void()> then = {});

    // The build's addresses of the two rates services.
    static QString ratesURL();
    static QString coinbaseURL();

    // Evaluates on the engine's queue and delivers on the main queue. A run
    // still waiting when a newer one is queued is skipped: only the newest
    // sheet matters.
    void evaluate(QStringList lines, Syntax::Sign sign, bool autoSubtotals,
                  std::function<void(SheetEvaluation)> completion);
    // The same, with the lines taken on the engine's queue when their run
    // comes, and never for a run that is skipped: a long sheet costs the
    // caller nothing to hand over.
    void evaluateLines(std::function<QStringList()> lines, Syntax::Sign sign, bool autoSubtotals,
                       std::function<void(SheetEvaluation)> completion);
    SheetEvaluation evaluateSheetNow(const QStringList& lines, Syntax::Sign sign, bool autoSubtotals);
    QList<LineResult> evaluateNow(const QStringList& lines, Syntax::Sign sign, bool autoSubtotals);

private:
    void load(const QString& resourceFolder);
    void loadRates(bool waiting);
    // Hands a rates payload to the script, between evaluations; never call
    // it from the engine's queue.
    void applyRates(const QByteArray& json);
    // The line pipeline over the lines, on the queue.
    SheetEvaluation run(const QStringList& lines, Syntax::Sign sign, bool autoSubtotals);

    EngineOptions m_options;
    std::unique_ptr<SerialQueue> m_queue;
    std::unique_ptr<ScriptContext> m_context;
    std::optional<QString> m_loadError;
    std::unique_ptr<CurrencyRates> m_rates;
    std::atomic<quint64> m_newestEvaluation{0};
};

// SPDX-License-Identifier: MIT
#pragma once

#include "engine/LineResult.h"
#include "engine/Syntax.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QJsonObject;
class ScriptContext;
namespace RatesCache {
struct Refusal;
}
class SerialQueue;

// Runs a job on the main thread, later.
using MainQueue = std::function<void(std::function<void()>)>;

// Where an engine finds what it needs. Defaults are the application's: its
// resources folder, the data folder, the build's rates addresses and the
// Qt event loop as the main queue.
struct EngineOptions {
    QString resourceFolder;   // holds calc.js; empty for Resources::folder()
    QString dataFolder;       // holds rates.json; empty for Home::url()
    std::optional<QString> ratesURL;      // absent for the build setting; empty: the public service alone
    std::optional<QString> coinbaseURL;   // absent for the build setting
    MainQueue mainQueue;
    std::function<void(const QString&)> log;   // script exceptions; syslog by default
    // How long an engine waiting for rates waits for its first refresh.
    std::chrono::milliseconds rateWait = std::chrono::seconds(4);
    // The process's only engine, in a process that ends with its answers:
    // the script collects garbage less often, and its heap is left for the
    // process's exit to reclaim.
    bool briefProcess = false;
    // The lines a brief process answers: a short run leaves the script
    // engine's optimizing compiler off.
    qsizetype briefLines = 0;
    // The script runs on the thread that asks, when its stack is as deep as
    // the engine's own thread's would be: for a caller that waits for every
    // answer anyway, that thread would only add its start and the hand-offs.
    // Rates that a refresh brings are then handed over on the refresh's
    // thread, between the caller's jobs.
    bool onCallingThread = false;
    // Whether answers carry their explanation; a caller that shows only the
    // answers leaves it unread in the script. Errors always carry theirs.
    bool explanations = true;
};

// Answers the lines of a sheet through the calculation script, which lives
// in a context of its own and is only ever used on the engine's queue.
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
    static std::optional<QString> calcURL();
    static std::optional<QString> calcURL(const QString& resourceFolder);

    // Why the script did not load; absent when it did.
    const std::optional<QString>& loadError() const { return m_loadError; }

    // Run on the main queue after fresh currency rates reached the script.
    void setOnRatesChanged(std::function<void()> callback);

    // Fetches fresh rates on a thread of the engine's own and returns at
    // once: our endpoint first, completed with crypto-currency rates from
    // the public service when it sent none, or without an endpoint the
    // public service alone; the result is cached, handed to the script and
    // announced. `then` runs exactly once when the refresh ends, whatever
    // the outcome, on the refresh's thread (at once, on this thread, when
    // there is no address to ask).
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

    // The total of the block around a line of these results. Waits for the
    // engine's queue; never call it from there.
    std::optional<QString> total(const QList<LineResult>& results, qsizetype around);

    // Pure pieces of the line pipeline, public for their tests.
    struct LineRefs {
        QString text;
        bool used = false;
    };
    static LineRefs withLineRefs(const QString& text, const QList<std::optional<QString>>& lineValues,
                                 qsizetype currentIndex);
    static bool isContinuation(const QString& text);
    static bool isPendingPrefix(const QString& text);
    static QString compactAmount(const QString& text);
    struct Amount {
        double value = 0;
        QString unit;
    };
    static std::optional<Amount> amount(const QString& text);
    static const QHash<QString, QString>& aggregates();

    // The phrase that stands for "in this browser" in explanations.
    static QString replacementPhrase();

private:
    void load(const QString& resourceFolder);

    // The currency rates; see RatesRefresh.cpp.
    struct Refresh;
    struct RatesNotice;
    void loadRates(bool waiting);
    void refresh();
    void finishRefresh(QJsonObject payload, const QList<RatesCache::Refusal>& refused);
    void applyRates(const QByteArray& json);
    void stopRefreshes();

    SheetEvaluation run(const QStringList& lines, Syntax::Sign sign, bool autoSubtotals);
    SheetEvaluation runLines(const QStringList& lines, Syntax::Sign sign, bool autoSubtotals, ScriptContext& api);

    // The pieces of the pipeline that ask the script; all run on the queue.
    std::optional<LineResult> ask(const QString& question, ScriptContext& api);
    std::optional<LineResult> answer(const QString& text, ScriptContext& api);
    std::optional<LineResult> amount(const QString& text, ScriptContext& api);
    std::optional<LineResult> trailingCurrencyAmount(const QString& text, ScriptContext& api);
    // A name's value as later lines read it, and as its bare-name line
    // explains it: the same text, but for a number whose display is rounded,
    // which is read at full precision and explained as shown.
    struct Named {
        QString value;
        QString shown;
    };
    using Names = QHash<QString, Named>;
    std::optional<LineResult> assign(const QString& name, const QString& expression, Names& vars,
                                     ScriptContext& api, Syntax::Sign sign);
    // The values of the block being read, as shown and in full, and how
    // many of them the script's running sum holds already: each value is
    // handed over once, so the sums of a long block cost its length, not
    // its square.
    struct Block {
        QStringList values;       // as shown, grouping kept
        QStringList full;         // as later lines read them, grouping removed
        qsizetype summed = 0;     // values handed to the script's running sum
        qsizetype measured = 0;   // values counted in questionLength
        qsizetype questionLength = 0;   // of "v1 + v2 + ...", grouping removed
    };
    // A figure worked out from the block: its display and, when that is
    // rounded, its full value.
    struct Figure {
        QString display;
        std::optional<QString> value;
    };
    std::optional<Figure> sum(Block& block);
    LineResult aggregate(const QString& kind, Block& block);
    // Aggregate words that name a value on the sheet keep that value.
    QString withAggregates(const QString& expression, Block& block, const Names& names);

    EngineOptions m_options;
    std::unique_ptr<SerialQueue> m_queue;
    std::unique_ptr<ScriptContext> m_context;
    std::optional<QString> m_loadError;
    std::unique_ptr<Refresh> m_refresh;
    std::shared_ptr<RatesNotice> m_ratesNotice;   // queued announcements hold it weakly
    std::atomic<quint64> m_newestEvaluation{0};
};

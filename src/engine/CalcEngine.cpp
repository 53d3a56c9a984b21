// SPDX-License-Identifier: MIT
#include "engine/CalcEngine.h"

#include "engine/CurrencyRates.h"
#include "engine/Home.h"
#include "engine/LinePipeline.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/ScriptContext.h"
#include "engine/SerialQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {

constexpr std::size_t engineStackSize = 8 * 1024 * 1024;
// A run with a line longer than this collects the script's garbage after it.
constexpr qsizetype collectedAfter = 100000;

MainQueue defaultMainQueue()
{
    return [](std::function<void()> job) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [job = std::move(job)] { job(); }, Qt::QueuedConnection);
        else
            job();
    };
}

void logToEngine(const QString& line)
{
    qCWarning(lcEngine, "%s", qUtf8Printable(line));
}

ScriptContext::Lifetime lifetime(const EngineOptions& options)
{
    // Measured: past a few thousand lines, the optimized code wins back its
    // compilers' work.
    constexpr qsizetype shortLines = 2000;
    if (!options.briefProcess)
        return ScriptContext::Lifetime::Lasting;
    return options.briefLines <= shortLines ? ScriptContext::Lifetime::BriefShort : ScriptContext::Lifetime::Brief;
}

} // namespace

CalcEngine::CalcEngine(bool waitingForRates, EngineOptions options)
    : m_options(std::move(options))
{
    if (!m_options.mainQueue)
        m_options.mainQueue = defaultMainQueue();
    if (!m_options.log)
        m_options.log = logToEngine;
    if (m_options.dataFolder.isEmpty())
        m_options.dataFolder = Home::url();
    if (m_options.resourceFolder.isEmpty())
        m_options.resourceFolder = Resources::folder();
    if (!m_options.ratesURL)
        m_options.ratesURL = CurrencyRates::ratesURL();
    if (!m_options.coinbaseURL)
        m_options.coinbaseURL = CurrencyRates::coinbaseURL();

    if (m_options.onCallingThread && SerialQueue::callerStackHolds(engineStackSize))
        m_queue = std::make_unique<SerialQueue>("reckonette-calc", SerialQueue::OnCaller{});
    else
        m_queue = std::make_unique<SerialQueue>("reckonette-calc", engineStackSize);
    m_rates = std::make_unique<CurrencyRates>(m_options, [this](const QByteArray& json) { applyRates(json); });
    m_queue->sync([this] { load(m_options.resourceFolder); });
    loadRates(waitingForRates);
}

CalcEngine::~CalcEngine()
{
    // A refresh may still hand rates to the script: end it while the queue runs.
    m_rates->stop();
    // The script context is released on the thread that used it. A brief
    // process ends right after, and tearing the script's heap down would
    // only delay its exit, by more the longer the sheet it answered.
    m_queue->finish([this] {
        if (m_options.briefProcess)
            (void)m_context.release();
        else
            m_context.reset();
    });
}

std::optional<QString> CalcEngine::calcURL()
{
    return calcURL(Resources::folder());
}

std::optional<QString> CalcEngine::calcURL(const QString& resourceFolder)
{
    if (!resourceFolder.isEmpty()) {
        const QString resource = QDir(resourceFolder).filePath(QStringLiteral("calc.js"));
        if (QFileInfo(resource).isFile())
            return resource;
    }
    if (qEnvironmentVariableIsSet("RECKONETTE_JS"))
        return QDir::current().absoluteFilePath(qEnvironmentVariable("RECKONETTE_JS"));
    return std::nullopt;
}

void CalcEngine::load(const QString& resourceFolder)
{
    const auto location = calcURL(resourceFolder);
    if (!location) {
        m_loadError = ScriptContext::missingMessage();
        return;
    }
    auto loaded = ScriptContext::load(*location, m_options.log, lifetime(m_options));
    m_context = std::move(loaded.context);
    if (!m_context)
        m_loadError = loaded.error;
    else
        m_context->setExplaining(m_options.explanations);
}

void CalcEngine::evaluate(QStringList lines, Syntax::Sign sign, bool autoSubtotals,
                          std::function<void(SheetEvaluation)> completion)
{
    evaluateLines([lines = std::move(lines)] { return lines; }, sign, autoSubtotals, std::move(completion));
}

void CalcEngine::evaluateLines(std::function<QStringList()> lines, Syntax::Sign sign, bool autoSubtotals,
                               std::function<void(SheetEvaluation)> completion)
{
    const quint64 ticket = ++m_newestEvaluation;
    m_queue->async([this, ticket, lines = std::move(lines), sign, autoSubtotals,
                    completion = std::move(completion)]() mutable {
        // A newer sheet is already waiting: this one's answers would be
        // dropped on arrival, so don't compute them.
        if (ticket != m_newestEvaluation.load())
            return;
        SheetEvaluation evaluation = run(lines(), sign, autoSubtotals);
        m_options.mainQueue([completion = std::move(completion), evaluation = std::move(evaluation)] {
            if (completion)
                completion(evaluation);
        });
    });
}

SheetEvaluation CalcEngine::evaluateSheetNow(const QStringList& lines, Syntax::Sign sign, bool autoSubtotals)
{
    return m_queue->sync([&] { return run(lines, sign, autoSubtotals); });
}

QList<LineResult> CalcEngine::evaluateNow(const QStringList& lines, Syntax::Sign sign, bool autoSubtotals)
{
    return evaluateSheetNow(lines, sign, autoSubtotals).lines;
}

SheetEvaluation CalcEngine::run(const QStringList& lines, Syntax::Sign sign, bool autoSubtotals)
{
    SheetEvaluation evaluation;
    if (!m_context) {
        evaluation.lines.fill(LineResult{.kind = LineResult::Kind::Error, .detail = m_loadError}, lines.size());
        return evaluation;
    }
    // A sheet asks thousands of questions: the script's context is entered
    // once for all of them.
    m_context->entered(
        [&] { evaluation = LinePipeline(*m_context, sign, autoSubtotals, m_options.blockTotals).run(lines); });
    // What the script made of a very long line goes before the next run
    // makes as much again; the collection costs a few hundredths of what
    // reading such a line took.
    if (std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) { return line.size() > collectedAfter; }))
        m_context->collectGarbage();
    return evaluation;
}

QString CalcEngine::ratesURL()
{
    return CurrencyRates::ratesURL();
}

QString CalcEngine::coinbaseURL()
{
    return CurrencyRates::coinbaseURL();
}

void CalcEngine::setOnRatesChanged(std::function<void()> callback)
{
    m_rates->setOnRatesChanged(std::move(callback));
}

void CalcEngine::fetchRates(std::function<void()> then)
{
    m_rates->fetchRates(std::move(then));
}

void CalcEngine::loadRates(bool waiting)
{
    m_rates->loadRates(waiting);
}

void CalcEngine::applyRates(const QByteArray& json)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(json);
    if (decoder.hasError())
        return;
    // Between evaluations, never in the middle of one.
    m_queue->sync([&] {
        if (m_context)
            m_context->applyRates(text);
    });
}

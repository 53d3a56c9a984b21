// SPDX-License-Identifier: MIT
#include "app/LoadingEngine.h"

#include <QMetaObject>

#include <utility>

// Makes the real engine on a second thread and passes calls on to it. Until engine() has taken the
// result, the newest evaluation and the rates callback are held in members; afterwards calls go
// straight through. engine() runs from the queued call or from evaluateNow(), whichever comes
// first. The members have no lock, so the public methods belong on the thread that built this
// object.
LoadingEngine::LoadingEngine(Make make)
{
    m_loading = std::async(std::launch::async, [this, make = std::move(make)] {
        std::unique_ptr<SheetEngine> made = make();
        // Queued, so engine() runs in the event loop of the thread that owns m_mainThread. It may
        // run before this lambda has returned, and then get() waits for the rest.
        QMetaObject::invokeMethod(&m_mainThread, [this] { engine(); }, Qt::QueuedConnection);
        return made;
    });
}

LoadingEngine::~LoadingEngine()
{
    // The loading thread reaches this object until it ends.
    if (m_loading.valid())
        m_loading.wait();
}

SheetEngine& LoadingEngine::engine()
{
    if (m_engine)
        return *m_engine;
    // A future gives its result only once; the check above keeps later calls away from it.
    m_engine = m_loading.get();
    // Set before the waiting evaluation starts, so the callback is in place by then.
    if (m_onRatesChanged)
        m_engine->setOnRatesChanged(std::move(m_onRatesChanged));
    if (m_waiting)
        std::exchange(m_waiting, {})(*m_engine);
    return *m_engine;
}

void LoadingEngine::evaluate(QStringList lines, Syntax::Sign sign, bool autoSubtotals,
                             std::function<void(SheetEvaluation)> completion)
{
    if (m_engine) {
        m_engine->evaluate(std::move(lines), sign, autoSubtotals, std::move(completion));
        return;
    }
    // Both evaluate methods share this one slot. A newer request overwrites the older one, whose
    // completion is then never called.
    m_waiting = [lines = std::move(lines), sign, autoSubtotals,
                 completion = std::move(completion)](SheetEngine& engine) {
        engine.evaluate(lines, sign, autoSubtotals, completion);
    };
}

void LoadingEngine::evaluateLines(TextLines lines, Syntax::Sign sign, bool autoSubtotals,
                                  std::function<void(SheetEvaluation)> completion)
{
    if (m_engine) {
        m_engine->evaluateLines(std::move(lines), sign, autoSubtotals, std::move(completion));
        return;
    }
    m_waiting = [lines = std::move(lines), sign, autoSubtotals,
                 completion = std::move(completion)](SheetEngine& engine) {
        engine.evaluateLines(lines, sign, autoSubtotals, completion);
    };
}

SheetEvaluation LoadingEngine::evaluateNow(const QStringList& lines, Syntax::Sign sign, bool autoSubtotals)
{
    // If an evaluation is still waiting, engine() starts it before this one is asked.
    return engine().evaluateNow(lines, sign, autoSubtotals);
}

void LoadingEngine::setOnRatesChanged(std::function<void()> callback)
{
    if (m_engine)
        m_engine->setOnRatesChanged(std::move(callback));
    else
        m_onRatesChanged = std::move(callback);
}

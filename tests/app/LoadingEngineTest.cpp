// SPDX-License-Identifier: MIT
#include "app/LoadingEngine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Answers at once, after it was let go of; records what it was asked.
class HeldEngine : public SheetEngine {
public:
    // Kept outside the engine, because LoadingEngine owns the engine it is given and the test
    // still reads the log after both are gone.
    struct Log {
        QList<QStringList> evaluated;
        int ratesCallbacks = 0;
    };
    explicit HeldEngine(Log& log) : m_log(log) {}

    // Calls the completion before returning, with one blank result per line, so the number of
    // lines in an answer tells which request it belongs to.
    void evaluate(QStringList lines, Syntax::Sign, bool, std::function<void(SheetEvaluation)> completion) override
    {
        m_log.evaluated.append(lines);
        SheetEvaluation evaluation;
        evaluation.lines = QList<LineResult>(lines.size());
        completion(std::move(evaluation));
    }
    SheetEvaluation evaluateNow(const QStringList& lines, Syntax::Sign, bool) override
    {
        m_log.evaluated.append(lines);
        SheetEvaluation evaluation;
        evaluation.lines = QList<LineResult>(lines.size());
        return evaluation;
    }
    void setOnRatesChanged(std::function<void()> callback) override
    {
        // An empty function clears the callback and is not counted.
        if (callback)
            ++m_log.ratesCallbacks;
    }

private:
    // A reference, so the log has to outlive the engine; the tests declare it first.
    Log& m_log;
};

// Keeps the engine's making waiting until let go.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void wait()
    {
        std::unique_lock lock(mutex);
        // The condition is checked before sleeping and after each wake, so a gate opened early or
        // a spurious wake does no harm.
        opened.wait(lock, [this] { return open; });
    }
    void letGo()
    {
        // Setting the flag under the lock means a waiter can't miss the notification between its
        // check and its sleep.
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
};

} // namespace

TEST(LoadingEngine, OnlyTheNewestEvaluationAskedWhileLoadingIsRunOnceReady)
{
    HeldEngine::Log log;
    Gate gate;
    // The maker blocks until the gate opens, and this same thread opens it further down, so the
    // making has to run on another thread. The log and gate are declared first because the maker
    // refers to them.
    LoadingEngine engine([&] {
        gate.wait();
        return std::make_unique<HeldEngine>(log);
    });
    QList<int> answered;
    // Set while there is no engine yet; it has to be kept and handed over once, which the callback
    // count checks later.
    engine.setOnRatesChanged([] {});
    engine.evaluate({QStringLiteral("1")}, Syntax::Sign::Define, true, [&](SheetEvaluation) { answered.append(1); });
    engine.evaluate({QStringLiteral("1"), QStringLiteral("2")}, Syntax::Sign::Define, true,
                    [&](SheetEvaluation e) { answered.append(int(e.lines.size())); });
    // Gives anything already queued a chance to run, so the empty list shows that no answer comes
    // before the load is done.
    QCoreApplication::processEvents();
    EXPECT_TRUE(answered.isEmpty());

    gate.letGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answered.isEmpty(); }, TestSupport::hangMs));
    // The 2 is the line count of the second request. The first was replaced: its completion isn't
    // called and its lines don't reach the engine.
    EXPECT_EQ(answered, QList<int>{2});
    EXPECT_EQ(log.evaluated, (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("2")}}));
    EXPECT_EQ(log.ratesCallbacks, 1);

    // Ready now: everything goes straight through.
    engine.evaluate({QStringLiteral("3")}, Syntax::Sign::Define, true, [&](SheetEvaluation) { answered.append(3); });
    // No events are processed in between: once loaded, the request is answered within the call
    // itself.
    EXPECT_EQ(answered, (QList<int>{2, 3}));
}

TEST(LoadingEngine, AnAnswerWantedNowWaitsForTheLoad)
{
    HeldEngine::Log log;
    Gate gate;
    LoadingEngine engine([&] {
        gate.wait();
        return std::make_unique<HeldEngine>(log);
    });
    // evaluateNow blocks the calling thread until the engine exists, so another thread has to open
    // the gate.
    std::thread opener([&] { gate.letGo(); });
    EXPECT_EQ(engine.evaluateNow({QStringLiteral("x")}, Syntax::Sign::Define, false).lines.size(), 1);
    // A thread must be joined before its object is destroyed, or the program terminates.
    opener.join();
}

TEST(LoadingEngine, GoingAwayWhileLoadingIsSafe)
{
    HeldEngine::Log log;
    Gate gate;
    {
        LoadingEngine engine([&] {
            gate.wait();
            return std::make_unique<HeldEngine>(log);
        });
        engine.evaluate({QStringLiteral("1")}, Syntax::Sign::Define, true, [](SheetEvaluation) { FAIL(); });
        // Opened just before the scope ends, so the engine may be destroyed while the making is
        // still going on. Left shut, the maker would stay blocked in its wait.
        gate.letGo();
    }
    QCoreApplication::processEvents();   // a note of readiness still queued goes nowhere
    EXPECT_TRUE(log.evaluated.isEmpty());
}

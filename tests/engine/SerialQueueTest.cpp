// SPDX-License-Identifier: MIT
#include "engine/SerialQueue.h"
#include "support/TestSupport.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr std::size_t stackSize = 1 << 20;

template <class Predicate>
bool waitUntil(Predicate done, std::chrono::milliseconds limit = TestSupport::hangLimit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// What the queue logged while a test ran.
class LogCapture {
public:
    // Each capture starts empty: the lines are kept in one place for the
    // whole test binary.
    LogCapture()
    {
        {
            std::lock_guard lock(mutex());
            captured().clear();
        }
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    static QStringList lines()
    {
        std::lock_guard lock(mutex());
        return captured();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        std::lock_guard lock(mutex());
        captured().append(message);
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& captured()
    {
        static QStringList lines;
        return lines;
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace

TEST(SerialQueue, SyncDroppedByFinishGivesNoResultAtOnce)
{
    SerialQueue queue("test-queue", stackSize);
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    queue.async([&started, gate] {
        started.set_value();
        gate.wait();
    });
    started.get_future().wait();

    std::atomic<bool> ran = false;
    auto caller = std::async(std::launch::async, [&] {
        return queue.sync([&ran] {
            ran = true;
            return 42;
        });
    });
    ASSERT_TRUE(waitUntil([&] { return queue.waiting() == 1; }));

    // finish() waits for the long job; the caller of sync() does not.
    std::thread finisher([&] { queue.finish({}); });
    const bool returned = caller.wait_for(TestSupport::hangLimit) == std::future_status::ready;
    release.set_value();
    finisher.join();
    ASSERT_TRUE(returned);
    EXPECT_EQ(caller.get(), 0);
    EXPECT_FALSE(ran);
}

TEST(SerialQueue, SyncOnAFinishedQueueGivesNoResult)
{
    SerialQueue queue("test-queue", stackSize);
    EXPECT_EQ(queue.sync([] { return 7; }), 7);
    queue.finish({});
    bool ran = false;
    EXPECT_EQ(queue.sync([] { return QString("late"); }), QString());
    queue.sync([&ran] { ran = true; });
    EXPECT_FALSE(ran);
}

TEST(SerialQueue, AnExceptionInAJobIsLoggedAndTheQueueGoesOn)
{
    LogCapture log;
    SerialQueue queue("test-queue", stackSize);
    queue.async([] { throw std::runtime_error("async fault"); });
    EXPECT_EQ(queue.sync([]() -> int { throw std::runtime_error("sync fault"); }), 0);
    queue.sync([] { throw 3; });
    EXPECT_EQ(queue.sync([] { return 5; }), 5);
    std::promise<void> drained;   // behind the asynchronous fault
    queue.async([&drained] { drained.set_value(); });
    drained.get_future().wait();

    // sync() runs ahead of queued work, so the faults come in any order.
    QStringList lines = LogCapture::lines();
    lines.sort();
    EXPECT_EQ(lines, QStringList({"reckonette: a job on test-queue failed",
                                  "reckonette: a job on test-queue failed: async fault",
                                  "reckonette: a job on test-queue failed: sync fault"}));
}

TEST(SerialQueue, OnTheCallerJobsRunThereInTurnAndFinishRunsTheLast)
{
    LogCapture log;
    SerialQueue queue("caller-queue", SerialQueue::OnCaller{});
    const auto caller = std::this_thread::get_id();
    std::vector<int> order;
    queue.async([&] { order.push_back(1); });
    EXPECT_EQ(queue.sync([&] {
        order.push_back(2);
        return std::this_thread::get_id();
    }), caller);
    EXPECT_EQ(queue.sync([]() -> int { throw std::runtime_error("fault"); }), 0);
    queue.async([] { throw 3; });
    EXPECT_EQ(queue.sync([] { return 5; }), 5);
    EXPECT_EQ(queue.waiting(), 0u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(LogCapture::lines(), QStringList({"reckonette: a job on caller-queue failed: fault",
                                                "reckonette: a job on caller-queue failed"}));

    bool last = false;
    queue.finish([&] { last = true; });
    EXPECT_TRUE(last);
    bool late = false;
    EXPECT_EQ(queue.sync([&] {
        late = true;
        return 7;
    }), 0);
    queue.async([&] { late = true; });
    queue.finish([&] { late = true; });
    EXPECT_FALSE(late);
}

TEST(SerialQueue, OnTheCallerJobsFromManyThreadsNeverOverlap)
{
    SerialQueue queue("caller-queue", SerialQueue::OnCaller{});
    std::atomic<int> inside = 0;
    std::atomic<int> most = 0;
    int total = 0;   // only ever touched inside a job
    const auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            queue.sync([&] {
                most = std::max(most.load(), ++inside);
                ++total;
                std::this_thread::yield();
                --inside;
            });
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(most, 1);
    EXPECT_EQ(total, 8000);
}

TEST(SerialQueue, TellsWhetherTheCallersStackHoldsAJobs)
{
    const struct {
        std::size_t stack;
        std::size_t asked;
        bool holds;
    } cases[] = {
        {1 << 20, 1 << 20, true},
        {1 << 20, 512 << 10, true},
        {1 << 20, 4 << 20, false},
        {16 << 20, 8 << 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stack << " asked " << c.asked);
        struct Probe {
            std::size_t asked;
            bool holds;
        } probe{c.asked, false};
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, c.stack);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attr, [](void* p) -> void* {
            auto* probe = static_cast<Probe*>(p);
            probe->holds = SerialQueue::callerStackHolds(probe->asked);
            return nullptr;
        }, &probe), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attr);
        EXPECT_EQ(probe.holds, c.holds);
    }
}

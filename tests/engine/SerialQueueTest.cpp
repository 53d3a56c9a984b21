// SPDX-License-Identifier: MIT
#include "engine/SerialQueue.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr std::size_t stackSize = 1 << 20;

template <class Predicate>
bool waitUntil(Predicate done, std::chrono::milliseconds limit = 10s)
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
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::handle); }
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
    const bool returned = caller.wait_for(10s) == std::future_status::ready;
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

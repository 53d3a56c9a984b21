// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <pthread.h>
#include <type_traits>

// One worker thread running jobs in order. Its stack is set explicitly: the
// script engine recurses on it, and a default thread stack is too small for
// long sums.
class SerialQueue {
public:
    SerialQueue(const char* threadName, std::size_t stackSize);
    ~SerialQueue();   // drops queued jobs, waits for the running one

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> job);

    // Runs the job ahead of queued work and waits for it. Never call it from
    // the queue itself: it would wait for itself.
    template <class F>
    auto sync(F&& f) -> std::invoke_result_t<F&>
    {
        using R = std::invoke_result_t<F&>;
        std::packaged_task<R()> task(std::forward<F>(f));
        auto done = task.get_future();
        if (!enqueue([&task] { task(); }, true)) {
            if constexpr (!std::is_void_v<R>)
                return R{};
            else
                return;
        }
        return done.get();
    }

    // Drops the queued jobs, runs `last` as the final job, and ends the thread.
    void finish(std::function<void()> last);

    bool isCurrent() const;

private:
    static void* trampoline(void* self);
    void loop();
    bool enqueue(std::function<void()> job, bool front);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    bool m_joined = false;
    pthread_t m_thread{};
    const char* m_name;
};

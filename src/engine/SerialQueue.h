// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <type_traits>

// One worker thread running jobs in order. Its stack is set explicitly: the
// script engine recurses on it, and a default thread stack is too small for
// long sums. An exception that escapes a job is logged and the queue goes on.
//
// Without a thread of its own, the queue runs each job on the thread that
// hands it over, one job at a time: for a caller that waits for every job
// anyway, a worker would only add its start and the hand-offs.
class SerialQueue {
public:
    SerialQueue(const char* threadName, std::size_t stackSize);
    struct OnCaller {};
    SerialQueue(const char* name, OnCaller);
    ~SerialQueue();   // drops queued jobs, waits for the running one

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> job);

    // Runs the job ahead of queued work and waits for it. A job that never
    // completes (finish() dropped or refused it, or it threw) gives R{}: no
    // result. Never call it from the queue itself: it would wait for itself.
    template <class F>
    auto sync(F&& f) -> std::invoke_result_t<F&>
    {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            runAndWait([&f] { f(); });
        } else {
            std::optional<R> result;
            runAndWait([&f, &result] { result.emplace(f()); });
            return result ? std::move(*result) : R{};
        }
    }

    // Drops the queued jobs, runs `last` as the final job, and ends the thread.
    void finish(std::function<void()> last);

    // The jobs waiting behind the running one.
    std::size_t waiting() const;

    // Whether the calling thread's stack is at least `bytes` deep, so that
    // a queue on the caller gives its jobs the stack a worker would have.
    static bool callerStackHolds(std::size_t bytes);

private:
    static void* trampoline(void* self);
    void loop();
    void run(const std::function<void()>& job) const;
    void runHere(const std::function<void()>& job);
    bool enqueue(std::function<void()> job, bool front);
    // Returns once `job` ran, or once the queue dropped it.
    void runAndWait(std::function<void()> job);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    bool m_joined = false;
    pthread_t m_thread{};
    const char* m_name;
    const bool m_onCaller = false;
    std::mutex m_running;   // on the caller: held while a job runs
};

// SPDX-License-Identifier: MIT
#include "engine/SerialQueue.h"

#include "engine/Log.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

// Jobs run one at a time, either on a pthread with a chosen stack size or, given OnCaller, on the
// thread that hands them over, with m_running held. With a worker, callers put jobs in m_jobs
// under m_mutex and signal m_wake, and loop() takes them from the front. Once m_stopping is set no
// further job is accepted; finish() sets it, drops what waits, has its last job run and joins the
// worker.
SerialQueue::SerialQueue(const char* threadName, std::size_t stackSize)
    : m_name(threadName)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackSize);
    if (pthread_create(&m_thread, &attr, &SerialQueue::trampoline, this) != 0) {
        std::fputs("reckonette: cannot start a worker thread\n", stderr);
        std::abort();
    }
    pthread_attr_destroy(&attr);
}

SerialQueue::SerialQueue(const char* name, OnCaller)
    : m_name(name)
    , m_onCaller(true)
{
}

SerialQueue::~SerialQueue()
{
    finish({});
}

void* SerialQueue::trampoline(void* self)
{
    auto* queue = static_cast<SerialQueue*>(self);
#ifdef __linux__
    // Linux refuses a name longer than 15 characters; the result is not looked at, so the thread
    // then keeps the name it inherited.
    pthread_setname_np(pthread_self(), queue->m_name);
#endif
    queue->loop();
    return nullptr;
}

void SerialQueue::loop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            // Stopping alone does not end the loop: jobs still queued run first, which is how the
            // last job from finish() gets its turn.
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs with m_mutex released, so others can queue or count jobs meanwhile. The job is
        // destroyed at the end of each round, before the next wait.
        run(job);
    }
}

void SerialQueue::run(const std::function<void()>& job) const
{
    // A fault in one job must not take the process, or the jobs behind it,
    // down with it.
    try {
        if (job)
            job();
    } catch (const std::exception& e) {
        qCWarning(lcEngine, "reckonette: a job on %s failed: %s", m_name, e.what());
    } catch (...) {
        qCWarning(lcEngine, "reckonette: a job on %s failed", m_name);
    }
}

void SerialQueue::runHere(const std::function<void()>& job)
{
    // Not recursive: a job must not hand another one to this queue from the same thread.
    std::lock_guard running(m_running);
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
    }
    run(job);
}

bool SerialQueue::enqueue(std::function<void()> job, bool front)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return false;
        // Jobs put in front come out newest first when several wait there.
        if (front)
            m_jobs.push_front(std::move(job));
        else
            m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void SerialQueue::async(std::function<void()> job)
{
    if (m_onCaller)
        return runHere(job);
    enqueue(std::move(job), false);
}

void SerialQueue::runAndWait(std::function<void()> job)
{
    if (m_onCaller)
        return runHere(job);
    // The queued job is the promise's only owner: a job that is dropped, or
    // that throws, is destroyed without keeping it, which wakes the caller.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    const bool queued = enqueue([job = std::move(job), done = std::move(done)] {
        job();
        done->set_value();
    }, true);
    // wait() also returns for a broken promise, where get() would throw. A refused job is never
    // waited for.
    if (queued)
        finished.wait();
}

void SerialQueue::finish(std::function<void()> last)
{
    if (m_onCaller) {
        // Held through the last job, so that it starts after the running one and nothing overlaps
        // it.
        std::lock_guard running(m_running);
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            m_stopping = true;
        }
        run(last);
        return;
    }
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        if (m_joined)
            return;
        // Swapped out so that the jobs are destroyed outside the lock.
        dropped.swap(m_jobs);
        if (last)
            m_jobs.push_back(std::move(last));
        m_stopping = true;
    }
    m_wake.notify_one();
    // Callers of sync() waiting on dropped jobs go on now, not after the
    // running job.
    dropped.clear();
    // Waits for the running job and the last one, so a job must not call this on its own queue.
    pthread_join(m_thread, nullptr);
    std::lock_guard lock(m_mutex);
    m_joined = true;
}

std::size_t SerialQueue::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_jobs.size();
}

bool SerialQueue::callerStackHolds(std::size_t bytes)
{
#if defined(__APPLE__)
    return pthread_get_stacksize_np(pthread_self()) >= bytes;
#elif defined(__linux__)
    // The main thread's stack grows up to its limit; asking the thread
    // library would read the process's whole memory map to say the same.
    if (::gettid() == ::getpid()) {
        rlimit limit{};
        return ::getrlimit(RLIMIT_STACK, &limit) == 0
               && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= bytes);
    }
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return false;
    std::size_t size = 0;
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
    return size >= bytes;
#else
    (void)bytes;
    return false;
#endif
}

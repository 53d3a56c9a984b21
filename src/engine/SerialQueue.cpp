// SPDX-License-Identifier: MIT
#include "engine/SerialQueue.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>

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

SerialQueue::~SerialQueue()
{
    finish({});
}

void* SerialQueue::trampoline(void* self)
{
    auto* queue = static_cast<SerialQueue*>(self);
#ifdef __linux__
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
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // A fault in one job must not take the process, or the jobs behind
        // it, down with it.
        try {
            if (job)
                job();
        } catch (const std::exception& e) {
            qWarning("reckonette: a job on %s failed: %s", m_name, e.what());
        } catch (...) {
            qWarning("reckonette: a job on %s failed", m_name);
        }
    }
}

bool SerialQueue::enqueue(std::function<void()> job, bool front)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return false;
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
    enqueue(std::move(job), false);
}

void SerialQueue::runAndWait(std::function<void()> job)
{
    // The queued job is the promise's only owner: a job that is dropped, or
    // that throws, is destroyed without keeping it, which wakes the caller.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    const bool queued = enqueue([job = std::move(job), done = std::move(done)] {
        job();
        done->set_value();
    }, true);
    if (queued)
        finished.wait();
}

void SerialQueue::finish(std::function<void()> last)
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        if (m_joined)
            return;
        dropped.swap(m_jobs);
        if (last)
            m_jobs.push_back(std::move(last));
        m_stopping = true;
    }
    m_wake.notify_one();
    // Callers of sync() waiting on dropped jobs go on now, not after the
    // running job.
    dropped.clear();
    pthread_join(m_thread, nullptr);
    std::lock_guard lock(m_mutex);
    m_joined = true;
}

std::size_t SerialQueue::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_jobs.size();
}

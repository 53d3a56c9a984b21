// SPDX-License-Identifier: MIT
#pragma once

// Inside the engine only: the state behind its currency-rates refresh.
#include "engine/CalcEngine.h"
#include "engine/Http.h"

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// The refresh threads an engine started. Each is joined before the engine
// goes; a cancel ends a request that is still waiting for its server.
struct CalcEngine::Refresh {
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    };

    std::mutex mutex;
    std::list<Worker> workers;
    Http::Cancel cancel;
};

// The owner's callback for fresh rates. Queued announcements hold it
// weakly, so one that arrives after the engine went does nothing.
struct CalcEngine::RatesNotice {
    void set(std::function<void()> f)
    {
        std::lock_guard lock(mutex);
        callback = std::move(f);
    }
    void run()
    {
        std::function<void()> f;
        {
            std::lock_guard lock(mutex);
            f = callback;
        }
        if (f)
            f();
    }

    std::mutex mutex;
    std::function<void()> callback;
};

// SPDX-License-Identifier: MIT
#pragma once

#include "engine/EngineOptions.h"
#include "engine/Http.h"
#include "engine/RatesCache.h"

#include <QByteArray>
#include <QJsonObject>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// An engine's currency rates: the cached ones handed to the script at
// start, and refreshes on threads of their own that ask the services,
// write the cache, hand the script the new rates and announce them.
class CurrencyRates {
public:
    // Hands a rates payload in JSON to the script, between evaluations.
    using Apply = std::function<void(const QByteArray& json)>;

    // `options` as the engine completed them: every address and folder set.
    CurrencyRates(EngineOptions options, Apply apply);
    ~CurrencyRates();
    CurrencyRates(const CurrencyRates&) = delete;
    CurrencyRates& operator=(const CurrencyRates&) = delete;

    // Run on the main queue after fresh rates reached the script.
    void setOnRatesChanged(std::function<void()> callback);

    // Applies the cached rates and starts a refresh when they are old or
    // lack the crypto-currencies; with `waiting`, returns when the refresh
    // has ended or the options' rateWait has passed.
    void loadRates(bool waiting);

    // Fetches fresh rates on a thread of its own and returns at once: our
    // endpoint first, completed with crypto-currency rates from the public
    // service when it sent none, or without an endpoint the public service
    // alone; the result is cached, applied and announced. `then` runs
    // exactly once when the refresh ends, whatever the outcome, on the
    // refresh's thread (at once, on this thread, when there is no address
    // to ask).
    void fetchRates(std::function<void()> then = {});

    // Ends every refresh and waits for its thread: nothing is applied once
    // it returns. Called from a refresh's own `then`, that thread is left
    // to end by itself.
    void stop();

    // The build's addresses of the two rates services.
    static QString ratesURL();
    static QString coinbaseURL();

private:
    // A refresh thread; joined before the rates go.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    };
    // The owner's callback for fresh rates. Queued announcements hold it
    // weakly, so one that arrives after the engine went does nothing.
    struct Notice {
        std::mutex mutex;
        std::function<void()> callback;
    };

    void refresh();
    // Remembers a refresh that failed, for the next engines.
    void noteFailure();
    void finishRefresh(QJsonObject payload, const RatesCache::Refusals& refused);

    const EngineOptions m_options;
    const Apply m_apply;
    std::mutex m_mutex;   // guards m_workers
    std::list<Worker> m_workers;
    Http::Cancel m_cancel;   // ends a request still waiting for its server
    std::shared_ptr<Notice> m_notice = std::make_shared<Notice>();
};

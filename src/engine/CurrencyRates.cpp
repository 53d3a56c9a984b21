// SPDX-License-Identifier: MIT
#include "engine/CurrencyRates.h"

#include "engine/BuildSettings.h"
#include "engine/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <condition_variable>

namespace {

// Signalled once; outlives a waiter that gave up.
struct Signal {
    void notify()
    {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        changed.notify_all();
    }
    // False when the time ran out first.
    bool waitFor(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [this] { return done; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
};

// Our endpoint; a build without one asks the public service alone.
const QString& firstAddress(const EngineOptions& options)
{
    return options.ratesURL->isEmpty() ? *options.coinbaseURL : *options.ratesURL;
}

QDate todayUTC()
{
    return QDateTime::currentDateTimeUtc().date();
}

// Quotes are the service's text: a line of the log holds only their start.
QByteArray logged(const QString& text)
{
    constexpr qsizetype shown = 40;
    return (text.size() > shown ? text.first(shown) + QStringLiteral("...") : text).toUtf8();
}

// Once per code and quote: the public service's quote of a money is read
// for its rates and for its crypto record.
void logRefused(const RatesCache::Refusals& refused, const char* source)
{
    QSet<QString> said;
    for (const RatesCache::Refusal& r : refused) {
        const QString key = r.code + u'\n' + r.quoted;
        if (said.contains(key))
            continue;
        said.insert(key);
        qCWarning(lcEngine, "reckonette: refused the rate %s for %s from %s", logged(r.quoted).constData(),
                  logged(r.code).constData(), source);
    }
}

// Said with the reason the write gave.
void logUnwritten(const QString& path, const AtomicFile::Outcome& written)
{
    qCWarning(lcEngine, "reckonette: could not write %s: %s", qUtf8Printable(QDir::toNativeSeparators(path)),
              qUtf8Printable(written.reason));
}

constexpr char endpointSource[] = "the rates endpoint";
constexpr char publicSource[] = "the public rates service";

} // namespace

CurrencyRates::CurrencyRates(EngineOptions options, Apply apply)
    : m_options(std::move(options)), m_apply(std::move(apply))
{
}

CurrencyRates::~CurrencyRates()
{
    stop();
}

QString CurrencyRates::ratesURL()
{
    static const QString url = QString::fromUtf8(BuildSettings::ratesURL);
    return url;
}

QString CurrencyRates::coinbaseURL()
{
    static const QString url = QString::fromUtf8(BuildSettings::coinbaseURL);
    return url;
}

void CurrencyRates::setOnRatesChanged(std::function<void()> callback)
{
    std::lock_guard lock(m_notice->mutex);
    m_notice->callback = std::move(callback);
}

void CurrencyRates::loadRates(bool waiting)
{
    if (auto cached = RatesCache::read(m_options.dataFolder)) {
        // Written before such rates were refused.
        logRefused(RatesCache::dropImplausible(cached->rates), "rates.json");
        m_apply(QJsonDocument(cached->rates).toJson(QJsonDocument::Compact));
        if (RatesCache::isFresh(*cached, RatesCache::now()))
            return;
    } else if (QFileInfo(RatesCache::filePath(m_options.dataFolder)).exists()) {
        qCWarning(lcEngine, "reckonette: %s holds no rates cache; the rates are fetched again",
                  qUtf8Printable(QDir::toNativeSeparators(RatesCache::filePath(m_options.dataFolder))));
    }
    // A refresh failed a moment ago: this one is tried as well, but no
    // answer waits for it.
    if (!waiting || RatesCache::failedRecently(m_options.dataFolder, RatesCache::now())) {
        fetchRates();
        return;
    }
    // The terminal answers with whatever rates it has after the wait; the
    // refresh may still finish later and signal nobody.
    auto finished = std::make_shared<Signal>();
    fetchRates([finished] { finished->notify(); });
    if (!finished->waitFor(m_options.rateWait)) {
        qCWarning(lcEngine, "reckonette: no rates within %lld ms; answering with the rates at hand",
                  static_cast<long long>(m_options.rateWait.count()));
        noteFailure();
    }
}

void CurrencyRates::fetchRates(std::function<void()> then)
{
    // No address, or one we refuse: as a request that failed.
    if (!Http::isAllowed(firstAddress(m_options)) || m_cancel.isCancelled()) {
        if (!firstAddress(m_options).isEmpty() && !m_cancel.isCancelled())
            qCWarning(lcEngine, "reckonette: the rates address %s is refused: https only",
                      qUtf8Printable(firstAddress(m_options)));
        if (then)
            then();
        return;
    }
    std::lock_guard lock(m_mutex);
    m_workers.remove_if([](Worker& worker) {
        if (!worker.done->load() || worker.thread.get_id() == std::this_thread::get_id())
            return false;
        worker.thread.join();
        return true;
    });
    Worker& worker = m_workers.emplace_back();
    worker.thread = std::thread([this, done = worker.done, then = std::move(then)] {
        refresh();
        if (then)
            then();
        // Nothing of the engine's is touched from here on.
        done->store(true);
    });
}

void CurrencyRates::refresh()
{
    Http::Cancel& cancel = m_cancel;
    const bool publicOnly = m_options.ratesURL->isEmpty();
    const char* const source = publicOnly ? publicSource : endpointSource;
    const auto reply = Http::get(firstAddress(m_options), &cancel);
    // Released before the first reply: nothing to finish, and nothing the
    // service did wrong.
    if (cancel.isCancelled())
        return;
    if (!reply) {
        qCWarning(lcEngine, "reckonette: no reply from %s", source);
        return noteFailure();
    }
    RatesCache::Refusals refused;
    auto payload = publicOnly ? RatesCache::publicPayload(reply->status, reply->body, todayUTC(), &refused)
                              : RatesCache::payloadFrom(reply->status, reply->body, &refused);
    logRefused(refused, source);
    if (!payload) {
        qCWarning(lcEngine, "reckonette: %s sent no usable rates (status %ld)", source, reply->status);
        return noteFailure();
    }
    if (!publicOnly && !payload->contains(QLatin1String("crypto"))) {
        // A release from here on only cuts this request short: the
        // endpoint's rates are still cached.
        const QSet<QString> known = RatesCache::knownCodes(*payload);
        const auto coins = Http::get(*m_options.coinbaseURL, &cancel);
        RatesCache::Refusals coinsRefused;
        auto record = coins ? RatesCache::cryptoRecord(coins->status, coins->body, known, todayUTC(), &coinsRefused)
                            : std::nullopt;
        logRefused(coinsRefused, publicSource);
        refused.append(coinsRefused);
        if (record)
            payload->insert(QStringLiteral("crypto"), *record);
        else if (!cancel.isCancelled())
            qCWarning(lcEngine, "reckonette: %s sent no crypto-currency rates (%s)", publicSource,
                      coins ? qPrintable(QStringLiteral("status %1").arg(coins->status)) : "no reply");
    }
    finishRefresh(*payload, refused);
}

void CurrencyRates::noteFailure()
{
    if (const auto written = RatesCache::noteFailure(m_options.dataFolder, RatesCache::now()); !written)
        logUnwritten(RatesCache::failurePath(m_options.dataFolder), written);
}

void CurrencyRates::finishRefresh(QJsonObject payload, const RatesCache::Refusals& refused)
{
    // A quote refused leaves the rate the cache holds for it in use.
    if (!refused.isEmpty())
        if (const auto cached = RatesCache::read(m_options.dataFolder))
            RatesCache::keepCached(payload, refused, cached->rates);
    const QByteArray json = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    // A cache that cannot be written still leaves fresh rates for this run.
    if (const auto written = RatesCache::write(m_options.dataFolder, payload, RatesCache::now()); !written)
        logUnwritten(RatesCache::filePath(m_options.dataFolder), written);
    m_apply(json);
    std::weak_ptr<Notice> weakNotice = m_notice;
    m_options.mainQueue([weakNotice] {
        const auto notice = weakNotice.lock();
        if (!notice)
            return;
        std::function<void()> callback;
        {
            std::lock_guard lock(notice->mutex);
            callback = notice->callback;
        }
        if (callback)
            callback();
    });
}

void CurrencyRates::stop()
{
    m_cancel.cancel();
    std::list<Worker> workers;
    {
        std::lock_guard lock(m_mutex);
        workers.swap(m_workers);
    }
    for (Worker& worker : workers) {
        // Released from its own `then`: that thread touches nothing more.
        if (worker.thread.get_id() == std::this_thread::get_id())
            worker.thread.detach();
        else if (worker.thread.joinable())
            worker.thread.join();
    }
}

// SPDX-License-Identifier: MIT
#include "engine/CalcEngine.h"
#include "engine/DataFile.h"
#include "engine/RatesCache.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "support/EngineSupport.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Replies are set and requests counted under this path, so the engine's address and the checks
// must use the same one.
constexpr char ratesPath[] = "/api/rates";
// The engine's address adds a query to this, but replies and hits go by the path alone.
constexpr char coinbasePath[] = "/v2/exchange-rates";

// Text that does not parse, or is no object, gives an empty object, so a typing error in a table
// shows up as a comparison with {}.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The fields are the status, the body, extra header lines, whether the reply stalls, and whether
// its length is announced.
LoopbackServer::Reply ok(const QByteArray& body)
{
    return {200, body, {}, false, true};
}

// The status has no effect on the tests, as the client never gets a finished reply.
LoopbackServer::Reply stalled()
{
    return {200, {}, {}, true, true};
}

// Jobs for the main queue, run by the test's own thread when it asks.
class MainQueueStub {
public:
    // The returned function keeps a pointer to this stub, so the stub must outlive the engine that
    // is given it. Jobs may arrive from a refresh's thread, hence the mutex around the queue.
    MainQueue queue()
    {
        return [this](std::function<void()> job) {
            {
                std::lock_guard lock(m_mutex);
                m_jobs.push_back(std::move(job));
            }
            // Notifying after the lock is released lets the woken thread take the mutex at once.
            m_added.notify_all();
        };
    }

    // Runs every queued job on the calling thread; how many ran.
    int runAll()
    {
        // The queue is swapped out under the lock and run without it, so a job may post another
        // job without a deadlock. Such a job waits for the next call and is not in this count.
        std::deque<std::function<void()>> jobs;
        {
            std::lock_guard lock(m_mutex);
            jobs.swap(m_jobs);
        }
        for (auto& job : jobs)
            job();
        return int(jobs.size());
    }

    // Leaves the job in the queue for runAll. The predicate also covers a job that came before the
    // wait began, and a timeout with nothing queued returns false.
    bool waitForJob(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        return m_added.wait_for(lock, limit, [this] { return !m_jobs.empty(); });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_added;
    std::deque<std::function<void()>> m_jobs;
};

// An engine whose script keeps the rates it gets (or the real calculation
// script), talking to a loopback server that plays both rates services.
struct RatesHost {
    LoopbackServer server;
    QTemporaryDir data;
    QTemporaryDir resources;
    QString scriptFolder;   // empty: the real calculation script
    MainQueueStub main;
    // Copied into the options by start, so a test must change it before that call to have an
    // effect. The same holds for onCallingThread.
    std::chrono::milliseconds rateWait = EngineOptions().rateWait;
    bool onCallingThread = false;
    // Declared last and so destroyed first, while the server, the folders and the job queue it
    // uses still exist.
    std::unique_ptr<CalcEngine> engine;

    // The staged rates.js is what answers the questions of scriptRates and scriptRateCalls, so
    // tests built with realScript use line instead and check the answers themselves.
    explicit RatesHost(bool realScript = false)
    {
        if (realScript)
            return;
        TestSupport::stageScript(QStringLiteral("rates.js"), resources.path());
        scriptFolder = resources.path();
    }

    // Both services are the server's unless other addresses are given; an
    // empty rates address is a build without an endpoint.
    void start(bool waiting, const QString& dataFolder = QString(),
               const std::optional<QString>& ratesURL = std::nullopt,
               const std::optional<QString>& coinbaseURL = std::nullopt)
    {
        EngineOptions options;
        options.resourceFolder = scriptFolder;
        // The cache helpers below look in data even when another folder is given here.
        options.dataFolder = dataFolder.isEmpty() ? data.path() : dataFolder;
        // Only a missing address falls back to the server. An empty string is a value and is
        // passed on, which is how start(true, QString(), QString()) turns the endpoint off but
        // keeps the public service.
        options.ratesURL = ratesURL.value_or(server.url(ratesPath));
        options.coinbaseURL = coinbaseURL.value_or(server.url(QByteArray(coinbasePath) + "?currency=USD"));
        options.mainQueue = main.queue();
        options.log = [](const QString&) {};
        options.rateWait = rateWait;
        options.onCallingThread = onCallingThread;
        // With waiting set, the constructor may block for up to rateWait while the rates are
        // fetched; many tests count requests right after start on that ground. A previous engine
        // would be released only after the new one is built, so tests that start again reset it
        // first.
        engine = std::make_unique<CalcEngine>(waiting, options);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_FALSE(engine->loadError());
    }

    LineResult line(const QString& question)
    {
        return engine->evaluateNow({question}, Syntax::Sign::Define, false).front();
    }

    // A line without a display reads as an empty string, the same as an empty answer.
    QString ask(const QString& question) { return line(question).display.value_or(QString()); }

    // What reached the script's _rates; nothing before any rates did.
    std::optional<QJsonObject> scriptRates()
    {
        // The script answers with its rates as JSON text, or with "none". The two are kept apart,
        // so an empty object handed to the script differs from nothing handed over.
        const QString text = ask(QStringLiteral("rates?"));
        if (text == QLatin1String("none"))
            return std::nullopt;
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }

    // An answer that is no number counts as 0.
    int scriptRateCalls() { return ask(QStringLiteral("rates calls?")).toInt(); }

    QString cachePath() const { return QDir(data.path()).filePath(QStringLiteral("rates.json")); }

    // A missing file reads as empty, so comparing the bytes before and after a start also notices
    // a file that vanished.
    QByteArray cacheBytes() const
    {
        QFile file(cachePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The age is in seconds and must be set before start, which reads the file. Tests pass 7200 to
    // be well past the 3600 at which a refresh is due, and 0 for a cache just written.
    void seedCache(const QJsonObject& payload, double age)
    {
        const QJsonObject file{{QStringLiteral("at"), RatesCache::now() - age}, {QStringLiteral("rates"), payload}};
        ASSERT_TRUE(TestSupport::writeFile(cachePath(), compact(file)));
    }
};

// The crypto record the engine makes from the public service's reply.
QJsonObject cryptoRecord(const QString& date, const char* rates)
{
    // The rates here are numbers, although the service sends them as text, so the comparison also
    // checks the conversion.
    return QJsonObject{
        {QStringLiteral("base"), QStringLiteral("USD")},
        {QStringLiteral("date"), date},
        {QStringLiteral("source"), QStringLiteral("Coinbase")},
        {QStringLiteral("rates"), object(rates)},
    };
}

// Has no "crypto", so a successful reply with this body sends the engine on to the public service.
const char* const endpointPayload =
    R"({"base":"USD","date":"2026-01-02","rates":{"EUR":0.95,"SEK":10.5},"wide":{"rates":{"NOK":10.9}}})";

} // namespace

// Being old and being unusable are separate matters: a cache of 3600 s, one without crypto and one
// from the future are all applied and still refreshed, while a damaged file is refreshed and not
// applied.
TEST(Rates, CacheDecidesWhatIsAppliedAndWhetherToRefresh)
{
    const QByteArray withCrypto = R"({"rates":{"EUR":0.9},"crypto":{"rates":{"BTC":0.00001}}})";
    const QByteArray withoutCrypto = R"({"rates":{"EUR":0.9}})";
    const struct {
        const char* name;
        // The limit lies between the first two cases. At 3599 the engine has a second to read the
        // file before it is due, and 3600 can only grow older.
        double age;       // seconds before now when the cache was written
        QByteArray rates;
        QByteArray raw;   // the whole file instead, when set
        bool applied;
        bool refreshed;
    } cases[] = {
        {"3599 s old with crypto", 3599, withCrypto, {}, true, false},
        {"3600 s old with crypto", 3600, withCrypto, {}, true, true},
        {"fresh without crypto", 0, withoutCrypto, {}, true, true},
        {"written a minute in the future", -60, withCrypto, {}, true, true},
        {"\"rates\" is a list", 0, "[]", {}, false, true},
        {"not JSON", 0, {}, "{\"at\": 1", false, true},
        {"not an object", 0, {}, "[1, 2]", false, true},
        {"\"at\" is text", 0, {}, R"({"at":"1","rates":{"crypto":{}}})", false, true},
        {"no \"at\"", 0, {}, R"({"rates":{"crypto":{}}})", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three decimals are asked for because the default of six significant digits is too coarse
        // for a large count of seconds when a single second decides between two cases.
        const QByteArray file = !c.raw.isEmpty() ? c.raw
            : R"({"at":)" + QByteArray::number(RatesCache::now() - c.age, 'f', 3) + R"(,"rates":)" + c.rates + "}";
        RatesHost host;
        // The endpoint fails, so the script keeps what the cache gave it.
        host.server.reply(ratesPath, {500, endpointPayload, {}, false, true});
        ASSERT_TRUE(TestSupport::writeFile(host.cachePath(), file));
        host.start(true);

        EXPECT_EQ(host.server.hits(ratesPath), c.refreshed ? 1 : 0);
        // Having failed at the endpoint, the engine does not turn to the public service.
        EXPECT_EQ(host.server.hits(coinbasePath), 0);
        if (c.applied) {
            const QJsonObject cached = QJsonDocument::fromJson(c.rates).object();
            EXPECT_EQ(host.scriptRates(), cached);
            // One call, from the cache; the failed refresh must not hand over anything again.
            EXPECT_EQ(host.scriptRateCalls(), 1);
        } else {
            EXPECT_FALSE(host.scriptRates());
        }
        // Even a damaged file stays as it was, byte for byte, until a refresh succeeds.
        EXPECT_EQ(host.cacheBytes(), file);
        // Rates taken from the cache at the start are not announced, and neither is a failed
        // refresh.
        EXPECT_EQ(host.main.runAll(), 0);
    }
}

// Both files are looked at during a start. If an odd rates-failed.json were taken for a recent
// failure, the start would not wait for the request, and the hit count checked right after it
// could still be 0.
TEST(Rates, OddFilesInTheCachesPlaceNeitherStallNorCount)
{
    for (const char* name : {"rates.json", "rates-failed.json"}) {
        for (const TestSupport::OddFile kind : TestSupport::oddFiles) {
            SCOPED_TRACE(std::string(name) + " is " + TestSupport::nameOf(kind));
            RatesHost host;
            host.server.reply(ratesPath, {500, endpointPayload, {}, false, true});
            const QString path = QDir(host.data.path()).filePath(QString::fromUtf8(name));
            ASSERT_TRUE(TestSupport::plantOddFile(path, kind, DataFile::smallLimit));
            // Were the refresh waited for in full, the start would hang.
            host.rateWait = 10 * TestSupport::hangLimit;
            const auto start = Clock::now();
            host.start(true);
            EXPECT_LT(Clock::now() - start, TestSupport::hangLimit);
            EXPECT_FALSE(RatesCache::read(host.data.path()));
            // The refresh was tried, and the rates service waited for.
            EXPECT_EQ(host.server.hits(ratesPath), 1);
            EXPECT_FALSE(host.scriptRates());
        }
    }
}

TEST(Rates, FailureIsRememberedForTenMinutes)
{
    EXPECT_EQ(RatesCache::failureMemory, 10min);
    // One time serves for the notes and for the checks, so the cases at 599 and 601 seconds stay
    // on their sides of the 600 second limit however slowly the test runs.
    const double now = RatesCache::now();
    const struct {
        const char* name;
        QByteArray file;   // empty: none
        bool recent;
    } cases[] = {
        {"no note", {}, false},
        {"a moment ago", "{\"at\":" + QByteArray::number(now - 1, 'f', 3) + "}", true},
        {"599 s ago", "{\"at\":" + QByteArray::number(now - 599, 'f', 3) + "}", true},
        {"601 s ago", "{\"at\":" + QByteArray::number(now - 601, 'f', 3) + "}", false},
        {"a minute in the future", "{\"at\":" + QByteArray::number(now + 60, 'f', 3) + "}", false},
        {"\"at\" is text", R"({"at":"1"})", false},
        {"not JSON", "{\"at\": ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir data;
        if (!c.file.isEmpty()) {
            ASSERT_TRUE(TestSupport::writeFile(RatesCache::failurePath(data.path()), c.file));
        }
        EXPECT_EQ(RatesCache::failedRecently(data.path(), now), c.recent);
    }
    QTemporaryDir data;
    // The note is written once and read at two later times, which moves the clock instead of
    // waiting ten minutes.
    ASSERT_TRUE(RatesCache::noteFailure(data.path(), now));
    EXPECT_TRUE(RatesCache::failedRecently(data.path(), now + 599));
    EXPECT_FALSE(RatesCache::failedRecently(data.path(), now + 601));
}

// The failure note lives in the data folder, so it must carry over from one engine to the next.
// The three engines share one host for that reason.
TEST(Rates, StalledServiceCostsOneWaitThenNoneForAWhile)
{
    RatesHost host;
    host.rateWait = 1500ms;
    host.server.reply(ratesPath, stalled());
    const auto first = Clock::now();
    host.start(true);
    // The lower bound shows that the first engine did wait; without it, the quick starts below
    // would prove nothing.
    EXPECT_GE(Clock::now() - first, host.rateWait);
    host.engine.reset();
    EXPECT_TRUE(RatesCache::failedRecently(host.data.path(), RatesCache::now()));

    // The next engines still ask, but no answer waits for them: a wait
    // would hang.
    host.rateWait = 10 * TestSupport::hangLimit;
    for (int run = 0; run < 2; ++run) {
        const auto again = Clock::now();
        host.start(true);
        EXPECT_LT(Clock::now() - again, TestSupport::hangLimit);
        // The first engine made one request, so the next two bring the count to 2 and then 3.
        // These starts return without waiting, and the request may reach the server a little
        // later, hence the wait for it here.
        ASSERT_TRUE(host.server.waitForHits(ratesPath, 2 + run, TestSupport::hangLimit));
        host.engine.reset();
    }
}

TEST(Rates, EndpointCryptoIsCachedAndAppliedAsItCame)
{
    RatesHost host;
    // "crypto" of any shape marks the payload complete.
    const QJsonObject payload = object(R"({"rates":{"EUR":0.95},"crypto":"ours","extra":[1,2]})");
    host.server.reply(ratesPath, ok(compact(payload)));
    // Taken before the start so that the time stamp in the cache can be held between two known
    // times.
    const double before = RatesCache::now();
    host.start(true);

    // The text "ours" is not checked or replaced by a record of the engine's own; its presence
    // alone keeps the public service from being asked.
    EXPECT_EQ(host.server.hits(coinbasePath), 0);
    const auto cache = RatesCache::read(host.data.path());
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->rates, payload);
    EXPECT_GE(cache->at, before);
    EXPECT_LE(cache->at, RatesCache::now());
    EXPECT_EQ(host.scriptRates(), payload);
    EXPECT_EQ(host.main.runAll(), 1);
}

// Each value must be text that reads as a number from 1e-12 to 1e12, both ends included: 1e12
// stays, 1.1e12 and 1e-13 go, and so does " 2" with its space. A record also needs at least one
// crypto-currency, so EUR at 0.94 alone makes none.
TEST(Rates, PublicServiceCompletesTheCryptoRates)
{
    // The padding is 3 MiB, and the BTC rate before it is valid, so only the size can be the
    // reason for refusing this reply.
    const QByteArray huge = R"({"data":{"rates":{"BTC":"0.00001","pad":")" + QByteArray(3 << 20, 'x') + "\"}}}";
    const struct {
        const char* name;
        LoopbackServer::Reply reply;
        const char* cryptoRates;   // the record's rates; null for no record
    } cases[] = {
        {"known and crypto codes kept",
         ok(R"({"data":{"currency":"USD","rates":{"EUR":"0.94","BTC":"0.0000105","ZZZ":"3","SEK":"10.4",)"
            R"("NOK":"10.8","GBP":"0.79"}}})"),
         R"({"EUR":0.94,"BTC":0.0000105,"SEK":10.4,"NOK":10.8,"GBP":0.79})"},
        {"zero, negative, words, infinities dropped",
         ok(R"({"data":{"rates":{"BTC":"0","ETH":"-1","SOL":"abc","XRP":"inf","DOGE":"nan","ADA":"",)"
            R"("TRX":" 2","LTC":"2.5"}}})"),
         R"({"LTC":2.5})"},
        {"only known codes", ok(R"({"data":{"rates":{"EUR":"0.94","ZZZ":"1"}}})"), nullptr},
        {"no usable crypto value", ok(R"({"data":{"rates":{"BTC":"0","ETH":"abc","EUR":"0.94"}}})"), nullptr},
        {"rates no currency could have dropped",
         ok(R"({"data":{"rates":{"BTC":"1e308","ETH":"1e-13","SOL":"1e12","DOGE":"1e-12","EUR":"1.1e12"}}})"),
         R"({"SOL":1e12,"DOGE":1e-12})"},
        {"a number instead of text", ok(R"({"data":{"rates":{"BTC":0.00001,"EUR":"0.94"}}})"), nullptr},
        {"status 500", {500, R"({"data":{"rates":{"BTC":"0.00001"}}})", {}, false, true}, nullptr},
        {"not JSON", ok("<html>busy</html>"), nullptr},
        {"\"data\" is a list", ok(R"({"data":[]})"), nullptr},
        {"\"rates\" is text", ok(R"({"data":{"rates":"BTC"}})"), nullptr},
        {"over the size cap", ok(huge), nullptr},
    };
    // The engine dates its records by the UTC day; a local date would differ for part of the day
    // in most time zones.
    const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RatesHost host;
        host.server.reply(ratesPath, ok(endpointPayload));
        host.server.reply(coinbasePath, c.reply);
        host.start(true);

        // The endpoint's payload is kept whatever the public service does, with its own date of
        // 2026-01-02, and only the added record carries today's.
        QJsonObject expected = object(endpointPayload);
        if (c.cryptoRates)
            expected.insert(QStringLiteral("crypto"), cryptoRecord(today, c.cryptoRates));
        EXPECT_EQ(host.server.hits(coinbasePath), 1);
        const auto cache = RatesCache::read(host.data.path());
        ASSERT_TRUE(cache);
        EXPECT_EQ(cache->rates, expected);
        EXPECT_EQ(host.scriptRates(), expected);
        // Two services were asked, yet the refresh is announced once.
        EXPECT_EQ(host.main.runAll(), 1);
    }
}

// The same reply supplies two things here: the money rates for the payload itself, and a crypto
// record that repeats them and adds the coins. XAU, AAVE and ZZZ appear in neither.
TEST(Rates, WithoutAnEndpointThePublicServiceGivesEveryRate)
{
    const struct {
        const char* name;
        LoopbackServer::Reply reply;
        // A bad text drops only its own entry, but a plain number where text is due discards the
        // whole reply: with EUR sent as 0.94, the valid GBP of "0.79" is not used either.
        const char* rates;         // the payload's money rates; null: nothing written
        const char* cryptoRates;   // the record's rates; null for no record
    } cases[] = {
        {"money and crypto-currencies",
         ok(R"({"data":{"currency":"USD","rates":{"USD":"1.0","EUR":"0.94","SEK":"10.4","XOF":"600",)"
            R"("BTC":"0.0000105","ETH":"0.0004","XAU":"0.0003","AAVE":"0.01","ZZZ":"3"}}})"),
         R"({"USD":1,"EUR":0.94,"SEK":10.4,"XOF":600})",
         R"({"USD":1,"EUR":0.94,"SEK":10.4,"XOF":600,"BTC":0.0000105,"ETH":0.0004})"},
        {"zero, negative, words, infinities dropped",
         ok(R"({"data":{"rates":{"EUR":"0","GBP":"-1","SEK":"abc","NOK":"inf","JPY":"nan","CHF":"",)"
            R"("CAD":" 2","AUD":"1.5","BTC":"0","ETH":"2e-4"}}})"),
         R"({"AUD":1.5})", R"({"AUD":1.5,"ETH":0.0002})"},
        {"rates no currency could have dropped",
         ok(R"({"data":{"rates":{"EUR":"1e308","GBP":"1e-300","SEK":"1e12","NOK":"1e-12","CHF":"1.1e12",)"
            R"("BTC":"9e-13","ETH":"0.0004"}}})"),
         R"({"SEK":1e12,"NOK":1e-12})", R"({"SEK":1e12,"NOK":1e-12,"ETH":0.0004})"},
        {"money without usable crypto", ok(R"({"data":{"rates":{"EUR":"0.94","BTC":"abc"}}})"),
         R"({"EUR":0.94})", nullptr},
        {"crypto only", ok(R"({"data":{"rates":{"BTC":"0.00001","ETH":"0.0004","XAU":"0.0003"}}})"), nullptr,
         nullptr},
        {"no usable money", ok(R"({"data":{"rates":{"EUR":"0","GBP":"abc","BTC":"0.00001"}}})"), nullptr,
         nullptr},
        {"a number instead of text", ok(R"({"data":{"rates":{"EUR":0.94,"GBP":"0.79","BTC":"0.00001"}}})"),
         nullptr, nullptr},
        {"status 500", {500, R"({"data":{"rates":{"EUR":"0.94","BTC":"0.00001"}}})", {}, false, true}, nullptr,
         nullptr},
        {"not JSON", ok("<html>busy</html>"), nullptr, nullptr},
        {"\"data\" is a list", ok(R"({"data":[]})"), nullptr, nullptr},
    };
    const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RatesHost host;
        // A good reply stands ready at the endpoint, so rates from it would show if the engine
        // asked there after all.
        host.server.reply(ratesPath, ok(endpointPayload));
        host.server.reply(coinbasePath, c.reply);
        host.start(true, QString(), QString());

        EXPECT_EQ(host.server.hits(ratesPath), 0);
        EXPECT_EQ(host.server.hits(coinbasePath), 1);
        // Money rates are required. Valid BTC and ETH alone leave no cache, nothing in the script
        // and no announcement.
        if (!c.rates) {
            EXPECT_FALSE(QFile::exists(host.cachePath()));
            EXPECT_FALSE(host.scriptRates());
            EXPECT_EQ(host.main.runAll(), 0);
            continue;
        }
        QJsonObject expected{
            {QStringLiteral("base"), QStringLiteral("USD")},
            {QStringLiteral("date"), today},
            {QStringLiteral("rates"), object(c.rates)},
        };
        if (c.cryptoRates)
            expected.insert(QStringLiteral("crypto"), cryptoRecord(today, c.cryptoRates));
        const auto cache = RatesCache::read(host.data.path());
        ASSERT_TRUE(cache);
        EXPECT_EQ(cache->rates, expected);
        // The cache was written a moment ago, so its age cannot make it stale; a missing crypto
        // record does, and the next start will ask again.
        EXPECT_EQ(RatesCache::isFresh(*cache, RatesCache::now()), c.cryptoRates != nullptr);
        EXPECT_EQ(host.scriptRates(), expected);
        EXPECT_EQ(host.main.runAll(), 1);
    }
}

TEST(Rates, AnswersNameThePublicServiceRatesAndTheirDay)
{
    RatesHost host(true);
    // Both are amounts per dollar: 10 USD times 0.5 gives 5.00 EUR, and 1 BTC divided by 0.00001
    // gives 100,000 USD.
    host.server.reply(coinbasePath, ok(R"({"data":{"rates":{"EUR":"0.5","BTC":"0.00001"}}})"));
    host.start(true, QString(), QString());

    const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
    const struct {
        const char* question;
        const char* answer;
    } cases[] = {
        {"10 usd in eur", "5.00 EUR"},
        {"1 btc in usd", "100,000.00 USD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        const LineResult r = host.line(QString::fromUtf8(c.question));
        EXPECT_EQ(r.display, QString::fromUtf8(c.answer));
        const QString detail = r.detail.value_or(QString());
        // The day shows that the answer used the fetched rates; the script's built-in ones would
        // be named as such in the detail.
        EXPECT_TRUE(detail.contains(QStringLiteral("rates of ") + today)) << detail.toStdString();
        EXPECT_FALSE(detail.contains(QStringLiteral("built in"))) << detail.toStdString();
    }
}

// A refused rate is replaced by the cached one for that currency while the rest of the reply is
// taken. The cached EUR of 0.5 makes 10 EUR into 20.00 USD, and GBP moves from 0.7 to the new 0.8.
TEST(Rates, ARateNoCurrencyCouldHaveIsRefusedAndTheCachedOneKept)
{
    const QByteArray cached =
        R"({"base":"USD","date":"2026-01-01","rates":{"EUR":0.5,"GBP":0.7},)"
        R"("crypto":{"base":"USD","date":"2026-01-01","rates":{"EUR":0.5,"BTC":0.00002}}})";
    const struct {
        const char* name;
        bool endpoint;
        QByteArray reply;
        QByteArray cache;   // empty: none
        const char* answer;   // of "10 eur in usd"; null: not that of the refused rate
        double eur;           // the rate of EUR cached after, 0 for none
    } cases[] = {
        {"public service, cached", false, R"({"data":{"rates":{"EUR":"1e308","GBP":"0.8","BTC":"0.00001"}}})",
         cached, "20.00 USD", 0.5},
        {"public service, tiny", false, R"({"data":{"rates":{"EUR":"1e-300","GBP":"0.8","BTC":"0.00001"}}})",
         cached, "20.00 USD", 0.5},
        {"endpoint, cached", true,
         R"({"base":"USD","rates":{"EUR":1e308,"GBP":0.8},"crypto":{"rates":{"BTC":0.00001}}})",
         cached, "20.00 USD", 0.5},
        {"public service, nothing cached", false, R"({"data":{"rates":{"EUR":"1e308","GBP":"0.8","BTC":"0.00001"}}})",
         {}, nullptr, 0},
        // A quote in text is no number, however it reads.
        {"endpoint, \"NaN\"", true,
         R"({"base":"USD","rates":{"EUR":"NaN","GBP":0.8},"crypto":{"rates":{"BTC":0.00001}}})", cached, "20.00 USD",
         0.5},
        {"endpoint, \"1.1\"", true,
         R"({"base":"USD","rates":{"EUR":"1.1","GBP":0.8},"crypto":{"rates":{"BTC":0.00001}}})", cached, "20.00 USD",
         0.5},
        {"endpoint, null", true, R"({"base":"USD","rates":{"EUR":null,"GBP":0.8},"crypto":{"rates":{"BTC":0.00001}}})",
         cached, "20.00 USD", 0.5},
        {"endpoint, \"1.1\", nothing cached", true,
         R"({"base":"USD","rates":{"EUR":"1.1","GBP":0.8},"crypto":{"rates":{"BTC":0.00001}}})", {}, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must exist before the engine starts, because the refusal is logged during the refresh.
        LogCapture log;
        RatesHost host(true);
        if (!c.cache.isEmpty())
            host.seedCache(QJsonDocument::fromJson(c.cache).object(), 7200);
        // The endpoint's replies bring their own "crypto", so one service is enough in each case.
        host.server.reply(c.endpoint ? ratesPath : coinbasePath, ok(c.reply));
        host.start(true, QString(), c.endpoint ? std::nullopt : std::optional(QString()));
        // One bad rate does not fail the refresh; the others are still announced.
        ASSERT_EQ(host.main.runAll(), 1);

        const LineResult r = host.line(QStringLiteral("10 eur in usd"));
        if (c.answer) {
            EXPECT_EQ(r.display, QString::fromUtf8(c.answer));
        }
        // Dividing by a rate of 1e308 would show an amount of zero, which begins with 0. This also
        // holds for the cases with no exact answer to compare.
        EXPECT_TRUE(r.display && !r.display->startsWith(u'0')) << r.display.value_or(QString()).toStdString();
        const auto cache = RatesCache::read(host.data.path());
        ASSERT_TRUE(cache);
        const QJsonObject rates = cache->rates.value(QLatin1String("rates")).toObject();
        // The cache holds numbers only: the one kept, or none at all.
        const QJsonValue eur = rates.value(QLatin1String("EUR"));
        // Zero can mark "none" because it is not a rate the engine accepts.
        if (c.eur != 0) {
            EXPECT_TRUE(eur.isDouble()) << compact(rates).toStdString();
            EXPECT_EQ(eur.toDouble(), c.eur);
        } else {
            EXPECT_FALSE(rates.contains(QLatin1String("EUR"))) << compact(rates).toStdString();
        }
        EXPECT_EQ(rates.value(QLatin1String("GBP")).toDouble(), 0.8);
        const QStringList logged = LogCapture::texts("reckonette.engine");
        EXPECT_TRUE(std::any_of(logged.cbegin(), logged.cend(), [](const QString& line) {
            return line.contains(QLatin1String("EUR")) && line.contains(QLatin1String("refused"));
        })) << logged.join(u'\n').toStdString();
    }
}

// Rates from the cache pass the same range as fetched ones before the script gets them, since a
// file may hold values that a refresh would have refused.
TEST(Rates, ACachedRateNoCurrencyCouldHaveIsNotApplied)
{
    RatesHost host;
    // Should the engine ask the endpoint, this failure keeps its reply out of the result.
    host.server.reply(ratesPath, {500, endpointPayload, {}, false, true});
    // Out of range, or no number at all.
    host.seedCache(object(R"({"rates":{"EUR":1e308,"SEK":10.4,"GBP":"1.1"},"wide":{"rates":{"NOK":-2,"DKK":7,"ISK":"NaN"}},)"
                          R"("crypto":{"rates":{"BTC":1e-20,"ETH":0.0004,"XRP":null}}})"),
                   0);
    const QByteArray before = host.cacheBytes();
    host.start(true);

    // Each of the three groups is filtered entry by entry: EUR at 1e308, NOK at -2 and BTC at
    // 1e-20 go, and their neighbours SEK, DKK and ETH stay.
    EXPECT_EQ(host.scriptRates(), object(R"({"rates":{"SEK":10.4},"wide":{"rates":{"DKK":7}},)"
                                         R"("crypto":{"rates":{"ETH":0.0004}}})"));
    // Filtering changes what is applied, not the file.
    EXPECT_EQ(host.cacheBytes(), before);
}

TEST(Rates, FailedEndpointChangesNothing)
{
    // Holds a valid EUR rate, so the reply would be taken if its size were not limited. One case
    // sends it without a length, where the limit has to work on the bytes as they arrive.
    const QByteArray huge = R"({"rates":{"EUR":0.95},"pad":")" + QByteArray(3 << 20, 'x') + "\"}";
    const struct {
        const char* name;
        LoopbackServer::Reply reply;
    } cases[] = {
        {"status 500", {500, endpointPayload, {}, false, true}},
        {"not JSON", ok("<html>busy</html>")},
        {"empty body", ok("")},
        {"a list", ok("[1, 2]")},
        {"no \"rates\"", ok(R"({"base":"USD"})")},
        {"over the size cap", ok(huge)},
        {"over the size cap, no length", {200, huge, {}, false, false}},
        {"a redirect", {302, "", "Location: /elsewhere\r\n", false, true}},
    };
    const QJsonObject cached = object(R"({"rates":{"EUR":0.9},"crypto":{"rates":{"BTC":0.00001}}})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        RatesHost host;
        host.server.reply(ratesPath, c.reply);
        // The redirect leads to good rates, so following it would change the cache and the script
        // as well as the hit count.
        host.server.reply("/elsewhere", ok(endpointPayload));
        // Two hours old, so the engine applies it and asks the endpoint too.
        host.seedCache(cached, 7200);
        const QByteArray before = host.cacheBytes();
        host.start(true);

        EXPECT_EQ(host.server.hits(ratesPath), 1);
        EXPECT_EQ(host.server.hits(coinbasePath), 0);
        EXPECT_EQ(host.server.hits("/elsewhere"), 0);
        EXPECT_EQ(host.cacheBytes(), before);
        EXPECT_EQ(host.scriptRates(), cached);
        // The cached rates were handed over at the start, and the failure did not hand them over
        // again.
        EXPECT_EQ(host.scriptRateCalls(), 1);
        EXPECT_EQ(host.main.runAll(), 0);
        // The failure is noted for these replies just as for a stalled server, so the next start
        // will not wait.
        EXPECT_TRUE(RatesCache::failedRecently(host.data.path(), RatesCache::now()));
        // Nobody is shown the failure: the log says it.
        EXPECT_EQ(LogCapture::texts("reckonette.engine").size(), 1);
    }
}

TEST(Rates, WaitingEngineGivesUpOnAStalledServerAfterItsWait)
{
    EXPECT_EQ(EngineOptions().rateWait, 4s);
    RatesHost host;
    // Shorter than the default checked above, to keep the test quick.
    host.rateWait = 300ms;
    host.server.reply(ratesPath, stalled());
    const auto start = Clock::now();
    host.start(true);
    // The server never answers: only the engine's own limit ends the wait.
    const auto waited = Clock::now() - start;
    // Without the lower bound, an engine that never waited would pass.
    EXPECT_GE(waited, host.rateWait);
    EXPECT_LT(waited, TestSupport::hangLimit);
    EXPECT_FALSE(host.scriptRates());
    // Running out of the wait counts as a failure at once, while the request itself is still open.
    EXPECT_TRUE(RatesCache::failedRecently(host.data.path(), RatesCache::now()));

    // The refresh still waits for its server; releasing the engine ends it.
    const auto release = Clock::now();
    // Destroying the engine has to break off the open request, as the server will not end it.
    host.engine.reset();
    EXPECT_LT(Clock::now() - release, TestSupport::hangLimit);
    EXPECT_FALSE(QFile::exists(host.cachePath()));
    EXPECT_EQ(host.main.runAll(), 0);
}

TEST(Rates, WaitingEngineGoesOnOnceTheRequestFails)
{
    const struct {
        const char* name;
        const char* url;
        const char* coinbaseURL;   // null: the server's
        bool remembered;           // a request was made, and it failed
    } cases[] = {
        {"nothing listens", "http://127.0.0.1:9/api/rates", nullptr, true},
        {"no addresses in this build", "", "", false},
        {"plain http beyond this machine", "http://rates.example.org/api/rates", nullptr, false},
        {"no endpoint, nothing listens at the public service", "", "http://127.0.0.1:9/v2/exchange-rates", true},
        {"no endpoint, public service over plain http", "", "http://api.example.org/v2/exchange-rates", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RatesHost host;
        // Were the failed request waited for in full, the start would hang.
        host.rateWait = 10 * TestSupport::hangLimit;
        const auto start = Clock::now();
        // A null coinbaseURL keeps the server's address, but an empty one is passed on as no
        // address, so the two must not be merged.
        host.start(true, QString(), QString::fromUtf8(c.url),
                   c.coinbaseURL ? std::optional(QString::fromUtf8(c.coinbaseURL)) : std::nullopt);
        EXPECT_LT(Clock::now() - start, TestSupport::hangLimit);
        EXPECT_FALSE(host.scriptRates());
        EXPECT_FALSE(QFile::exists(host.cachePath()));
        EXPECT_EQ(host.main.runAll(), 0);
        EXPECT_EQ(RatesCache::failedRecently(host.data.path(), RatesCache::now()), c.remembered);
    }
}

TEST(Rates, ReleasingTheEngineEndsItsRefresh)
{
    const struct {
        const char* name;
        bool endpoint;          // else the build has none
        bool endpointAnswers;   // else it stalls
        bool cached;            // the endpoint's rates reach the cache
    } cases[] = {
        {"before the endpoint answered", true, false, false},
        {"while the public service is asked", true, true, true},
        {"no endpoint, before the public service answered", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RatesHost host;
        host.server.reply(ratesPath, c.endpointAnswers ? ok(endpointPayload) : stalled());
        host.server.reply(coinbasePath, stalled());
        // The service where the refresh gets stuck: the public one when the endpoint has answered
        // or does not exist, else the endpoint.
        const QByteArray waitingPath = c.endpointAnswers || !c.endpoint ? coinbasePath : ratesPath;
        // Not waiting, so the start returns while its refresh is still open.
        host.start(false, QString(), c.endpoint ? std::nullopt : std::optional(QString()));
        int announced = 0;
        host.engine->setOnRatesChanged([&] { ++announced; });
        // A second refresh, to see its `then` run exactly once.
        int thens = 0;
        host.engine->fetchRates([&] { ++thens; });
        // One request comes from the start and one from fetchRates. Releasing the engine before
        // both are stuck would test an earlier moment than the case names.
        ASSERT_TRUE(host.server.waitForHits(waitingPath, 2, TestSupport::hangLimit));

        const auto release = Clock::now();
        host.engine.reset();
        EXPECT_LT(Clock::now() - release, TestSupport::hangLimit);
        // An interrupted refresh still runs its `then`, and does so before the release returns;
        // the lambda refers to a local variable here.
        EXPECT_EQ(thens, 1);
        // A job may have been queued before the release. Run now, with the engine gone, it must
        // neither touch the engine nor call the listener.
        host.main.runAll();
        EXPECT_EQ(announced, 0);
        const auto cache = RatesCache::read(host.data.path());
        // The endpoint's rates are written before the public service is asked, so they survive an
        // interruption at that second step.
        EXPECT_EQ(cache.has_value(), c.cached);
        // Ended by us, not failed by the service.
        EXPECT_FALSE(QFile::exists(RatesCache::failurePath(host.data.path())));
        if (cache) {
            EXPECT_EQ(cache->rates, object(endpointPayload));
        }
    }
}

// Saving is not a condition for using the rates: a failed write is logged, and the script and the
// listener get them all the same.
TEST(Rates, UnwritableDataFolderStillAppliesAndAnnounces)
{
    LogCapture log;
    RatesHost host;
    const QJsonObject payload = object(R"({"rates":{"EUR":0.95},"crypto":{}})");
    host.server.reply(ratesPath, ok(compact(payload)));
    // Below a plain file: no folder can be made there, not even by root.
    const QString blocker = QDir(host.data.path()).filePath(QStringLiteral("file"));
    ASSERT_TRUE(TestSupport::writeFile(blocker, "x"));
    host.start(true, QDir(blocker).filePath(QStringLiteral("data")));

    EXPECT_EQ(host.scriptRates(), payload);
    int announced = 0;
    // The start has already finished its refresh, but the announcement sits in the queue until
    // runAll, so a listener set now still hears it.
    host.engine->setOnRatesChanged([&] { ++announced; });
    EXPECT_EQ(host.main.runAll(), 1);
    EXPECT_EQ(announced, 1);
    const QStringList logged = LogCapture::texts("reckonette.engine");
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged.front().startsWith(QStringLiteral("reckonette: could not write "))) << logged.front().toStdString();
}

// Here the engine works on the caller's thread while the refresh has its own, so the rates must
// cross over, whether or not the start waits for them.
TEST(Rates, AnEngineOnTheCallingThreadTakesRatesFromTheRefreshsThread)
{
    const QJsonObject payload = object(R"({"rates":{"EUR":0.95},"crypto":{}})");
    for (const bool waiting : {true, false}) {
        SCOPED_TRACE(waiting ? "waiting" : "not waiting");
        RatesHost host;
        host.onCallingThread = true;
        host.server.reply(ratesPath, ok(compact(payload)));
        host.start(waiting);
        int announced = 0;
        host.engine->setOnRatesChanged([&] { ++announced; });
        // The queued job is the sign that the rates have arrived; without this wait, the engine
        // that does not wait could be asked too early.
        ASSERT_TRUE(host.main.waitForJob(TestSupport::hangLimit));
        EXPECT_EQ(host.main.runAll(), 1);
        EXPECT_EQ(announced, 1);
        EXPECT_EQ(host.scriptRates(), payload);
        // Handed over once, with no second delivery when both the waiting start and the queued job
        // are involved.
        EXPECT_EQ(host.scriptRateCalls(), 1);
        // Released before the cache is read, so that no refresh is still at work on the file.
        host.engine.reset();
        EXPECT_EQ(RatesCache::read(host.data.path())->rates, payload);
    }
}

TEST(Rates, AnnouncedOnTheMainQueueAfterTheScriptHasTheRates)
{
    RatesHost host;
    const QJsonObject payload = object(R"({"rates":{"EUR":0.95},"crypto":{}})");
    host.server.reply(ratesPath, ok(compact(payload)));
    // The request may finish before the listener is set; its job then stays queued, so the
    // announcement is not lost.
    host.start(false);

    // runAll runs its jobs on the thread that calls it, so this test's own thread plays the main
    // one.
    const auto mainThread = std::this_thread::get_id();
    std::optional<std::thread::id> calledOn;
    std::optional<QJsonObject> seen;
    // The listener asks the script from inside the announcement. Reading the rates after runAll
    // would not show that they were there before the listener was called.
    host.engine->setOnRatesChanged([&] {
        calledOn = std::this_thread::get_id();
        seen = host.scriptRates();
    });
    ASSERT_TRUE(host.main.waitForJob(TestSupport::hangLimit));
    EXPECT_EQ(host.main.runAll(), 1);
    EXPECT_EQ(calledOn, mainThread);
    EXPECT_EQ(seen, payload);
}

// SPDX-License-Identifier: MIT
#include "engine/Http.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Checks which addresses Http::isAllowed accepts, then sends real requests with Http::get to a
// LoopbackServer that answers each path as it was told to. A reply with an error status still
// counts as a reply; an empty result means that the address was refused, the connection failed, a
// limit was reached or the request was cancelled. The server's hit counts show whether a request
// reached it at all.
TEST(Http, AllowsHttpsAndLoopbackHttpOnly)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://rates.example.org/api/rates", true},
        {"https://api.coinbase.com/v2/exchange-rates?currency=USD", true},
        {"http://127.0.0.1:9/api/rates", true},
        {"http://127.4.5.6/api/rates", true},
        {"http://[::1]:8080/api/rates", true},
        {"http://rates.example.org/api/rates", false},
        {"http://localhost/api/rates", false},              // a name, resolved who knows where
        {"http://127.0.0.1.example.org/api/rates", false},
        // Checked as curl reads them, which is where it would connect.
        {"http://2130706433/api/rates", true},
        {"http://127.1/api/rates", true},
        {"http://2130706432/api/rates", true},
        {"http://3232235777/api/rates", false},             // 192.168.1.1
        {"ftp://127.0.0.1/rates", false},
        {"file:///etc/passwd", false},
        {"", false},
        {"not an address", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Http::isAllowed(QString::fromUtf8(c.url)), c.allowed);
    }
}

TEST(Http, RepliesCarryStatusAndBody)
{
    LoopbackServer server;
    server.reply("/ok", {200, "hello", {}, false, true});
    server.reply("/ok-no-length", {200, "hello", {}, false, false});
    server.reply("/error", {500, "oops", {}, false, true});
    // Loopback http follows no redirect: the 302 itself is the reply.
    server.reply("/moved", {302, "", "Location: /ok\r\n", false, true});

    const struct {
        const char* path;
        long status;
        const char* body;
    } cases[] = {
        {"/ok", 200, "hello"},
        {"/ok-no-length", 200, "hello"},
        {"/error", 500, "oops"},
        {"/moved", 302, ""},
        {"/unknown", 404, "not here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto reply = Http::get(server.url(c.path));
        // Stops the test before an empty reply is dereferenced below.
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        EXPECT_EQ(reply->body, QByteArray(c.body));
    }
    // Had the 302 been followed, /ok would count two hits.
    EXPECT_EQ(server.hits("/ok"), 1);
}

TEST(Http, FailsWithoutAnAnswerInTimeOrWithinTheCap)
{
    LoopbackServer server;
    const QByteArray thousand(1000, 'x');
    server.reply("/stall", {200, "", {}, true, true});
    server.reply("/big", {200, thousand, {}, false, true});
    // With no length announced, the excess shows only as the body arrives, so this path tests the
    // cap apart from any stated size.
    server.reply("/big-no-length", {200, thousand, {}, false, false});

    // The limits are a time and a size in bytes. A body of 1000 bytes fails under a cap of 999 and
    // passes under 1000, so the cap itself is still allowed.
    const struct {
        const char* url;   // a path on the server, or a whole address
        Http::Limits limits;
        bool answered;
    } cases[] = {
        {"/stall", {300ms, 1000}, false},
        {"/big", {TestSupport::hangLimit, 999}, false},
        {"/big-no-length", {TestSupport::hangLimit, 999}, false},
        {"/big", {TestSupport::hangLimit, 1000}, true},
        {"/big-no-length", {TestSupport::hangLimit, 1000}, true},
        {"http://127.0.0.1:9/refused", {TestSupport::hangLimit, 1000}, false},
        {"http://rates.example.org/never-asked", {TestSupport::hangLimit, 1000}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const QString url = c.url[0] == '/' ? server.url(c.url) : QString::fromUtf8(c.url);
        const auto start = Clock::now();
        const auto reply = Http::get(url, nullptr, c.limits);
        EXPECT_EQ(reply.has_value(), c.answered);
        // A stalled server never answers: only the limit ends the wait.
        EXPECT_LT(Clock::now() - start, TestSupport::hangLimit);
    }
}

TEST(Http, CancelEndsAWaitingRequestAtOnce)
{
    LoopbackServer server;
    server.reply("/stall", {200, "", {}, true, true});

    Http::Cancel cancel;
    // Starts out holding a reply, so the check for none passes only if the request really returned
    // none.
    std::optional<Http::Reply> reply{Http::Reply{}};
    std::thread request([&] { reply = Http::get(server.url("/stall"), &cancel); });
    // Cancelling before the request reached the server would test a request that never started,
    // not one that waits.
    ASSERT_TRUE(server.waitForHits("/stall", 1, TestSupport::hangLimit));
    const auto start = Clock::now();
    cancel.cancel();
    // The other thread writes the reply, so it may be read only after the join.
    request.join();
    EXPECT_LT(Clock::now() - start, TestSupport::hangLimit);
    EXPECT_FALSE(reply);

    // A cancelled request never starts.
    EXPECT_FALSE(Http::get(server.url("/stall"), &cancel));
    // The cancel object stays cancelled, so the second call ended without reaching the server.
    EXPECT_EQ(server.hits("/stall"), 1);
}

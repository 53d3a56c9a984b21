// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

// The one HTTP client of the application: a blocking GET through libcurl
// that needs no Qt event loop, so the terminal mode works without one.
namespace Http {

struct Reply {
    long status = 0;
    QByteArray body;
};

struct Limits {
    std::chrono::milliseconds timeout{10'000};   // whole request, redirects included
    qint64 maxBody = 2 * 1024 * 1024;
};

// Lets another thread end every transfer that watches it, at once; later
// transfers that watch it end before they start.
class Cancel {
public:
    void cancel();
    bool isCancelled() const;

private:
    friend class Transfer;
    bool attach(void* multi);   // false when already cancelled
    void detach(void* multi);

    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    std::vector<void*> m_active;   // the transfers' curl multi handles
};

// Only https, plus plain http to this machine's loopback addresses (where
// tests run their servers); anything else is refused without a request.
bool isAllowed(const QString& url);

// GETs the address. Nothing on a refused address, a transport failure, a
// body over the cap, the time limit or a cancel; otherwise the status and
// body, whatever the status. TLS peers are always verified; https follows
// redirects to https only, loopback http follows none.
std::optional<Reply> get(const QString& url, Cancel* cancel = nullptr, Limits limits = {});

} // namespace Http

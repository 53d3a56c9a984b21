// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// A small HTTP server on 127.0.0.1 for tests: one canned reply per path
// (the query is ignored), a hit counter per path, and replies that never
// come. Unknown paths get 404.
class LoopbackServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray headers;        // extra header lines, each ending in "\r\n"
        bool stall = false;        // read the request, never answer
        bool withLength = true;    // false: the body ends when the connection closes
    };

    LoopbackServer();
    ~LoopbackServer();   // closes every connection, stalled ones included
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void reply(const QByteArray& path, Reply reply);
    int hits(const QByteArray& path) const;
    bool waitForHits(const QByteArray& path, int count, std::chrono::milliseconds limit) const;

    // "http://127.0.0.1:<port>" followed by the path (and any query).
    QString url(const QByteArray& pathAndQuery) const;

private:
    void serve();
    void answer(int connection);

    int m_listener = -1;
    int m_wake = -1;   // eventfd that ends serve()
    quint16 m_port = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_hit;
    QHash<QByteArray, Reply> m_replies;
    QHash<QByteArray, int> m_hits;
    std::vector<int> m_stalled;
    std::thread m_thread;
};

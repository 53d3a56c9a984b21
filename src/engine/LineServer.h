// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <poll.h>
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// One request line per connection, one reply back, on a listening
// Unix-domain socket: the serving side of a socket that other processes of
// the same user ask. Every connection is read and written without blocking,
// each with deadlines of its own, so a client that is slow or idle holds up
// no other; the answers are made one at a time, on the serving thread. The
// owner runs the loop: it polls what watch() lists, then calls serve().
class LineServer {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        // The time a client has to send its line, and again to take its reply.
        std::chrono::milliseconds deadline{2000};
        // A longer line is closed without a reply.
        qsizetype maxLine = 64 * 1024;
        // Connections held open at once; more wait in the listening queue.
        std::size_t maxConnections = 64;
    };
    // The reply to a line (without its line feed, decoded by the caller), or
    // nothing to close the connection without one.
    using Answer = std::function<std::optional<QByteArray>(QByteArrayView line)>;

    LineServer(Limits limits, Answer answer);
    ~LineServer();   // closes the connections and the listener
    LineServer(const LineServer&) = delete;
    LineServer& operator=(const LineServer&) = delete;

    // Takes over a listening socket (-1: none), closing the one before.
    void setListener(int fd);
    bool listening() const { return m_listener >= 0; }

    // Appends what the loop waits on: the listener while there is room for
    // another connection, and every open connection.
    void watch(std::vector<pollfd>& fds) const;
    // The earliest deadline of an open connection.
    std::optional<Clock::time_point> nextDeadline() const;
    // After the poll, with the entries that watch() appended: accepts, reads,
    // answers and writes what is ready, and closes what is done or late.
    void serve(std::span<const pollfd> ready);

    // The socket address of a path; nothing when the path does not fit.
    static std::optional<sockaddr_un> address(const QString& path);
    // A fresh non-blocking socket listening at the address, its file private
    // to the user before anyone can connect; -1 on failure.
    static int listenAt(const sockaddr_un& address, int backlog);
    // Whether a server answers at the address. Never blocks: a server whose
    // queue of connections is full is busy, not gone.
    static bool probe(const sockaddr_un& address);
    // Milliseconds for poll() until the time, at least 0, at most a minute.
    static int pollTimeout(Clock::time_point until);

private:
    struct Connection {
        int fd = -1;
        Clock::time_point deadline;
        QByteArray bytes;    // the line so far, then the reply
        qsizetype sent = -1; // -1 while reading
    };

    void accept();
    // False once the connection is done with.
    bool read(Connection& c);
    bool write(Connection& c);

    Limits m_limits;
    Answer m_answer;
    int m_listener = -1;
    std::vector<Connection> m_connections;
};

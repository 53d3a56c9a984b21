// SPDX-License-Identifier: MIT
#include "engine/LineServer.h"

#include "engine/Log.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serves one request line and one reply line per connection on a local stream socket, without
// blocking. The descriptors that watch() lists come back to serve() with their poll results;
// serve() moves each connection on, drops those past their deadline and then accepts new ones. A
// connection's sent field holds its phase: negative while the request is read, then the count of
// reply bytes written. read() and write() return true to keep the connection and false to have the
// caller close it.
constexpr std::size_t readSize = 4096;

// Asks the kernel for the peer's credentials, so the client has no say in them. A failed query
// counts as another user.
bool sameUser(int connection)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

} // namespace

LineServer::LineServer(Limits limits, Answer answer)
    : m_limits(limits)
    , m_answer(std::move(answer))
{
}

LineServer::~LineServer()
{
    for (const Connection& c : m_connections)
        ::close(c.fd);
    setListener(-1);
}

// Takes ownership of fd and closes the listener held before; -1 just closes.
void LineServer::setListener(int fd)
{
    if (m_listener >= 0)
        ::close(m_listener);
    m_listener = fd;
}

void LineServer::watch(std::vector<pollfd>& fds) const
{
    // At the cap the listener is left out, or a waiting client would wake poll again and again
    // with nobody accepting it. It waits in the backlog meanwhile.
    if (m_listener >= 0 && m_connections.size() < m_limits.maxConnections)
        fds.push_back({m_listener, POLLIN, 0});
    for (const Connection& c : m_connections)
        fds.push_back({c.fd, short(c.sent < 0 ? POLLIN : POLLOUT), 0});
}

std::optional<LineServer::Clock::time_point> LineServer::nextDeadline() const
{
    std::optional<Clock::time_point> earliest;
    for (const Connection& c : m_connections) {
        if (!earliest || c.deadline < *earliest)
            earliest = c.deadline;
    }
    return earliest;
}

void LineServer::serve(std::span<const pollfd> ready)
{
    bool incoming = false;
    for (const pollfd& p : ready) {
        if (!p.revents)
            continue;
        if (p.fd == m_listener) {
            if (p.revents & POLLIN)
                incoming = true;
            else
                setListener(-1);   // broken: the owner makes a new one
            continue;
        }
        const auto c = std::find_if(m_connections.begin(), m_connections.end(),
                                    [&](const Connection& c) { return c.fd == p.fd; });
        if (c == m_connections.end())
            continue;
        if (!(c->sent < 0 ? read(*c) : write(*c))) {
            ::close(c->fd);
            // Only marked here; the entry is erased after both loops.
            c->fd = -1;
        }
    }
    // Taken after the reads and writes, so a connection that has just been answered is judged by
    // its renewed deadline.
    const auto now = Clock::now();
    for (Connection& c : m_connections) {
        if (c.fd >= 0 && now >= c.deadline) {
            ::close(c.fd);
            c.fd = -1;
        }
    }
    std::erase_if(m_connections, [](const Connection& c) { return c.fd < 0; });
    // Last: a connection accepted now may take the number of one closed above.
    if (incoming)
        accept();
}

void LineServer::accept()
{
    while (m_listener >= 0 && m_connections.size() < m_limits.maxConnections) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Concerns this one attempt only, so the clients queued behind it still get their
            // turn.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // The socket file is private, but its folder may not be: only the
        // user's own processes are served.
        if (!sameUser(fd)) {
            qCWarning(lcEngine, "reckonette: refused a connection from another user");
            ::close(fd);
            continue;
        }
        // The -1 starts it in the reading phase. read() may also answer and send everything at
        // once, and then the connection is closed without being stored.
        Connection c{fd, Clock::now() + m_limits.deadline, {}, -1};
        // A client usually sends its line with the connection.
        if (read(c))
            m_connections.push_back(std::move(c));
        else
            ::close(fd);
    }
}

bool LineServer::read(Connection& c)
{
    char chunk[readSize];
    for (;;) {
        const ssize_t n = ::read(c.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && wouldBlock())
            return true;
        if (n <= 0)
            return false;   // gone, or ended before its line did
        const qsizetype from = c.bytes.size();
        c.bytes.append(chunk, n);
        // Earlier bytes held no newline, so only the new chunk is searched.
        const qsizetype end = c.bytes.indexOf('\n', from);
        // The newline's index is the line's length: with maxLine 10, index 10 passes and 11 is
        // refused.
        if (end > m_limits.maxLine)
            return false;
        if (end >= 0) {
            // The view points into c.bytes, which the reply replaces below, so the callback must
            // not keep it. Bytes after the newline are dropped.
            std::optional<QByteArray> reply = m_answer(QByteArrayView(c.bytes).first(end));
            if (!reply)
                return false;
            c.bytes = std::move(*reply);
            c.bytes.append('\n');
            // Switches the connection to writing, and watch() then asks for POLLOUT. The reply
            // gets a full deadline of its own.
            c.sent = 0;
            c.deadline = Clock::now() + m_limits.deadline;
            return write(c);
        }
        // Exactly maxLine bytes may still be followed by the newline; one more cannot be a valid
        // line.
        if (c.bytes.size() > m_limits.maxLine)
            return false;
    }
}

// True only when the socket is full and the rest must wait for POLLOUT. A finished reply and a
// failure both return false, as either ends the connection.
bool LineServer::write(Connection& c)
{
    while (c.sent < c.bytes.size()) {
        // A client that left must not end the process with SIGPIPE.
        const ssize_t n = ::send(c.fd, c.bytes.constData() + c.sent, size_t(c.bytes.size() - c.sent), MSG_NOSIGNAL);
        if (n > 0)
            c.sent += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n < 0 && wouldBlock();
    }
    return false;   // all written
}

std::optional<sockaddr_un> LineServer::address(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    // The extra byte keeps a terminating null, which chmod() in listenAt() relies on: where
    // sun_path has 108 bytes, a path of 107 fits. An inner null would cut the path short.
    if (bytes.isEmpty() || bytes.contains('\0') || size_t(bytes.size()) + 1 > sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return address;
}

// Returns a descriptor the caller owns, or -1. bind() fails when the path already exists, so a
// leftover socket file has to be gone first.
int LineServer::listenAt(const sockaddr_un& address, int backlog)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Nobody can connect before listen(), so the file is private by then.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool LineServer::probe(const sockaddr_un& address)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // EAGAIN means a full backlog, so somebody is listening; a file left by an ended process
    // refuses the connection instead.
    const bool alive = result == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return alive;
}

int LineServer::pollTimeout(Clock::time_point until)
{
    // Rounded up, since 0.4 ms cut to 0 would make poll return before the deadline, over and over.
    // A past deadline gives 0, and the one-minute cap keeps the value within int.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    return int(std::clamp<std::chrono::milliseconds::rep>(left, 0, 60'000));
}

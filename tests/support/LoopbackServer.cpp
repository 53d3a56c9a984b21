// SPDX-License-Identifier: MIT
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// perror reads errno, so this must directly follow the call that failed, before another call can
// change it.
[[noreturn]] void fail(const char* what)
{
    std::perror(what);
    std::abort();
}

// Reads up to the blank line that ends the request head; gives up after
// two seconds of silence or 64 KiB.
QByteArray readHead(int connection)
{
    QByteArray head;
    char buffer[4096];
    // The size is checked before each read, so the head can pass 64 KiB by part of one buffer.
    // Bytes after the blank line that come in the same read stay in the result.
    while (!head.contains("\r\n\r\n") && head.size() < 64 * 1024) {
        pollfd p{connection, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0)
            break;
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        head.append(buffer, n);
    }
    return head;
}

// send may take only part of the bytes, so the loop goes on from what was taken. MSG_NOSIGNAL
// turns a closed connection into an error return; without it SIGPIPE would end the test process.
void sendAll(int connection, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(connection, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;   // the client left, as a client over its body cap does
        sent += n;
    }
}

} // namespace

LoopbackServer::LoopbackServer()
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        fail("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so servers in parallel tests don't collide.
    // getsockname reads the choice back for url().
    address.sin_port = 0;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        fail("bind");
    if (listen(m_listener, 16) != 0)
        fail("listen");
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_wake = eventfd(0, EFD_CLOEXEC);
    if (m_wake < 0)
        fail("eventfd");
    // The thread starts last because serve() uses both descriptors at once. Clients may connect as
    // soon as the constructor returns, since the listening socket already queues them.
    m_thread = std::thread([this] { serve(); });
}

// The order matters: wake serve(), join it, and only then close. After the join no other thread
// uses m_stalled or the descriptors, so no lock is needed here.
LoopbackServer::~LoopbackServer()
{
    const uint64_t one = 1;
    if (write(m_wake, &one, sizeof one) != sizeof one)
        fail("eventfd write");
    m_thread.join();
    for (int connection : m_stalled)
        close(connection);
    close(m_listener);
    close(m_wake);
}

void LoopbackServer::reply(const QByteArray& path, Reply reply)
{
    std::lock_guard lock(m_mutex);
    m_replies.insert(path, std::move(reply));
}

int LoopbackServer::hits(const QByteArray& path) const
{
    std::lock_guard lock(m_mutex);
    return m_hits.value(path);
}

// The wait gives up the mutex while it sleeps, so answer() can count. A count already reached
// returns true at once; false means the limit passed first.
bool LoopbackServer::waitForHits(const QByteArray& path, int count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_hit.wait_for(lock, limit, [&] { return m_hits.value(path) >= count; });
}

QString LoopbackServer::url(const QByteArray& pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + QString::fromLatin1(pathAndQuery);
}

void LoopbackServer::serve()
{
    for (;;) {
        pollfd fds[] = {{m_listener, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        // The wake-up is looked at before the listener, so clients still in the queue don't delay
        // the destructor.
        if (fds[1].revents)
            return;
        if (fds[0].revents & POLLIN) {
            const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                // A client that stops reading must not hold the server.
                const timeval limit{2, 0};
                setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
                answer(connection);
            }
        }
    }
}

// Takes over the connection: it is either closed here or kept in m_stalled for the destructor. For
// "GET /a?x=1 HTTP/1.1" the target is "/a?x=1" and the path "/a".
void LoopbackServer::answer(int connection)
{
    const QByteArray head = readHead(connection);
    // "GET /path?query HTTP/1.1"
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray target = requestLine.size() >= 2 ? requestLine[1] : QByteArray();
    const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));

    Reply reply{404, "not here", {}, false, true};
    {
        std::lock_guard lock(m_mutex);
        // Counted before anything is sent, so a client that has its reply finds the hit already in
        // hits(). Unknown and stalled paths count too.
        ++m_hits[path];
        reply = m_replies.value(path, reply);
    }
    m_hit.notify_all();

    if (reply.stall) {
        m_stalled.push_back(connection);
        return;
    }
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Canned\r\nConnection: close\r\n";
    if (reply.withLength)
        response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    response += reply.headers + "\r\n" + reply.body;
    sendAll(connection, response);
    shutdown(connection, SHUT_WR);
    close(connection);
}

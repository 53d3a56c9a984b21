// SPDX-License-Identifier: MIT
#pragma once

#include "terminal/LauncherBridge.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace BridgeSupport {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using TestSupport::hangLimit;

// Checks the condition until it holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = TestSupport::hangLimit)
{
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A connected client socket, or -1. While the bridge's queue is full it
// waits to be taken in, but not past what only a hang takes.
inline int connectTo(const QString& path)
{
    const auto address = LauncherBridge::address(path);
    if (!address)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const timeval patience{std::chrono::duration_cast<std::chrono::seconds>(hangLimit).count(), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool isListening(const QString& path)
{
    const int fd = connectTo(path);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

inline void sendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

// Everything until the server closes; nothing when the time runs out.
struct Received {
    QByteArray bytes;
    bool closed = false;
};

inline Received readToEnd(int fd, std::chrono::milliseconds limit = TestSupport::hangLimit)
{
    Received received;
    const auto end = Clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return received;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            continue;
        char chunk[65536];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            received.closed = true;
            return received;
        }
        received.bytes.append(chunk, n);
    }
}

// One request: the bytes, then the end of sending when asked, then the
// whole reply.
inline Received ask(const QString& path, const QByteArray& request, bool endSending = true)
{
    const int fd = connectTo(path);
    if (fd < 0)
        return {};
    sendAll(fd, request);
    if (endSending)
        ::shutdown(fd, SHUT_WR);
    Received received = readToEnd(fd);
    ::close(fd);
    return received;
}

// A bridge over folders of its own, with `launcher` as alfred.js on top of
// a tiny calc.js, or of the staged calc.js when asked.
struct Rig {
    QTemporaryDir runtime;
    QTemporaryDir data;
    QTemporaryDir resources;
    std::mutex logMutex;
    QStringList log;
    std::unique_ptr<LauncherBridge> bridge;

    explicit Rig(const QByteArray& launcher, std::chrono::milliseconds watchdog = 50ms,
                 std::chrono::milliseconds deadline = 2s, std::size_t maxConnections = 64)
    {
        TestSupport::writeFile(QDir(resources.path()).filePath(QStringLiteral("calc.js")),
                               "var Tallyvane = {};\n");
        if (!launcher.isNull())
            TestSupport::writeFile(QDir(resources.path()).filePath(QStringLiteral("alfred.js")), launcher);
        LauncherBridge::Setup s = setup(runtime.path(), watchdog, deadline);
        s.maxConnections = maxConnections;
        bridge = std::make_unique<LauncherBridge>(s);
    }

    LauncherBridge::Setup setup(const QString& runtimeFolder, std::chrono::milliseconds watchdog,
                                std::chrono::milliseconds deadline)
    {
        LauncherBridge::Setup s;
        s.runtimeFolder = runtimeFolder;
        s.dataFolder = data.path();
        s.resourceFolder = resources.path();
        s.watchdogInterval = watchdog;
        s.deadline = deadline;
        s.log = [this](const QString& line) {
            std::lock_guard lock(logMutex);
            log.append(line);
        };
        s.open = [](const QUrl&) {};
        return s;
    }

    QStringList logLines()
    {
        std::lock_guard lock(logMutex);
        return log;
    }

    QString path() const { return bridge->socketPath(); }

    // Starts the bridge and waits until it listens.
    bool startAndWait()
    {
        bridge->start();
        return waitUntil([&] { return isListening(path()); });
    }
};

// Answers each request line with the line as a JSON string.
inline const QByteArray echoScript = "function handle(line) { return JSON.stringify(line); }\n";

// Runs each request line as script and answers with its value as text.
inline const QByteArray evalScript = "var got = {};\nfunction handle(line) { return String(eval(line)); }\n";

} // namespace BridgeSupport

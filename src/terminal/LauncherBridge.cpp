// SPDX-License-Identifier: MIT
#include "terminal/LauncherBridge.h"

#include "engine/CalcEngine.h"
#include "engine/Home.h"
#include "engine/Resources.h"
#include "engine/SerialQueue.h"
#include "terminal/LauncherScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The calculation script recurses deeply on long sums.
constexpr std::size_t bridgeStackSize = 8 * 1024 * 1024;
constexpr std::size_t readSize = 4096;

std::atomic<const LauncherBridge*> sharedBridge{nullptr};

void logToSystem(const QString& line)
{
    syslog(LOG_WARNING, "%s", line.toUtf8().constData());
}

// The desktop opens the address from the main thread, as it would a link.
void openOnDesktop(const QUrl& url)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [url] {
#ifdef __APPLE__
            QProcess::startDetached(QStringLiteral("open"), {url.toString(QUrl::FullyEncoded)});
#else
            QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
#endif
        },
        Qt::QueuedConnection);
}

// Whether another server answers at the address. The probe never blocks:
// a server whose queue of connections is full is busy, not gone.
bool probe(const sockaddr_un& address)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const bool alive = result == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return alive;
}

// Waits until the connection is ready for `events` (or has ended); false
// when the deadline passes first.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(std::min<std::chrono::milliseconds::rep>(left.count(), 60'000)));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool sameUser(int connection)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

void sendAll(int connection, const QByteArray& bytes, Clock::time_point deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(connection, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(connection, POLLOUT, deadline))
                return;
        } else {
            return;
        }
    }
}

} // namespace

const QByteArray& LauncherBridge::failureReply()
{
    static const QByteArray reply = QByteArrayLiteral(
        R"({"update":{"ids":{"status":{"text":"reckonette couldn't load","colour":"systemRedColor"}}}})");
    return reply;
}

LauncherBridge::LauncherBridge(Setup setup)
    : m_setup(std::move(setup)),
      m_queue(std::make_unique<SerialQueue>("launcher-bridge", bridgeStackSize)),
      m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (!m_setup.log)
        m_setup.log = logToSystem;
    if (!m_setup.open)
        m_setup.open = openOnDesktop;
}

LauncherBridge::~LauncherBridge()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    const quint64 one = 1;
    (void)!::write(m_wake, &one, sizeof one);
    m_queue->finish([this] {
        m_cancel.cancel();
        for (auto& [id, thread] : m_fetches)
            thread.join();
        m_fetches.clear();
        // The script context goes on the thread that used it.
        m_script.reset();
        closeListener();
    });
    ::close(m_wake);
}

QString LauncherBridge::socketPath() const
{
    return QDir(m_setup.runtimeFolder).filePath(QLatin1String(socketName));
}

std::optional<sockaddr_un> LauncherBridge::address(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || bytes.contains('\0') || size_t(bytes.size()) + 1 > sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return address;
}

LauncherBridge::Setup LauncherBridge::applicationSetup()
{
    Setup setup;
    setup.runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    setup.dataFolder = Home::url();
    setup.resourceFolder = Resources::folder();
    setup.developmentScript = QStringLiteral(RECKONETTE_LAUNCHER_SCRIPT_SOURCE);
    return setup;
}

bool LauncherBridge::startShared()
{
    if (qEnvironmentVariableIsSet("RECKONETTE_HOME"))
        return false;
    // Never released: the process may end while a client is being served.
    static LauncherBridge* const bridge = [] {
        auto* made = new LauncherBridge(applicationSetup());
        made->start();
        sharedBridge = made;
        return made;
    }();
    (void)bridge;
    return true;
}

bool LauncherBridge::sharedUsed()
{
    const LauncherBridge* bridge = sharedBridge.load();
    return bridge && bridge->used();
}

void LauncherBridge::start()
{
    if (m_started.exchange(true))
        return;
    m_queue->async([this] { run(); });
}

void LauncherBridge::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_jobs.push_back(std::move(job));
    }
    const quint64 one = 1;
    (void)!::write(m_wake, &one, sizeof one);
}

void LauncherBridge::runPosted()
{
    quint64 count = 0;
    (void)!::read(m_wake, &count, sizeof count);
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard lock(m_mutex);
        jobs.swap(m_jobs);
    }
    for (auto& job : jobs)
        job();
}

void LauncherBridge::run()
{
    listen();
    auto nextWatch = Clock::now() + m_setup.watchdogInterval;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        pollfd fds[2] = {{m_wake, POLLIN, 0}, {m_listener, POLLIN, 0}};
        const nfds_t count = m_listener >= 0 ? 2 : 1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextWatch - Clock::now());
        const int n = ::poll(fds, count, int(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        if (n > 0 && fds[0].revents)
            runPosted();
        if (n > 0 && count == 2 && fds[1].revents) {
            if (fds[1].revents & POLLIN) {
                const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (connection >= 0)
                    serve(connection);
            } else {
                // A broken listener: the watchdog builds a new one.
                closeListener();
            }
        }
        if (Clock::now() >= nextWatch) {
            keep();
            nextWatch = Clock::now() + m_setup.watchdogInterval;
        }
    }
}

void LauncherBridge::closeListener()
{
    if (m_listener >= 0)
        ::close(m_listener);
    m_listener = -1;
}

std::optional<sockaddr_un> LauncherBridge::socketAddress() const
{
    // Without a runtime folder there is no socket, rather than one in
    // whatever folder the process happens to be in.
    if (m_setup.runtimeFolder.isEmpty())
        return std::nullopt;
    return address(socketPath());
}

void LauncherBridge::listen()
{
    const auto address = socketAddress();
    if (!address || probe(*address))
        return;
    const QString path = socketPath();
    const QByteArray native = QFile::encodeName(path);
    ::unlink(native.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // Private before anyone can connect.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0
        || ::chmod(native.constData(), 0600) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return;
    }
    closeListener();
    m_listener = fd;
}

void LauncherBridge::keep()
{
    const auto address = socketAddress();
    if (!address || probe(*address))
        return;
    closeListener();
    listen();
}

void LauncherBridge::serve(int connection)
{
    if (!sameUser(connection)) {
        ::close(connection);
        return;
    }
    // One deadline for the whole line: a client that trickles bytes must
    // not hold the bridge any longer than one that sends nothing.
    const auto deadline = Clock::now() + m_setup.deadline;
    QByteArray buffer;
    qsizetype lineEnd = -1;
    while (buffer.size() <= maxLine && waitFor(connection, POLLIN, deadline)) {
        char chunk[readSize];
        const ssize_t n = ::read(connection, chunk, sizeof chunk);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            break;
        const qsizetype from = buffer.size();
        buffer.append(chunk, n);
        lineEnd = buffer.indexOf('\n', from);
        if (lineEnd >= 0)
            break;
    }
    if (lineEnd < 0 || lineEnd > maxLine) {
        ::close(connection);
        return;
    }
    const auto line = strictUtf8(QByteArrayView(buffer).first(lineEnd));
    if (!line) {
        ::close(connection);
        return;
    }
    m_used = true;
    sendAll(connection, answer(*line).toUtf8() + '\n', Clock::now() + m_setup.deadline);
    ::close(connection);
}

QString LauncherBridge::answer(const QString& line)
{
    if (!m_script)
        load();
    if (!m_script)
        return QString::fromUtf8(failureReply());
    return m_script->handle(line).value_or(QString::fromUtf8(failureReply()));
}

std::optional<QString> LauncherBridge::alfredURL() const
{
    if (!m_setup.resourceFolder.isEmpty()) {
        const QString resource = QDir(m_setup.resourceFolder).filePath(QStringLiteral("alfred.js"));
        if (QFileInfo(resource).isFile())
            return resource;
    }
    if (!m_setup.developmentScript.isEmpty())
        return m_setup.developmentScript;
    return std::nullopt;
}

void LauncherBridge::load()
{
    const auto calc = CalcEngine::calcURL(m_setup.resourceFolder);
    const auto launcher = alfredURL();
    if (!calc || !launcher)
        return;
    LauncherScript::Host host;
    host.folder = QDir(m_setup.dataFolder).filePath(QStringLiteral("alfred"));
    host.log = m_setup.log;
    host.open = m_setup.open;
    host.post = [this](std::function<void()> job) { post(std::move(job)); };
    host.fetch = [this](const QUrl& url, std::function<void(std::optional<QString>)> done) {
        fetch(url, std::move(done));
    };
    m_script = LauncherScript::load(*calc, *launcher, std::move(host));
}

void LauncherBridge::fetch(const QUrl& url, std::function<void(std::optional<QString>)> done)
{
    // A thread per request, so a slow server never holds up the answers.
    const quint64 id = ++m_lastFetch;
    m_fetches.emplace(id, std::thread([this, id, url, done = std::move(done)]() mutable {
        std::optional<QString> text;
        const auto reply = Http::get(url.toString(QUrl::FullyEncoded), &m_cancel);
        if (reply && reply->status == 200)
            text = strictUtf8(reply->body);
        post([this, id, done = std::move(done), text = std::move(text)] {
            if (auto it = m_fetches.find(id); it != m_fetches.end()) {
                it->second.join();
                m_fetches.erase(it);
            }
            done(text);
        });
    }));
}

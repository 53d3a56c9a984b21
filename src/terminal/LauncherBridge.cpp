// SPDX-License-Identifier: MIT
#include "terminal/LauncherBridge.h"

#include "engine/CalcEngine.h"
#include "engine/Home.h"
#include "engine/Resources.h"
#include "engine/SerialQueue.h"
#include "terminal/LauncherScript.h"
#include "terminal/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <span>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// The calculation script recurses deeply on long sums.
constexpr std::size_t bridgeStackSize = 8 * 1024 * 1024;

// Null until startShared() has made a bridge, and never set back, so endShared() and sharedUsed()
// may be called at any time and from any thread.
std::atomic<LauncherBridge*> sharedBridge{nullptr};

void logToSystem(const QString& line)
{
    qCWarning(lcTerminal, "%s", qUtf8Printable(line));
}

// The desktop opens the address from the main thread, as it would a link.
void openOnDesktop(const QUrl& url)
{
    // Without an application object there is no event loop to queue the call on, and the address
    // is not opened.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // The address is captured by value because the call may run long after this function has
    // returned.
    QMetaObject::invokeMethod(
        app,
        [url] {
#ifdef __APPLE__
            const QString opener = QStringLiteral("open");
#else
            const QString opener = QStringLiteral("xdg-open");
#endif
            if (!QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)}))
                qCWarning(lcTerminal, "reckonette: could not start %s for %s", qUtf8Printable(opener),
                          qUtf8Printable(url.toString()));
        },
        Qt::QueuedConnection);
}

std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result becomes a QString. Spelling the type out makes
    // that happen here, before hasError() is asked.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

const QByteArray& LauncherBridge::failureReply()
{
    // Static, so the returned reference stays valid for the life of the process.
    static const QByteArray reply = QByteArrayLiteral(
        R"({"update":{"ids":{"status":{"text":"reckonette couldn't load","colour":"systemRedColor"}}}})");
    return reply;
}

// Serving begins only with start(). The wake descriptor is non-blocking so that reading it can't
// stall the loop, and hooks left empty in the setup get the system's log and the desktop's opener.
LauncherBridge::LauncherBridge(Setup setup)
    : m_setup(std::move(setup)),
      m_queue(std::make_unique<SerialQueue>("launcher-bridge", bridgeStackSize)),
      m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      m_server({m_setup.deadline, maxLine, m_setup.maxConnections},
               [this](QByteArrayView line) { return reply(line); })
{
    if (!m_setup.log)
        m_setup.log = logToSystem;
    if (!m_setup.open)
        m_setup.open = openOnDesktop;
}

// The stop flag goes up before the wake-up, so the loop sees it as soon as poll returns. The
// cleanup is handed to the queue that run() occupies, which keeps the script, the fetches and the
// listener on the thread that used them.
LauncherBridge::~LauncherBridge()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    const quint64 one = 1;
    (void)!::write(m_wake, &one, sizeof one);
    m_queue->finish([this] {
        // Cancelled before the joins, which would otherwise wait for slow servers. A fetch that
        // ends now finds m_stopping set in post(), and its result is dropped. The joins must not
        // hold m_mutex, because post() takes it.
        m_cancel.cancel();
        for (auto& [id, thread] : m_fetches)
            thread.join();
        m_fetches.clear();
        // The script context goes on the thread that used it.
        m_script.reset();
        m_server.setListener(-1);
    });
    ::close(m_wake);
}

QString LauncherBridge::socketPath() const
{
    return QDir(m_setup.runtimeFolder).filePath(QLatin1String(socketName));
}

std::optional<sockaddr_un> LauncherBridge::address(const QString& path)
{
    return LineServer::address(path);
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

// True means the shared bridge exists. The static initialiser runs once even when several threads
// call, and later calls change nothing.
bool LauncherBridge::startShared()
{
    if (qEnvironmentVariableIsSet("RECKONETTE_HOME"))
        return false;
    // Never released: the process may end while a client is being served.
    static LauncherBridge* const bridge = [] {
        auto* made = new LauncherBridge(applicationSetup());
        made->start();
        // Published only after start(), so other threads never see a bridge that is still being
        // made.
        sharedBridge = made;
        return made;
    }();
    (void)bridge;
    return true;
}

// Takes away the socket file only; the bridge's thread goes on.
void LauncherBridge::endShared()
{
    if (LauncherBridge* bridge = sharedBridge.load())
        bridge->end();
}

bool LauncherBridge::sharedUsed()
{
    const LauncherBridge* bridge = sharedBridge.load();
    return bridge && bridge->used();
}

void LauncherBridge::start()
{
    // A second call must not queue run() again: the first occupies the queue until the bridge
    // stops.
    if (m_started.exchange(true))
        return;
    m_queue->async([this] { run(); });
}

// May be called from any thread; the job runs on the bridge's thread, in the order posted. Once
// the bridge is stopping, jobs are dropped without a word.
void LauncherBridge::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_jobs.push_back(std::move(job));
    }
    // An eventfd takes an eight-byte count and stays readable until read, so a signal sent while
    // the loop is busy is not lost.
    const quint64 one = 1;
    (void)!::write(m_wake, &one, sizeof one);
}

void LauncherBridge::runPosted()
{
    // The signal is cleared before the jobs are taken. The other way round, a job posted between
    // the two steps would lose its signal and wait for some later wake-up.
    quint64 count = 0;
    (void)!::read(m_wake, &count, sizeof count);
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out so that the jobs run without the lock; a job may itself call post().
        jobs.swap(m_jobs);
    }
    for (auto& job : jobs)
        job();
}

// The bridge thread's whole life: wait, run posted jobs, serve clients and look after the socket,
// until m_stopping is seen at the top of a turn.
void LauncherBridge::run()
{
    listen();
    auto nextWatch = Clock::now() + m_setup.watchdogInterval;
    std::vector<pollfd> fds;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        // The wake descriptor must stay at index 0: it is tested there, and the server is given
        // the rest by subspan(1).
        fds.assign({{m_wake, POLLIN, 0}});
        m_server.watch(fds);
        // Sleeps until whichever comes first: with the watchdog due in 5 seconds and a client's
        // deadline in 2, poll waits 2.
        const auto until = std::min(nextWatch, m_server.nextDeadline().value_or(nextWatch));
        const int n = ::poll(fds.data(), fds.size(), LineServer::pollTimeout(until));
        if (n > 0 && fds[0].revents)
            runPosted();
        m_server.serve(std::span(fds).subspan(1));
        if (Clock::now() >= nextWatch) {
            keep();
            // Counted from now, not from the time missed, so a long turn is not followed by a
            // burst of checks.
            nextWatch = Clock::now() + m_setup.watchdogInterval;
        }
    }
}

std::optional<sockaddr_un> LauncherBridge::socketAddress() const
{
    // Without a runtime folder there is no socket, rather than one in
    // whatever folder the process happens to be in.
    if (m_setup.runtimeFolder.isEmpty())
        return std::nullopt;
    return address(socketPath());
}

void LauncherBridge::end()
{
    std::lock_guard lock(m_fileMutex);
    // Set even when there is no file yet, so that a listen() still to come makes none.
    m_ended = true;
    if (!m_file)
        return;
    // Another process's bridge may have taken the path over meanwhile.
    const QByteArray path = QFile::encodeName(socketPath());
    // Device and inode together tell whether the file is still the one listen() made; a path alone
    // would also match a successor's socket.
    struct stat info {};
    if (::lstat(path.constData(), &info) == 0 && std::pair(info.st_dev, info.st_ino) == *m_file)
        ::unlink(path.constData());
    m_file.reset();
}

void LauncherBridge::listen()
{
    // Made and noted in one step with end(), so no socket file outlives it.
    std::lock_guard lock(m_fileMutex);
    if (m_ended)
        return;
    const auto address = socketAddress();
    if (!address) {
        // Said once per run of failures: a later success clears the flag.
        if (!std::exchange(m_listenFailed, true))
            qCWarning(lcTerminal, "reckonette: no socket for launchers: %s",
                      m_setup.runtimeFolder.isEmpty() ? "there is no runtime folder" : "its path is too long");
        return;
    }
    // If something answers at the path, it is left alone and keep() asks again later. If nothing
    // does, the file is a leftover and must go, since a socket cannot be bound to an existing
    // path.
    if (LineServer::probe(*address))
        return;
    ::unlink(address->sun_path);
    const int fd = LineServer::listenAt(*address, backlog);
    if (fd < 0) {
        // Saved first, because the calls made for logging may change errno.
        const int error = errno;
        // The watchdog tries again every few seconds: said once.
        if (!std::exchange(m_listenFailed, true))
            qCWarning(lcTerminal, "reckonette: could not listen at %s: %s", address->sun_path,
                      qUtf8Printable(qt_error_string(error)));
        return;
    }
    m_listenFailed = false;
    m_server.setListener(fd);
    struct stat info {};
    if (::lstat(address->sun_path, &info) == 0)
        m_file = std::pair(info.st_dev, info.st_ino);
}

// The watchdog's check. While the path answers, through this bridge or another process's, nothing
// is done. When it falls silent, say because the file was deleted, the old listener is dropped and
// a new one made.
void LauncherBridge::keep()
{
    {
        // Held only for the check, as listen() takes the same mutex itself.
        std::lock_guard lock(m_fileMutex);
        if (m_ended)
            return;
    }
    const auto address = socketAddress();
    if (!address || LineServer::probe(*address))
        return;
    m_server.setListener(-1);
    listen();
}

// A line that is not valid UTF-8 gets no answer and does not count as use.
std::optional<QByteArray> LauncherBridge::reply(QByteArrayView line)
{
    const auto text = strictUtf8(line);
    if (!text)
        return std::nullopt;
    m_used = true;
    return answer(*text).toUtf8();
}

QString LauncherBridge::answer(const QString& line)
{
    // The script is loaded by the first question rather than at start. A failed load leaves
    // m_script empty, so the next question tries again.
    if (!m_script)
        load();
    if (!m_script)
        return QString::fromUtf8(failureReply());
    return m_script->handle(line).value_or(QString::fromUtf8(failureReply()));
}

// The installed script goes before the development one, whose path is returned without checking
// that the file is there.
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
    // The way back to the bridge's thread for work the script puts off. Capturing this is sound
    // because the destructor drops the script before the bridge is gone.
    host.post = [this](std::function<void()> job) { post(std::move(job)); };
    host.fetch = [this](const QUrl& url, std::function<void(std::optional<QString>)> done) {
        fetch(url, std::move(done));
    };
    m_script = LauncherScript::load(*calc, *launcher, std::move(host));
}

// Runs on the bridge's thread, as does the job that removes the entry, so m_fetches needs no lock
// and that job can't run before the entry is in place.
void LauncherBridge::fetch(const QUrl& url, std::function<void(std::optional<QString>)> done)
{
    // A thread per request, so a slow server never holds up the answers.
    const quint64 id = ++m_lastFetch;
    m_fetches.emplace(id, std::thread([this, id, url, done = std::move(done)]() mutable {
        std::optional<QString> text;
        // No reply, a status other than 200 and a body that is not UTF-8 all reach the script as
        // the same empty result.
        const auto reply = Http::get(url.toString(QUrl::FullyEncoded), &m_cancel, m_setup.fetchLimits);
        if (reply && reply->status == 200)
            text = strictUtf8(reply->body);
        post([this, id, done = std::move(done), text = std::move(text)] {
            if (auto it = m_fetches.find(id); it != m_fetches.end()) {
                // The thread has nothing left to do after posting, so the join is brief. It can't
                // be left out: destroying a thread that is still joinable ends the process.
                it->second.join();
                m_fetches.erase(it);
            }
            done(text);
        });
    }));
}

// SPDX-License-Identifier: MIT
#include "app/SingleInstance.h"

#include "app/Log.h"
#include "engine/LineServer.h"
#include "model/Termination.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One line each way; a request without an answer is closed unanswered.
constexpr QByteArrayView reopenRequest = "reopen";
constexpr QByteArrayView keepRunningRequest = "running";
constexpr QByteArrayView answeredReply = "ok";
constexpr QByteArrayView endingReply = "ending";
constexpr auto retryEvery = std::chrono::milliseconds(50);
constexpr int backlog = 16;

// One request and its one-line reply, without the line feed; empty when
// nobody answered in time.
QByteArray exchange(const QString& path, QByteArrayView request, const QDeadlineTimer& deadline)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return {};
    socket.write(request.data(), request.size());
    socket.write("\n", 1);
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
        reply += socket.readAll();
    return reply.endsWith('\n') ? reply.chopped(1) : QByteArray();
}

// Why a second reckonette could start beside this one.
void sayUnguarded(const char* what, const QByteArray& path, int error)
{
    qCWarning(lcApp, "reckonette: could not %s the lock %s: %s", what, path.constData(),
              qUtf8Printable(qt_error_string(error)));
}

bool sameFile(int fd, const QByteArray& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, const QString& runtimeFolder)
    : m_folder(runtimeFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                       : runtimeFolder)
    , m_base(baseName(dataFolder))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    if (m_thread.joinable()) {
        const quint64 one = 1;
        (void)!::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    if (m_wake >= 0)
        ::close(m_wake);
    m_wake = -1;
    if (m_lock >= 0) {
        // Removed while still held, so a start that opened this file before
        // finds it gone once it has the lock, and makes a new one.
        if (m_server)
            ::unlink(QFile::encodeName(socketPath()).constData());
        ::unlink(QFile::encodeName(lockPath()).constData());
        ::close(m_lock);
    }
    m_lock = -1;
    m_server.reset();
}

QString SingleInstance::baseName(const QString& dataFolder)
{
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(dataFolder));
    const QByteArray digest = QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("reckonette-") + QString::fromLatin1(digest.toHex().left(16));
}

QString SingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(m_base + QStringLiteral(".lock"));
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(m_base + QStringLiteral(".ipc"));
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_folder.isEmpty()) {
        qCWarning(lcApp, "reckonette: there is no runtime folder for the lock");
        return Claim::Unguarded;
    }
    const QByteArray path = QFile::encodeName(lockPath());
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            sayUnguarded("open", path, errno);
            return Claim::Unguarded;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Claim::Running;
            sayUnguarded("take", path, error);
            return Claim::Unguarded;
        }
        // Its holder removed the file between our opening and locking it.
        if (!sameFile(fd, path)) {
            ::close(fd);
            continue;
        }
        // The holder's process id, for people looking.
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(fd, 0) != 0 || ::write(fd, pid.constData(), size_t(pid.size())) != pid.size()) {
            sayUnguarded("write", path, errno);
            ::close(fd);
            return Claim::Unguarded;
        }
        m_lock = fd;
        return Claim::Owner;
    }
    qCWarning(lcApp, "reckonette: the lock %s kept changing hands", path.constData());
    return Claim::Unguarded;
}

SingleInstance::Reply SingleInstance::ask(Request request, std::chrono::milliseconds wait)
{
    const QByteArrayView line = request == Request::Reopen ? reopenRequest : keepRunningRequest;
    QDeadlineTimer deadline(wait);
    bool toldEnding = false;
    while (true) {
        // The lock first: it is free once the running one is gone, and then
        // its socket answers no more.
        switch (claim()) {
        case Claim::Owner:
            return Reply::Owner;
        case Claim::Unguarded:
            return Reply::Unguarded;
        case Claim::Running:
            break;
        }
        const QByteArray reply = exchange(socketPath(), line, deadline);
        if (reply == answeredReply)
            return Reply::Answered;
        // It is writing its sheet and taking its window down: its lock is
        // free in a moment, so more time is worth it.
        if (reply == endingReply && !std::exchange(toldEnding, true))
            deadline = QDeadlineTimer(std::max<qint64>(deadline.remainingTime(),
                                                       std::chrono::milliseconds(endingPatience).count()));
        // Otherwise it may still be starting, its socket not open yet. A
        // signal to this start ends the waiting.
        if (deadline.remainingTime() <= retryEvery.count() || Termination::caught())
            return Reply::Silent;
        QThread::msleep(retryEvery.count());
    }
}

std::optional<QByteArray> SingleInstance::answer(QByteArrayView line)
{
    if (line != reopenRequest && line != keepRunningRequest)
        return std::nullopt;
    // Checked and promised in one step with end(): a start is either told
    // that this one is ending or has its request run.
    std::lock_guard lock(m_mutex);
    // From the moment a signal arrives, though the main thread has not
    // seen it yet.
    if (m_ending || Termination::caught())
        return endingReply.toByteArray();
    if (line == reopenRequest) {
        ++m_owed;
        // Posted events wait for the main thread's loop, even one that does
        // not exist yet.
        QMetaObject::invokeMethod(
            this,
            [this] {
                {
                    std::lock_guard lock(m_mutex);
                    --m_owed;
                }
                if (m_reopen)
                    m_reopen();
            },
            Qt::QueuedConnection);
    }
    return answeredReply.toByteArray();
}

bool SingleInstance::end(bool force)
{
    std::lock_guard lock(m_mutex);
    if (m_owed > 0 && !force)
        return false;
    m_ending = true;
    return true;
}

bool SingleInstance::listen(std::function<void()> reopen)
{
    if (m_server)
        return false;
    m_reopen = std::move(reopen);
    // A later start cannot bring this one forward: it says so and ends.
    const QByteArray shown = QFile::encodeName(socketPath());
    const auto address = LineServer::address(socketPath());
    if (!address) {
        qCWarning(lcApp, "reckonette: the socket path %s is too long", shown.constData());
        return false;
    }
    // Only the lock's holder clears a socket file left by a process that died.
    ::unlink(address->sun_path);
    const int listener = LineServer::listenAt(*address, backlog);
    if (listener < 0) {
        const int error = errno;
        qCWarning(lcApp, "reckonette: could not listen at %s: %s", shown.constData(),
                  qUtf8Printable(qt_error_string(error)));
        return false;
    }
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake < 0) {
        const int error = errno;
        qCWarning(lcApp, "reckonette: could not make an event descriptor for %s: %s", shown.constData(),
                  qUtf8Printable(qt_error_string(error)));
        ::close(listener);
        return false;
    }
    LineServer::Limits limits;
    limits.maxLine = std::max(reopenRequest.size(), keepRunningRequest.size());
    limits.maxConnections = 16;
    m_server = std::make_unique<LineServer>(limits, [this](QByteArrayView line) { return answer(line); });
    m_server->setListener(listener);
    m_thread = std::thread([this] { serve(); });
    return true;
}

void SingleInstance::serve()
{
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign({{m_wake, POLLIN, 0}});
        m_server->watch(fds);
        const auto next = m_server->nextDeadline();
        const int timeout = next ? LineServer::pollTimeout(*next) : -1;
        if (::poll(fds.data(), fds.size(), timeout) > 0 && fds[0].revents)
            return;
        m_server->serve(std::span(fds).subspan(1));
    }
}

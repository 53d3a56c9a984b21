// SPDX-License-Identifier: MIT
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace {

constexpr QByteArrayView reopenRequest = "reopen\n";
constexpr QByteArrayView reopenReply = "ok\n";
constexpr auto retryEvery = std::chrono::milliseconds(50);

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, const QString& runtimeFolder)
    : m_folder(runtimeFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                       : runtimeFolder)
    , m_base(baseName(dataFolder))
{
}

SingleInstance::~SingleInstance() = default;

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
    if (m_folder.isEmpty())
        return Claim::Unguarded;
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Only a holder that is gone leaves a stale lock; a live one, however
    // long it has run, keeps it.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Claim::Owner;
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    return error == QLockFile::LockFailedError ? Claim::Running : Claim::Unguarded;
}

bool SingleInstance::askToReopen(std::chrono::milliseconds wait)
{
    const QDeadlineTimer deadline(wait);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(reopenRequest.data(), reopenRequest.size());
            QByteArray reply;
            while (!reply.contains('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
                reply += socket.readAll();
            if (reply == reopenReply)
                return true;
        }
        // The running one may still be starting, its socket not open yet.
        if (deadline.remainingTime() <= retryEvery.count())
            return false;
        QThread::msleep(retryEvery.count());
    }
}

bool SingleInstance::listen(std::function<void()> reopen)
{
    m_reopen = std::move(reopen);
    // Only the lock's holder clears a socket file left by a process that died.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > 64)
                        socket->abort();
                    return;
                }
                const QByteArray line = socket->readLine(64);
                if (line == reopenRequest) {
                    socket->write(reopenReply.data(), reopenReply.size());
                    socket->flush();
                    if (m_reopen)
                        m_reopen();
                }
                socket->disconnectFromServer();
            });
        }
    });
    return m_server->listen(socketPath());
}

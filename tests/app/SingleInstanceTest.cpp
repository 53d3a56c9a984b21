// SPDX-License-Identifier: MIT
// One running application per data folder: who holds the lock, and who is
// answered on the socket.
#include "app/SingleInstance.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <memory>

namespace {

constexpr int hangLimit = TestSupport::hangMs;   // only a hang runs out of it

struct Folders {
    QTemporaryDir data;
    QTemporaryDir runtime;
    std::unique_ptr<SingleInstance> make() const
    {
        return std::make_unique<SingleInstance>(data.path(), runtime.path());
    }
};

// One request line to the socket and the line that comes back, without
// its line feed; empty when the connection ended without one.
QByteArray exchange(const QString& path, const QByteArray& request)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(hangLimit))
        return {};
    socket.write(request + '\n');
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(hangLimit))
        reply += socket.readAll();
    return reply.endsWith('\n') ? reply.chopped(1) : QByteArray();
}

// A running one played by the test: it holds the lock and owns the socket,
// answers every request with `reply` (nothing when null), and lets the
// lock go after its first answer when `thenEnds`.
class PlayedOwner {
public:
    PlayedOwner(const Folders& folders, QByteArray reply, bool thenEnds)
        : m_lock(folders.make())
    {
        EXPECT_EQ(m_lock->claim(), SingleInstance::Claim::Owner);
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        EXPECT_TRUE(m_server.listen(m_lock->socketPath()));
        QObject::connect(&m_server, &QLocalServer::newConnection, [this, reply, thenEnds] {
            QLocalSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, reply, thenEnds] {
                m_asked += int(socket->readAll().count('\n'));
                if (!reply.isNull())
                    socket->write(reply + '\n');
                socket->flush();
                socket->disconnectFromServer();
                if (thenEnds)
                    letGo();
            });
        });
    }
    int asked() const { return m_asked; }
    void letGo() { m_lock.reset(); }

private:
    std::unique_ptr<SingleInstance> m_lock;
    QLocalServer m_server;
    int m_asked = 0;
};

// A later start's ask() on a thread of its own, while this one plays the
// running one.
std::future<SingleInstance::Reply> askLater(SingleInstance& later, std::chrono::milliseconds patience)
{
    return std::async(std::launch::async,
                      [&later, patience] { return later.ask(SingleInstance::Request::Reopen, patience); });
}

bool isReady(const std::future<SingleInstance::Reply>& reply)
{
    return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

// The lock is whether a live process holds it, not what its file says.
TEST(SingleInstance, ClaimGoesByWhetherALiveProcessHoldsTheLock)
{
    // A live process of another name than ours, as the file may name one
    // whose number a process that died had.
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(other.waitForStarted());
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const struct {
        const char* name;
        QByteArray contents;   // null: no file
    } cases[] = {
        {"no file", QByteArray()},
        {"empty file", ""},
        {"a live process's number and name", QByteArray::number(other.processId()) + "\nsleep\n" + host + "\n"},
        {"a number no process has", "2147483646\nreckonette\n" + host + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folders folders;
        auto first = folders.make();
        const QString lockPath = first->lockPath();
        if (!c.contents.isNull())
            TestSupport::writeFile(lockPath, c.contents);
        const SingleInstance::Claim claim = first->claim();
        EXPECT_EQ(claim, SingleInstance::Claim::Owner);
        if (claim != SingleInstance::Claim::Owner)
            continue;
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        EXPECT_EQ(lock.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid());

        // Held now: another start finds it running, until it is let go.
        auto second = folders.make();
        EXPECT_EQ(second->claim(), SingleInstance::Claim::Running);
        first.reset();
        EXPECT_FALSE(QFile::exists(lockPath));
        EXPECT_EQ(second->claim(), SingleInstance::Claim::Owner);
    }
    other.kill();
    other.waitForFinished();
}

// A start from the desktop's menu has no terminal: why a second start
// could not be kept away, or not brought forward, is in the log.
TEST(SingleInstance, WhatLeavesTheLockOrTheSocketUnusableIsSaidInTheLog)
{
    {
        Folders folders;
        const QString runtime = QDir(folders.runtime.path()).filePath(QStringLiteral("a file"));
        ASSERT_TRUE(TestSupport::writeFile(runtime, "not a folder"));
        SingleInstance instance(folders.data.path(), runtime);
        LogCapture log;
        EXPECT_EQ(instance.claim(), SingleInstance::Claim::Unguarded);
        EXPECT_EQ(LogCapture::texts("reckonette.app"),
                  QStringList{QStringLiteral("reckonette: could not open the lock ") + instance.lockPath()
                              + QStringLiteral(": Not a directory")});
    }
    {
        Folders folders;
        auto instance = folders.make();
        ASSERT_EQ(instance->claim(), SingleInstance::Claim::Owner);
        // A folder with something in it is no stale socket to clear.
        ASSERT_TRUE(TestSupport::writeFile(QDir(instance->socketPath()).filePath(QStringLiteral("x")), "x"));
        LogCapture log;
        EXPECT_FALSE(instance->listen([] {}));
        EXPECT_EQ(LogCapture::texts("reckonette.app"),
                  QStringList{QStringLiteral("reckonette: could not listen at ") + instance->socketPath()
                              + QStringLiteral(": Address already in use")});
    }
}

// The answer comes from a thread of its own: a start whose main thread is
// busy building its window still answers at once, and the request reaches
// the main thread once its loop runs.
TEST(SingleInstance, AnswersWhileTheMainThreadIsBusy)
{
    Folders folders;
    auto owner = folders.make();
    ASSERT_EQ(owner->claim(), SingleInstance::Claim::Owner);
    int reopened = 0;
    ASSERT_TRUE(owner->listen([&] { ++reopened; }));

    // Asked from this, the owner's main thread, which waits meanwhile.
    auto later = folders.make();
    EXPECT_EQ(later->claim(), SingleInstance::Claim::Running);
    EXPECT_EQ(later->ask(SingleInstance::Request::Reopen), SingleInstance::Reply::Answered);
    EXPECT_EQ(later->ask(SingleInstance::Request::Reopen), SingleInstance::Reply::Answered);
    EXPECT_EQ(reopened, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened == 2; }, hangLimit));

    // The owner's socket and lock go with it.
    const QString socket = owner->socketPath();
    owner.reset();
    EXPECT_FALSE(QFile::exists(socket));
    EXPECT_NE(later->ask(SingleInstance::Request::Reopen, std::chrono::milliseconds(100)),
              SingleInstance::Reply::Answered);
}

// Even with the socket opened up to everyone, another user's request is
// neither answered nor passed on.
TEST(SingleInstance, AnotherUsersRequestIsRefused)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    Folders folders;
    auto owner = folders.make();
    ASSERT_EQ(owner->claim(), SingleInstance::Claim::Owner);
    int reopened = 0;
    ASSERT_TRUE(owner->listen([&] { ++reopened; }));
    ASSERT_EQ(::chmod(QFile::encodeName(folders.runtime.path()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(owner->socketPath()).constData(), 0666), 0);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(owner->socketPath());
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls from here: the parent has other threads.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(3);
        const timeval patience{hangLimit / 1000, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        (void)!::send(fd, "reopen\n", 7, MSG_NOSIGNAL);
        char reply[16];
        // Closed unread: an end, or a reset.
        const ssize_t n = ::read(fd, reply, sizeof reply);
        ::_exit(n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : n > 0 ? 1 : 4);
    }
    // The event loop turns meanwhile, for a server that needs it.
    int status = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 2 * hangLimit));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The user's own request is served, and passed on alone.
    auto later = folders.make();
    EXPECT_EQ(later->ask(SingleInstance::Request::Reopen), SingleInstance::Reply::Answered);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened > 0; }, hangLimit));
    QCoreApplication::processEvents();
    EXPECT_EQ(reopened, 1);
}

// A running one that is ending answers no request: it says so, and a later
// start waits for it to go. The main thread decides, so a start answered a
// moment before it runs its request is not left without its window.
TEST(SingleInstance, AnEndingOwnerSaysSoButNotBeforeItsLastRequestRan)
{
    Folders folders;
    auto owner = folders.make();
    ASSERT_EQ(owner->claim(), SingleInstance::Claim::Owner);
    int reopened = 0;
    ASSERT_TRUE(owner->listen([&] { ++reopened; }));
    const QString socket = owner->socketPath();

    EXPECT_EQ(exchange(socket, "running"), "ok");
    EXPECT_EQ(exchange(socket, "reopen"), "ok");
    // Answered, but not run yet: the end is called off, and the request runs.
    EXPECT_FALSE(owner->end());
    EXPECT_EQ(exchange(socket, "reopen"), "ok");
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened == 2; }, hangLimit));
    EXPECT_TRUE(owner->end());
    for (const char* request : {"reopen", "running"}) {
        SCOPED_TRACE(request);
        EXPECT_EQ(exchange(socket, request), "ending");
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(reopened, 2);

    // A signal's end cannot be called off.
    auto forced = folders.make();
    owner.reset();
    ASSERT_EQ(forced->claim(), SingleInstance::Claim::Owner);
    ASSERT_TRUE(forced->listen([] {}));
    EXPECT_EQ(exchange(forced->socketPath(), "reopen"), "ok");
    EXPECT_TRUE(forced->end(true));
    EXPECT_EQ(exchange(forced->socketPath(), "reopen"), "ending");
}

// What a later start makes of the running one's answer.
TEST(SingleInstance, ALaterStartIsAnsweredOrTakesThePlaceOfOneThatEnds)
{
    using Reply = SingleInstance::Reply;
    const struct {
        const char* name;
        QByteArray reply;   // null: the connection ends unanswered
        bool thenEnds;      // the lock goes once it has answered
        std::chrono::milliseconds patience;
        Reply outcome;
    } cases[] = {
        {"answered", "ok", false, TestSupport::hangLimit, Reply::Answered},
        {"ending, then gone", "ending", true, TestSupport::hangLimit, Reply::Owner},
        {"gone without a word", QByteArray(), true, TestSupport::hangLimit, Reply::Owner},
        // Asks again until its patience runs out.
        {"never answering", QByteArray(), false, std::chrono::milliseconds(300), Reply::Silent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folders folders;
        PlayedOwner running(folders, c.reply, c.thenEnds);
        auto later = folders.make();
        ASSERT_EQ(later->claim(), SingleInstance::Claim::Running);
        auto reply = askLater(*later, c.patience);
        ASSERT_TRUE(QTest::qWaitFor([&] { return isReady(reply); }, 2 * hangLimit));
        EXPECT_EQ(reply.get(), c.outcome);
        EXPECT_GE(running.asked(), 1);
    }
}

// One that said it is ending is waited for past the start's patience: it
// is writing its sheet, and its place is free in a moment.
TEST(SingleInstance, ALaterStartWaitsForOneThatSaidItIsEnding)
{
    Folders folders;
    PlayedOwner running(folders, "ending", false);
    auto later = folders.make();
    ASSERT_EQ(later->claim(), SingleInstance::Claim::Running);
    constexpr auto patience = std::chrono::milliseconds(1000);
    auto reply = askLater(*later, patience);
    // Asking that often spans more than the patience, with the pauses
    // between the requests alone.
    const int often = int(patience / std::chrono::milliseconds(50)) + 3;
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.asked() >= often || isReady(reply); }, hangLimit));
    ASSERT_FALSE(isReady(reply)) << int(reply.get());
    running.letGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return isReady(reply); }, hangLimit));
    EXPECT_EQ(reply.get(), SingleInstance::Reply::Owner);
}

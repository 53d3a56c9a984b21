// SPDX-License-Identifier: MIT
// One running application per data folder: who holds the lock, and who is
// answered on the socket.
#include "app/SingleInstance.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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
    EXPECT_TRUE(later->askToReopen());
    EXPECT_TRUE(later->askToReopen());
    EXPECT_EQ(reopened, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened == 2; }, hangLimit));

    // The owner's socket and lock go with it.
    const QString socket = owner->socketPath();
    owner.reset();
    EXPECT_FALSE(QFile::exists(socket));
    EXPECT_FALSE(later->askToReopen(std::chrono::milliseconds(100)));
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
    EXPECT_TRUE(later->askToReopen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened > 0; }, hangLimit));
    QCoreApplication::processEvents();
    EXPECT_EQ(reopened, 1);
}

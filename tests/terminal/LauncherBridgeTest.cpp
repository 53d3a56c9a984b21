// SPDX-License-Identifier: MIT
#include "terminal/LauncherBridge.h"
#include "support/LoopbackServer.h"
#include "BridgeSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace BridgeSupport;

namespace {

// Drives a LauncherBridge over real Unix sockets and judges it by the bytes that come back. A Rig
// gives the bridge a launcher script and a runtime folder of its own; startAndWait has to succeed
// before ask sends a line and collects the reply. Tests that need other settings build a Setup
// from the rig and replace rig.bridge before starting it. Besides the replies, tests look at
// used(), at the log and at the socket file's inode, which tells whose socket is at the path.
// ForeignServer plays a rival that owns the path, and a few tests handle raw descriptors to act as
// clients that misbehave.
struct WireCase {
    const char* name;
    QByteArray request;
    bool endSending;
    QByteArray reply;   // empty: closed without a reply
};

QByteArray repeated(char c, qsizetype n)
{
    return QByteArray(n, c);
}

// Gives 0 when stat fails, so a missing file also compares unequal to the inode of a socket that
// was there before.
ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A socket of someone else's listening at the path, counting connections.
struct ForeignServer {
    // Holds -1 once close() has run, which is how a second close() knows there is nothing left to
    // do.
    int fd = -1;
    // Atomic because the thread counts while the test reads.
    std::atomic<int> accepted{0};
    std::atomic<bool> stop{false};
    std::thread thread;

    // Binds and listens before the thread starts, so a client can connect as soon as the
    // constructor returns: the queue holds it until the thread accepts.
    explicit ForeignServer(const QString& path)
    {
        const auto address = LauncherBridge::address(path);
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
        ::listen(fd, 16);
        // The thread works on this object's members, so it has to be joined before they go; the
        // destructor sees to that through close().
        thread = std::thread([this] {
            while (!stop) {
                pollfd p{fd, POLLIN, 0};
                // The 20 ms limit lets the loop look at stop again even when nobody connects, so
                // close() waits about that long at worst.
                if (::poll(&p, 1, 20) > 0) {
                    const int c = ::accept(fd, nullptr, nullptr);
                    if (c >= 0) {
                        // Counted, then closed without a byte: a client sees a live server that
                        // gives no answer.
                        ++accepted;
                        ::close(c);
                    }
                }
            }
        });
    }
    // Does not remove the socket file. Afterwards the path still exists but refuses connections,
    // which is the stale socket that the takeover tests need.
    void close()
    {
        if (fd < 0)
            return;
        // Stop, join, then close the descriptor: in another order the thread could poll or accept
        // on a number that is already closed or used for something else.
        stop = true;
        thread.join();
        ::close(fd);
        fd = -1;
    }
    ~ForeignServer() { close(); }
};

} // namespace

// One bridge serves all the cases in turn, so a refused request must also leave it fit to answer
// the next one.
TEST(LauncherBridge, WireFormat)
{
    // The script answers with the line as a JSON string, and the bridge ends the reply with a line
    // feed. That makes visible what the script got: for "1+1\r\n" the reply holds \r as an escape,
    // so the carriage return was passed on. maxLine counts the bytes before the line feed: maxLine
    // bytes plus "\n" are answered, maxLine + 1 bytes plus "\n" are not.
    const WireCase cases[] = {
        {"one line", "20 kg in lb\n", true, "\"20 kg in lb\"\n"},
        {"kept open after the line", "20 kg in lb\n", false, "\"20 kg in lb\"\n"},
        {"bytes after the line feed", "first\nsecond\n", true, "\"first\"\n"},
        {"carriage return kept", "1+1\r\n", true, "\"1+1\\r\"\n"},
        {"empty line", "\n", true, "\"\"\n"},
        {"not ASCII", "5 \xe2\x82\xac in \xc2\xa3\n", true, "\"5 \xe2\x82\xac in \xc2\xa3\"\n"},
        {"longest line", repeated('a', LauncherBridge::maxLine) + "\n", true,
         "\"" + repeated('a', LauncherBridge::maxLine) + "\"\n"},
        {"no line feed", "20 kg in lb", true, {}},
        {"nothing", {}, true, {}},
        {"invalid UTF-8", "caf\xe9\n", true, {}},
        {"overlong UTF-8", "\xc0\xaf\n", true, {}},
        {"encoded surrogate", "\xed\xa0\x80\n", true, {}},
        {"line one byte too long", repeated('a', LauncherBridge::maxLine + 1) + "\n", true, {}},
        {"too long without a line feed", repeated('a', 4 * LauncherBridge::maxLine), false, {}},
    };
    Rig rig(echoScript);
    ASSERT_TRUE(rig.startAndWait());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Received received = ask(rig.path(), c.request, c.endSending);
        // Expected for answered and refused requests alike: a connection carries one request and
        // is then closed by the bridge.
        EXPECT_TRUE(received.closed);
        EXPECT_EQ(received.bytes, c.reply);
    }
    // Refused input is dropped silently; none of the cases may write to the log.
    EXPECT_TRUE(rig.logLines().isEmpty());
}

TEST(LauncherBridge, UsedOnlyOnceALineWasDecoded)
{
    Rig rig(echoScript);
    ASSERT_TRUE(rig.startAndWait());
    // Three ways to send something that does not become a line: nothing at all, text without its
    // line feed, and a line that is not UTF-8.
    for (const QByteArray& request : {QByteArray(), QByteArray("no line feed"), QByteArray("caf\xe9\n")})
        ask(rig.path(), request);
    // Probing whether the socket listens must not count as use either.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(isListening(rig.path()));
    EXPECT_FALSE(rig.bridge->used());
    // An empty line is still a decoded line, so it is enough to set used().
    ask(rig.path(), "\n");
    EXPECT_TRUE(rig.bridge->used());
    // Once set, used() stays set, even when a later request is refused.
    ask(rig.path(), "caf\xe9\n");
    EXPECT_TRUE(rig.bridge->used());
}

TEST(LauncherBridge, SocketIsPrivateToTheUser)
{
    Rig rig(echoScript);
    ASSERT_TRUE(rig.startAndWait());
    // The socket lies directly in the runtime folder, under a fixed name that clients can rely on.
    EXPECT_EQ(rig.path(), QDir(rig.runtime.path()).filePath(QStringLiteral("reckonette.sock")));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(rig.path()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask keeps the nine permission bits and drops the file type that S_ISSOCK has just
    // checked. 0600 leaves group and others without access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Even with the socket opened up to everyone, another user gets nothing.
TEST(LauncherBridge, AnotherUsersConnectionIsClosedWithoutAReply)
{
    // Changing to another user id takes root's rights, so an ordinary run skips the test.
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    Rig rig(echoScript);
    ASSERT_TRUE(rig.startAndWait());
    // 0711 lets other users pass through the folder and 0666 lets them connect to the socket. With
    // both opened, file permissions can no longer be what refuses the child, so the bridge has to
    // do it.
    ASSERT_EQ(::chmod(QFile::encodeName(rig.runtime.path()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(rig.path()).constData(), 0666), 0);
    // Worked out and copied before the fork, so the child does not have to allocate memory for it.
    const auto address = *LauncherBridge::address(rig.path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls from here: the parent has other threads.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(3);
        // The bridge may close before the line goes out: no SIGPIPE for that.
        (void)!::send(fd, "a\n", 2, MSG_NOSIGNAL);
        // End of file and a read error both count as no reply. The child's exit status tells the
        // cases apart: 0 no reply, 1 some bytes came, 2 the user could not be changed, 3 the
        // connection failed.
        char reply[16];
        ::_exit(::read(fd, reply, sizeof reply) <= 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so this comes before WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The other user's line was complete, yet it must not count as use.
    EXPECT_FALSE(rig.bridge->used());
    // The bridge's own user is still served on the same socket, so the silence above was meant for
    // the other user alone.
    EXPECT_EQ(ask(rig.path(), "a\n").bytes, "\"a\"\n");
}

TEST(LauncherBridge, FailureReplyWhenTheScriptCannotAnswer)
{
    const QByteArray failure =
        R"({"update":{"ids":{"status":{"text":"reckonette couldn't load","colour":"systemRedColor"}}}})";
    // Pins the length as well as the text, so that an edit to the literal above does not pass
    // unnoticed.
    ASSERT_EQ(failure.size(), 91);
    EXPECT_EQ(LauncherBridge::failureReply(), failure);
    const struct {
        const char* name;
        QByteArray launcher;   // null: no alfred.js at all
    } cases[] = {
        {"no launcher script", QByteArray()},
        {"no handle", "var nothing = 1;\n"},
        {"handle returns a number", "function handle(l) { return 42; }\n"},
        {"handle throws", "function handle(l) { throw new Error('no'); }\n"},
        {"launcher script not UTF-8", "// caf\xe9\nfunction handle(l) { return l; }\n"},
    };
    // A fresh rig for each case, because a bridge keeps a script that it has loaded. The cases
    // cover both a script that does not load and one that loads but gives no text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.launcher);
        ASSERT_TRUE(rig.startAndWait());
        // The failure text is a normal reply on the wire: 91 bytes and the line feed, 92 in all.
        EXPECT_EQ(ask(rig.path(), "20 kg in lb\n").bytes, failure + "\n");
        // The line was decoded, so it counts as use although no script could answer it.
        EXPECT_TRUE(rig.bridge->used());
    }
}

// The file is rewritten twice under one running bridge. The first request finds no handle and gets
// the failure reply; the second loads the new file and answers "first a"; the third still says
// "first a", because the loaded script is kept and the file is not read again.
TEST(LauncherBridge, LoadsAgainAfterAFailedLoadButNeverAfterASuccess)
{
    Rig rig("var nothing = 1;\n");
    ASSERT_TRUE(rig.startAndWait());
    const QString launcher = QDir(rig.resources.path()).filePath(QStringLiteral("alfred.js"));
    EXPECT_EQ(ask(rig.path(), "a\n").bytes, LauncherBridge::failureReply() + "\n");
    TestSupport::writeFile(launcher, "function handle(l) { return 'first ' + l; }\n");
    EXPECT_EQ(ask(rig.path(), "a\n").bytes, "first a\n");
    TestSupport::writeFile(launcher, "function handle(l) { return 'second ' + l; }\n");
    EXPECT_EQ(ask(rig.path(), "a\n").bytes, "first a\n");
}

TEST(LauncherBridge, DevelopmentScriptServesWhenTheResourcesLackOne)
{
    // A null array makes a rig without an alfred.js among its resources, which is what sends the
    // bridge to the development script.
    Rig rig(QByteArray{});
    QTemporaryDir source;
    const QString script = QDir(source.path()).filePath(QStringLiteral("alfred.js"));
    TestSupport::writeFile(script, "function handle(l) { return 'dev ' + l; }\n");
    LauncherBridge::Setup setup = rig.setup(rig.runtime.path(), 50ms, 2s);
    setup.developmentScript = script;
    // Replaces the rig's bridge before anything is started, since the development script is handed
    // over with the setup at construction.
    rig.bridge = std::make_unique<LauncherBridge>(setup);
    ASSERT_TRUE(rig.startAndWait());
    EXPECT_EQ(ask(rig.path(), "a\n").bytes, "dev a\n");
}

TEST(LauncherBridge, TricklingSenderIsCutOffAtTheDeadline)
{
    // A 200 ms deadline against one byte about every 50 ms. A timer restarted by each byte would
    // not run out; one for the whole line ends it after about four bytes.
    Rig rig(echoScript, 50ms, 200ms);
    ASSERT_TRUE(rig.startAndWait());
    const int fd = connectTo(rig.path());
    ASSERT_GE(fd, 0);
    // A byte at a time, each well within the deadline: only a deadline for
    // the whole line ends it.
    const auto start = Clock::now();
    bool closed = false;
    // hangLimit ends the loop should the bridge not hang up; closed then stays false and the test
    // fails instead of hanging.
    while (!closed && Clock::now() - start < TestSupport::hangLimit) {
        // Sending to a connection the other side has closed fails; MSG_NOSIGNAL turns the SIGPIPE
        // that would end the test process into a plain error.
        if (::send(fd, "a", 1, MSG_NOSIGNAL) != 1) {
            closed = true;   // the bridge hung up
            break;
        }
        pollfd p{fd, POLLIN, 0};
        // Doubles as the pause between two bytes. When the descriptor turns readable, a read of 0
        // bytes is the bridge's close.
        if (::poll(&p, 1, 50) > 0) {
            char c;
            closed = ::read(fd, &c, 1) <= 0;
        }
    }
    ::close(fd);
    EXPECT_TRUE(closed);
    // The bridge goes on.
    EXPECT_EQ(ask(rig.path(), "b\n").bytes, "\"b\"\n");
}

TEST(LauncherBridge, PeerThatNeverReadsDoesNotStopTheBridge)
{
    // 16 MiB is far more than a socket buffers, so this reply cannot be written out while the peer
    // does not read. The 200 ms deadline bounds how long the bridge may stay with it.
    Rig rig("function handle(l) { return l === 'big' ? 'x'.repeat(16 * 1024 * 1024) : 'ok'; }\n", 50ms, 200ms);
    ASSERT_TRUE(rig.startAndWait());
    const int stuck = connectTo(rig.path());
    ASSERT_GE(stuck, 0);
    sendAll(stuck, "big\n");
    // Were the bridge still writing to the stuck peer, no answer would come.
    EXPECT_EQ(ask(rig.path(), "small\n").bytes, "ok\n");
    ::close(stuck);
}

// The bridge runs inside the test process, so a SIGPIPE from writing to a closed connection would
// end the whole test run, not just fail this test.
TEST(LauncherBridge, PeerThatLeavesBeforeTheReplyDoesNotEndTheProcess)
{
    Rig rig("function handle(l) { return 'x'.repeat(4 * 1024 * 1024); }\n");
    ASSERT_TRUE(rig.startAndWait());
    // The 4 MiB reply does not fit the socket's buffer, so the write still has bytes to deliver
    // when the peer is gone. Repeating it gives the close several chances to fall at different
    // moments.
    for (int i = 0; i < 3; ++i) {
        const int fd = connectTo(rig.path());
        sendAll(fd, "q\n");
        ::close(fd);
    }
    // The full reply and its line feed: 4 * 1024 * 1024 + 1 = 4194305 bytes.
    EXPECT_EQ(ask(rig.path(), "q\n").bytes.size(), 4 * 1024 * 1024 + 1);
}

TEST(LauncherBridge, TakesOverAStaleSocketAndRebuildsADeletedOne)
{
    Rig rig(echoScript);
    {
        ForeignServer dead(rig.path());   // leaves its socket file behind
    }
    // Checks the starting point: the file is there but nobody listens behind it. Without that, the
    // takeover below would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(rig.path()));
    ASSERT_FALSE(isListening(rig.path()));
    ASSERT_TRUE(rig.startAndWait());
    EXPECT_EQ(ask(rig.path(), "a\n").bytes, "\"a\"\n");

    // Removing the file does not disturb the listening descriptor, but new clients can no longer
    // find it. The watchdog has to notice and bind again.
    ASSERT_TRUE(QFile::remove(rig.path()));
    ASSERT_TRUE(waitUntil([&] { return isListening(rig.path()); }));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(rig.path()).constData(), &info), 0);
    // The rebuilt socket must be as private as the first one.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ask(rig.path(), "b\n").bytes, "\"b\"\n");
}

TEST(LauncherBridge, LeavesALiveSocketAloneAndTakesItOverWhenItGoes)
{
    Rig rig(echoScript);
    ForeignServer other(rig.path());
    const ino_t theirs = inodeOf(rig.path());
    // Started without waiting for it to serve: the path belongs to the other server, so this
    // bridge cannot answer yet.
    rig.bridge->start();
    // Its first look and a few of the watchdog's.
    ASSERT_TRUE(waitUntil([&] { return other.accepted >= 4; }));
    // The same inode means the file was not removed and bound anew.
    EXPECT_EQ(inodeOf(rig.path()), theirs);
    const int seen = other.accepted;
    EXPECT_TRUE(isListening(rig.path()));
    EXPECT_TRUE(waitUntil([&] { return other.accepted > seen; }));
    EXPECT_FALSE(rig.bridge->used());

    // Leaves a dead socket file, which the bridge may now replace at one of its next looks; hence
    // the repeated asking.
    other.close();
    EXPECT_TRUE(waitUntil([&] { return ask(rig.path(), "a\n").bytes == "\"a\"\n"; }));
}

TEST(LauncherBridge, FullQueueOfIdleClientsIsBusyNotGone)
{
    // Few held at once, so that the queue fills before any idle one's time
    // is up, however slowly this test runs.
    Rig rig(echoScript, 20ms, 100ms, 2);
    ASSERT_TRUE(rig.startAndWait());
    // Compared at the end: a bridge that mistook its own full queue for a dead socket would have
    // rebuilt the file, giving it another inode.
    const ino_t ours = inodeOf(rig.path());
    const auto address = LauncherBridge::address(rig.path());
    std::vector<int> idle;
    bool full = false;
    // The bound ends the loop even if the queue does not fill, and the assertion after it then
    // fails.
    while (!full && idle.size() < 256) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // The socket does not block, so on a full queue connect fails at once instead of waiting
        // for a place.
        full = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0;
        if (full)
            ::close(fd);
        else
            idle.push_back(fd);
    }
    ASSERT_TRUE(full);
    // Waits in line behind the idle ones while the watchdog keeps looking.
    EXPECT_EQ(ask(rig.path(), "a\n").bytes, "\"a\"\n");
    EXPECT_EQ(inodeOf(rig.path()), ours);
    for (int fd : idle)
        ::close(fd);
}

// Clients that hold their connections open, each in its own way, do not
// keep another from its answer: their deadline is far off, so only a bridge
// that serves them side by side answers it in time.
TEST(LauncherBridge, OneClientIsAnsweredWhileOthersHoldTheirConnections)
{
    const struct {
        const char* name;
        QByteArray sent;   // by each holder, which then neither ends nor reads
    } cases[] = {
        {"idle", {}},
        {"part of a line", "20 kg in"},
        {"a reply never read", "big\n"},
    };
    constexpr int holders = 20;   // more than the listening queue holds
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One script for all the cases: "big" gets 1 MiB (1 << 20), enough to leave the bridge
        // with unsent bytes while the holder does not read; other lines come back as JSON. The
        // deadline of ten minutes rules out that holders are simply timed out.
        Rig rig("function handle(l) { return l === 'big' ? 'x'.repeat(1 << 20) : JSON.stringify(l); }\n", 50ms,
                10min);
        ASSERT_TRUE(rig.startAndWait());
        std::vector<int> held;
        for (int i = 0; i < holders; ++i) {
            const int fd = connectTo(rig.path());
            ASSERT_GE(fd, 0);
            sendAll(fd, c.sent);
            held.push_back(fd);
        }
        // Asked while all twenty holders are still connected, so the answer has to come past them.
        EXPECT_EQ(ask(rig.path(), "a\n").bytes, "\"a\"\n");
        // Leaves out the "big" case, whose holders do have reply bytes waiting and would fail the
        // check below.
        if (c.sent.isEmpty() || !c.sent.endsWith('\n')) {
            // Still open, nothing sent back.
            for (int fd : held) {
                char byte;
                // Looks without waiting and without taking anything. -1 means open with nothing to
                // read; a close would give 0 and a sent byte 1.
                EXPECT_EQ(::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK), -1);
            }
        }
        for (int fd : held)
            ::close(fd);
    }
}

// The bridge holds a bounded number of connections; later ones wait in the
// listening queue, and once that is full too, a client is told at once.
TEST(LauncherBridge, HoldsAtMostSoManyConnections)
{
    constexpr std::size_t most = 4;
    Rig rig(echoScript, 50ms, 10min, most);
    ASSERT_TRUE(rig.startAndWait());
    const auto address = LauncherBridge::address(rig.path());
    std::vector<int> idle;
    bool full = false;
    // Far above what the bridge should take, so a bridge without a limit ends the loop with full
    // still false.
    while (!full && idle.size() < 1000) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        full = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0;
        if (full)
            ::close(fd);
        else
            idle.push_back(fd);
    }
    EXPECT_TRUE(full);
    // The queue takes one more than its length.
    EXPECT_LE(idle.size(), most + LauncherBridge::backlog + 1);
    for (int fd : idle)
        ::close(fd);
    // The ten-minute deadline cannot have freed a place here, so the bridge has to notice that the
    // idle clients hung up. That can take a moment, so the question is repeated.
    EXPECT_TRUE(waitUntil([&] { return ask(rig.path(), "a\n").bytes == "\"a\"\n"; }));
}

TEST(LauncherBridge, TwoBridgesOnOneRuntimeFolder)
{
    Rig first("function handle(l) { return 'first ' + l; }\n");
    ASSERT_TRUE(first.startAndWait());
    Rig second("function handle(l) { return 'second ' + l; }\n");
    // The second rig's script with the first rig's runtime folder: both bridges want the same
    // socket path, and the reply's first word tells which one answered.
    LauncherBridge::Setup setup = second.setup(first.runtime.path(), 50ms, 2s);
    second.bridge = std::make_unique<LauncherBridge>(setup);
    second.bridge->start();
    const QString path = first.path();
    // Asked several times so that the second bridge's watchdog has a chance to run and leave the
    // first one's socket alone.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ask(path, "a\n").bytes, "first a\n");

    // Frees the path; the second bridge, running all along, takes it at one of its looks without
    // being started again.
    first.bridge.reset();
    ASSERT_TRUE(waitUntil([&] { return ask(path, "a\n").bytes == "second a\n"; }));
    EXPECT_TRUE(second.bridge->used());
}

// An ending process's bridge leaves no socket file behind, so the next
// bridge takes the path at once; a file that is not its own stays.
TEST(LauncherBridge, AnEndTakesItsOwnSocketFileAlongAndNoOneElses)
{
    {
        Rig first("function handle(l) { return 'first ' + l; }\n");
        ASSERT_TRUE(first.startAndWait());
        const QString path = first.path();
        const ino_t firsts = inodeOf(path);
        Rig next("function handle(l) { return 'next ' + l; }\n");
        // Waits on the first rig's path with its own script, so the reply shows who serves.
        next.bridge = std::make_unique<LauncherBridge>(next.setup(first.runtime.path(), 50ms, 2s));
        next.bridge->start();
        EXPECT_EQ(ask(path, "a\n").bytes, "first a\n");

        // Called on a bridge that still exists, so the clean-up is the work of end() and not of
        // the destructor.
        first.bridge->end();
        // Holds in both good outcomes: the file is gone, which gives 0, or the next bridge has
        // already put its own there.
        EXPECT_NE(inodeOf(path), firsts);
        EXPECT_TRUE(waitUntil([&] { return ask(path, "a\n").bytes == "next a\n"; }));
    }
    {
        // Its watchdog would put its own file back only after an hour.
        Rig rig(echoScript, 1h);
        ASSERT_TRUE(rig.startAndWait());
        ASSERT_TRUE(QFile::remove(rig.path()));
        // Puts a foreign socket at the very path the bridge had bound. Going by the path alone,
        // end() would delete it; it has to recognise its own file.
        ForeignServer other(rig.path());
        const ino_t theirs = inodeOf(rig.path());

        rig.bridge->end();
        EXPECT_EQ(inodeOf(rig.path()), theirs);
        EXPECT_TRUE(isListening(rig.path()));
    }
}

TEST(LauncherBridge, SocketPathLimitIsThePlatformsOwn)
{
    // The 108 bytes include the terminating zero, so the longest path that fits has 107.
    ASSERT_EQ(sizeof(sockaddr_un::sun_path), 108u);
    QTemporaryDir base;
    const QString root = base.path();
    // The folder that makes the socket's path exactly `length` bytes long.
    auto folderFor = [&](int length) {
        // The path is root, a slash, the padding name, a slash and the socket name; the 2 stands
        // for the slashes. With a root of 20 bytes and the 15 of reckonette.sock, a length of 107
        // leaves 107 - 20 - 2 - 15 = 70 letters.
        const qsizetype name = length - root.size() - 2 - qsizetype(std::strlen(LauncherBridge::socketName));
        return QDir(root).filePath(QString(name, u'd'));
    };
    const QString fits = folderFor(107);
    const QString tooLong = folderFor(108);
    ASSERT_TRUE(QDir().mkpath(fits));
    ASSERT_TRUE(QDir().mkpath(tooLong));
    EXPECT_TRUE(LauncherBridge::address(QDir(fits).filePath(QLatin1String(LauncherBridge::socketName))));
    EXPECT_FALSE(LauncherBridge::address(QDir(tooLong).filePath(QLatin1String(LauncherBridge::socketName))));

    Rig rig(echoScript);
    rig.bridge = std::make_unique<LauncherBridge>(rig.setup(fits, 50ms, 2s));
    // Measured in encoded bytes, as sockaddr_un counts them, to confirm that the padding came out
    // right.
    ASSERT_EQ(QFile::encodeName(rig.path()).size(), 107);
    ASSERT_TRUE(rig.startAndWait());
    EXPECT_EQ(ask(rig.path(), "a\n").bytes, "\"a\"\n");

    rig.bridge = std::make_unique<LauncherBridge>(rig.setup(tooLong, 50ms, 2s));
    // Starting with a path that does not fit must be harmless: no file is made, and the reset
    // below returns without a thread to wait for.
    rig.bridge->start();
    rig.bridge.reset();   // nothing to listen on, nothing to wait for
    EXPECT_TRUE(QDir(tooLong).isEmpty());
}

TEST(LauncherBridge, NoSharedBridgeWhileTheDataFolderIsOverridden)
{
    QTemporaryDir runtime;
    const QByteArray oldHome = qgetenv("RECKONETTE_HOME");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // Being set is what counts: an empty value turns the shared bridge off just as a path does.
    for (const QByteArray& value : {QByteArray("/somewhere"), QByteArray()}) {
        qputenv("RECKONETTE_HOME", value);
        EXPECT_FALSE(LauncherBridge::startShared());
    }
    EXPECT_FALSE(LauncherBridge::sharedUsed());
    // The refusal comes before anything is created in the runtime folder.
    EXPECT_TRUE(QDir(runtime.path()).isEmpty());
    qputenv("RECKONETTE_HOME", oldHome);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

TEST(LauncherBridge, FetchGoesThroughTheHttpClient)
{
    LoopbackServer server;
    server.reply("/ok", {200, "hello \xc3\xa9", {}, false, true});
    server.reply("/empty", {200, {}, {}, false, true});
    server.reply("/latin", {200, "caf\xe9", {}, false, true});
    // The target would answer, so the null expected for "moved" shows that redirects are not
    // followed.
    server.reply("/moved", {301, {}, "Location: /ok\r\n", false, true});
    Rig rig(evalScript);
    ASSERT_TRUE(rig.startAndWait());
    const struct {
        const char* key;
        QString address;
        const char* body;
    } cases[] = {
        {"ok", server.url("/ok"), "\"hello é\""},
        {"empty", server.url("/empty"), "\"\""},
        {"missing", server.url("/missing"), "null"},
        {"latin", server.url("/latin"), "null"},
        {"moved", server.url("/moved"), "null"},
        {"file", QStringLiteral("file:///etc/hostname"), "null"},
        {"plain http elsewhere", QStringLiteral("http://example.invalid/"), "null"},
    };
    for (const auto& c : cases) {
        // The comma expression makes 'ok' the reply at once, while the callback stores the body
        // under the case's key later. Fetches thus overlap, and their results are collected in the
        // second loop.
        const QByteArray request = QStringLiteral("host.fetch('%1', function (b) { got['%2'] = b; }), 'ok'\n")
                                       .arg(c.address, QString::fromUtf8(c.key))
                                       .toUtf8();
        ASSERT_EQ(ask(rig.path(), request).bytes, "ok\n");
    }
    // An address that does not parse gets no callback at all, unlike the refused ones above, which
    // get null.
    ask(rig.path(), "host.fetch('not a url', function (b) { got.invalid = b; }), 'ok'\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QByteArray request = QStringLiteral("JSON.stringify(got['%1'])\n").arg(QString::fromUtf8(c.key)).toUtf8();
        QByteArray body;
        // Until the callback has run, the key is missing and JSON.stringify gives undefined, which
        // the script turns into text. A refused or failed fetch gives "null", so the two can be
        // told apart.
        EXPECT_TRUE(waitUntil([&] {
            body = ask(rig.path(), request).bytes;
            return body != "undefined\n";
        }));
        EXPECT_EQ(body, QByteArray(c.body) + "\n");
    }
    // Checked after the other results have arrived, which gives a wrongly made callback time to
    // show up.
    EXPECT_EQ(ask(rig.path(), "'invalid' in got\n").bytes, "false\n");
}

TEST(LauncherBridge, EndsWithoutWaitingForAFetchThatNeverAnswers)
{
    LoopbackServer server;
    server.reply("/stall", {200, {}, {}, true, true});
    Rig rig(evalScript);
    // Were the fetch waited for to its end, the bridge's end would hang.
    LauncherBridge::Setup setup = rig.setup(rig.runtime.path(), 50ms, 2s);
    // Ten times the time the test allows, so a bridge that sat out the fetch's own timeout would
    // fail the check at the end.
    setup.fetchLimits.timeout = 10 * hangLimit;
    rig.bridge = std::make_unique<LauncherBridge>(setup);
    ASSERT_TRUE(rig.startAndWait());
    const QByteArray request =
        QStringLiteral("host.fetch('%1', function (b) { got.late = b; }), 'ok'\n").arg(server.url("/stall")).toUtf8();
    ASSERT_EQ(ask(rig.path(), request).bytes, "ok\n");
    // Makes sure the request has reached the server; otherwise the bridge might be ended before
    // any fetch was under way.
    ASSERT_TRUE(server.waitForHits("/stall", 1, hangLimit));
    const auto start = Clock::now();
    rig.bridge.reset();
    EXPECT_LT(Clock::now() - start, TestSupport::hangLimit);
}

// The README's example, run as it stands against a bridge with the shipped
// scripts, prints what the README says it prints.
TEST(LauncherBridge, ReadmeExampleAnswers)
{
    QFile readme(QDir(QStringLiteral(RECKONETTE_SOURCE_DIR)).filePath(QStringLiteral("README.md")));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // The marker in the README ties the example to this test; the first sh block after it is run.
    const qsizetype marker = text.indexOf(QStringLiteral("<!-- A test runs this example"));
    ASSERT_GE(marker, 0);
    // Returns what lies between a fence and its closing one, with the last line feed kept, and
    // moves *end past the closing fence. With "```sh" found at 100 and the closing line feed at
    // 140, it takes 140 - 100 - 5 = 35 characters from 106, so up to and including 140. A missing
    // fence gives an empty string.
    auto block = [&](const QString& fence, qsizetype from, qsizetype* end) {
        const qsizetype start = text.indexOf(fence + u'\n', from);
        const qsizetype stop = text.indexOf(QStringLiteral("\n```"), start);
        if (start < 0 || stop < 0)
            return QString();
        *end = stop + 4;
        return text.mid(start + fence.size() + 1, stop - start - fence.size());
    };
    qsizetype end = 0;
    const QString command = block(QStringLiteral("```sh"), marker, &end);
    // Searches on from the end of the command block, so the output has to follow the command in
    // the README.
    const QString output = block(QStringLiteral("```json"), end, &end);
    ASSERT_FALSE(command.isEmpty());
    ASSERT_FALSE(output.isEmpty());

    Rig rig(QByteArray{});
    LauncherBridge::Setup setup = rig.setup(rig.runtime.path(), 3s, 2s);
    // Exchanges the rig's empty resources for the staged ones, so the shipped scripts answer.
    setup.resourceFolder = QStringLiteral(RECKONETTE_STAGED_RESOURCES);
    rig.bridge = std::make_unique<LauncherBridge>(setup);
    ASSERT_TRUE(rig.startAndWait());

    // The folder goes in through the command line: the bridge's thread runs.
    auto quoted = [](QByteArray text) { return "'" + text.replace("'", "'\\''") + "'"; };
    // The command passes through two shells, popen's and bash, so it is quoted as one word for the
    // first. A single quote inside closes the quoting, adds an escaped quote and opens it again:
    // it's becomes 'it'\''s'.
    const QByteArray line = "env XDG_RUNTIME_DIR=" + quoted(QFile::encodeName(rig.runtime.path())) + " bash -c "
        + quoted(command.toUtf8());
    FILE* pipe = ::popen(line.constData(), "r");
    ASSERT_TRUE(pipe);
    QByteArray printed;
    char chunk[4096];
    while (const size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
        printed.append(chunk, qsizetype(n));
    // pclose gives the command's exit status, so a missing tool shows up here and not just as
    // empty output.
    EXPECT_EQ(::pclose(pipe), 0) << "is socat installed? (scripts/deps.sh)";
    EXPECT_EQ(QString::fromUtf8(printed), output);
    EXPECT_TRUE(rig.bridge->used());
}

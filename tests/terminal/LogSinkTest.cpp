// SPDX-License-Identifier: MIT
// Our log lines go to the system log with their texts as they are, at
// their levels; Qt's own messages keep going where they went before.
#include "engine/LogSink.h"
#include "terminal/LauncherBridge.h"

#include "BridgeSupport.h"
#include "support/LogCapture.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <mutex>
#include <syslog.h>

namespace {

using namespace BridgeSupport;

Q_LOGGING_CATEGORY(lcOurs, "reckonette.test")
Q_LOGGING_CATEGORY(lcQt, "qt.test")
Q_LOGGING_CATEGORY(lcLookalike, "reckonettex.test")

struct Written {
    int priority;
    QString text;
};

std::mutex writtenMutex;
QList<Written> written;

void capture(int priority, const char* text)
{
    std::lock_guard lock(writtenMutex);
    written.append({priority, QString::fromUtf8(text)});
}

QList<Written> systemLog()
{
    std::lock_guard lock(writtenMutex);
    return written;
}

// The sink in front of a capture of what goes past it, while it lives.
class SinkRig {
public:
    SinkRig()
    {
        {
            std::lock_guard lock(writtenMutex);
            written.clear();
        }
        LogSink::install(capture);
    }
    ~SinkRig() { LogSink::uninstall(); }

    LogCapture passedOn;   // made first: the sink hands on to it
};

} // namespace

TEST(LogSink, OurCategoriesGoToTheSystemLogAtTheirLevelWithTheirTexts)
{
    // A percent sign and letters beyond ASCII come through as they are.
    const QString text = QStringLiteral("reckonette JS: Error: 100% sure, caf\u00e9 \u2192 %s");
    SinkRig rig;
    qCDebug(lcOurs, "%s", qUtf8Printable(text));
    qCInfo(lcOurs, "%s", qUtf8Printable(text));
    qCWarning(lcOurs, "%s", qUtf8Printable(text));
    qCCritical(lcOurs, "%s", qUtf8Printable(text));

    const QList<Written> lines = systemLog();
    ASSERT_EQ(lines.size(), 4);
    const int priorities[] = {LOG_DEBUG, LOG_INFO, LOG_WARNING, LOG_CRIT};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].priority, priorities[i]) << i;
        EXPECT_EQ(lines[i].text, text) << i;
    }
    EXPECT_TRUE(rig.passedOn.lines().isEmpty());
}

TEST(LogSink, EveryOtherMessageGoesOnToTheHandlerBefore)
{
    SinkRig rig;
    qWarning("plain warning");
    qCWarning(lcQt, "qt warning");
    qCWarning(lcLookalike, "lookalike warning");
    // A second install changes the writer only: nothing goes round twice.
    LogSink::install(capture);
    qCCritical(lcQt, "after a second install");

    EXPECT_TRUE(systemLog().isEmpty());
    const QList<LogCapture::Line> lines = rig.passedOn.lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].category, "default");
    EXPECT_EQ(lines[0].text, QStringLiteral("plain warning"));
    EXPECT_EQ(lines[1].category, "qt.test");
    EXPECT_EQ(lines[2].category, "reckonettex.test");
    EXPECT_EQ(lines[3].type, QtCriticalMsg);
    EXPECT_EQ(lines[3].text, QStringLiteral("after a second install"));
}

TEST(LogSink, OnlyCategoriesUnderReckonetteAreRouted)
{
    const struct {
        const char* category;
        bool routed;
    } cases[] = {
        {"reckonette.model", true}, {"reckonette.engine", true}, {"reckonette.", true}, {"reckonette", false},
        {"reckonettex.model", false}, {"default", false},          {"qt.qpa.xcb", false}, {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogSink::routes(c.category), c.routed) << (c.category ? c.category : "(none)");
}

// The launcher bridge's script exceptions reach the system log as before:
// one line "reckonette alfred JS: " and the exception, at warning level.
TEST(LogSink, TheBridgesScriptExceptionsReachTheSystemLog)
{
    SinkRig sink;
    Rig rig("function handle(line) { throw new Error('no ' + line); }\n");
    LauncherBridge::Setup setup = rig.setup(rig.runtime.path(), 50ms, 2s);
    setup.log = nullptr;
    rig.bridge = std::make_unique<LauncherBridge>(setup);
    ASSERT_TRUE(rig.startAndWait());
    EXPECT_EQ(ask(rig.path(), "2+2\n").bytes, LauncherBridge::failureReply() + '\n');
    ASSERT_TRUE(waitUntil([] { return !systemLog().isEmpty(); }));
    rig.bridge.reset();
    const QList<Written> lines = systemLog();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].priority, LOG_WARNING);
    EXPECT_EQ(lines[0].text, QStringLiteral("reckonette alfred JS: Error: no 2+2"));
}

// With no socket the launchers find nothing and nobody is shown why.
TEST(LogSink, ABridgeThatCannotListenSaysWhy)
{
    LogCapture log;
    Rig rig(echoScript);
    const QString missing = QDir(rig.runtime.path()).filePath(QStringLiteral("gone"));
    rig.bridge = std::make_unique<LauncherBridge>(rig.setup(missing, 10ms, 2s));
    rig.bridge->start();
    ASSERT_TRUE(waitUntil([] { return !LogCapture::texts("reckonette.terminal").isEmpty(); }));
    // The watchdog's later tries fail alike and stay unsaid; the folder,
    // once there, gets the socket.
    ASSERT_TRUE(QDir().mkpath(missing));
    ASSERT_TRUE(waitUntil([&] { return isListening(rig.bridge->socketPath()); }));
    const QStringList said = LogCapture::texts("reckonette.terminal");
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_EQ(said[0], QStringLiteral("reckonette: could not listen at ") + rig.bridge->socketPath()
                           + QStringLiteral(": No such file or directory"));
}

// SPDX-License-Identifier: MIT
// The real application on a private X server with a window manager: its
// window's level, going to the background and coming back where it was left,
// and ending on a signal right after typing. Input goes through the X server
// (xdotool).
#include "AppSession.h"

#include "support/ManagedFrame.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// The sheet window of a process (or its window of another title), once it
// is mapped; 0 while it is not.
qulonglong visibleWindow(const QProcess& process, const QString& title = QStringLiteral("reckonette"))
{
    const QString found = run(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--pid"),
                               QString::number(process.processId()), QStringLiteral("--name"),
                               QLatin1Char('^') + title + QLatin1Char('$')});
    return found.section(u'\n', 0, 0).toULongLong();
}

qulonglong activeWindow()
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).toULongLong();
}

// The window the X server sends keys to.
qulonglong keyboardWindow()
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).toULongLong();
}

QString property(qulonglong window, const QString& name)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), name});
}

// The client windows from bottom to top.
QList<qulonglong> stacking()
{
    const QString line = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<qulonglong> windows;
    for (const QString& word : line.section(u'#', 1).split(u',', Qt::SkipEmptyParts))
        windows.append(word.trimmed().toULongLong(nullptr, 16));
    return windows;
}

// Where the window manager has a window, as "x,y".
QString position(qulonglong window)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(window)})
        .section(QLatin1String("Position: "), 1)
        .section(u' ', 0, 0);
}

std::string text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Another program's window in the top-left corner, active; 0 when it did
// not come.
qulonglong anotherProgram(QProcess& program)
{
    program.start(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("other"),
                                               QStringLiteral("-geometry"), QStringLiteral("+0+0"),
                                               QStringLiteral("another program")});
    qulonglong window = 0;
    const bool shown = waitUntil([&] {
        window = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--name"), QStringLiteral("^other$")})
                     .section(u'\n', 0, 0)
                     .toULongLong();
        return window != 0;
    });
    if (!shown)
        return 0;
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
    return waitUntil([&] { return activeWindow() == window; }) ? window : 0;
}

void key(const char* keys)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
}

// The colour of one pixel of a window, as "#RRGGBB".
QString pixel(qulonglong window, int x, int y)
{
    const QString text = run(QStringLiteral("import"), {QStringLiteral("-window"), QString::number(window),
                                                         QStringLiteral("-crop"), QStringLiteral("1x1+%1+%2").arg(x).arg(y),
                                                         QStringLiteral("+repage"), QStringLiteral("-depth"), QStringLiteral("8"),
                                                         QStringLiteral("txt:-")});
    const qsizetype hash = text.lastIndexOf(u'#');
    return hash < 0 ? QString() : text.mid(hash, 7);
}

// A stored shortcut: the hot key is set, so quitting puts reckonette away.
constexpr QByteArrayView withShortcut = R"("hotkey": {"keyCode": 49, "modifiers": 1572864})";

} // namespace

TEST(Window, TheEnvironmentsLookWinsOverTheSettingsAtStart)
{
    struct LookCase {
        const char* mode;          // the settings' own choice
        const char* environment;   // RECKONETTE_APPEARANCE
        const char* paper;         // the sheet's paper in the first frames
    };
    const LookCase cases[] = {
        {"light", "dark", "#1E1E2E"},
        {"dark", "light", "#F2F2F4"},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.environment);
        AppSession session;
        // A settings file that is read, so the settings' look is applied at start.
        session.writeSettings({}, c.mode);
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("RECKONETTE_APPEARANCE"), QString::fromLatin1(c.environment));
        QProcess& app = session.start({}, environment);
        ASSERT_TRUE(AppSession::waitForWindow(app));
        qulonglong sheet = 0;
        ASSERT_TRUE(waitUntil([&] { return (sheet = visibleWindow(app)) != 0; }));
        EXPECT_TRUE(waitUntil([&] { return pixel(sheet, 200, 200) == QLatin1String(c.paper); }))
            << pixel(sheet, 200, 200).toStdString();
    }
}

TEST(Window, KeptOnTopStaysAboveAnotherProgramsWindow)
{
    AppSession session;
    session.writeSettings(R"("onTop": true)");
    QProcess& app = session.start();
    ASSERT_TRUE(AppSession::waitForWindow(app));
    qulonglong sheet = 0;
    ASSERT_TRUE(waitUntil([&] { return (sheet = visibleWindow(app)) != 0; }));
    ASSERT_TRUE(waitUntil([&] { return property(sheet, QStringLiteral("_NET_WM_STATE")).contains(u"_NET_WM_STATE_ABOVE"); }));

    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("other"), QStringLiteral("another program")});
    qulonglong foreign = 0;
    ASSERT_TRUE(waitUntil([&] {
        foreign = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                   QStringLiteral("--name"), QStringLiteral("^other$")})
                      .section(u'\n', 0, 0)
                      .toULongLong();
        return foreign != 0;
    }));
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(foreign)});
    run(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), QString::number(foreign)});
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == foreign; }));
    const QList<qulonglong> order = stacking();
    EXPECT_GT(order.indexOf(sheet), order.indexOf(foreign));
    EXPECT_GE(order.indexOf(foreign), 0);
    other.kill();
    other.waitForFinished();
}

TEST(Window, QuitWithAShortcutSetPutsEverythingAwayAndASecondStartBringsItBack)
{
    AppSession session;
    session.writeSettings(withShortcut.toByteArray());
    QProcess& app = session.start();
    ASSERT_TRUE(AppSession::waitForWindow(app));
    qulonglong sheet = 0;
    ASSERT_TRUE(waitUntil([&] { return (sheet = visibleWindow(app)) != 0 && activeWindow() == sheet; }));

    key("ctrl+q");
    ASSERT_TRUE(waitUntil([&] { return visibleWindow(app) == 0; }));
    EXPECT_EQ(app.state(), QProcess::Running);

    QProcess& again = session.start();
    ASSERT_TRUE(AppSession::waitForExit(again));
    EXPECT_EQ(again.exitCode(), 0);
    ASSERT_TRUE(waitUntil([&] { return visibleWindow(app) == sheet && activeWindow() == sheet; }));
}

TEST(Window, ASecondStartBringsBackAMinimisedWindow)
{
    AppSession session;
    QProcess& app = session.start();
    ASSERT_TRUE(AppSession::waitForWindow(app));
    qulonglong sheet = 0;
    ASSERT_TRUE(waitUntil([&] { return (sheet = visibleWindow(app)) != 0 && activeWindow() == sheet; }));
    run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(sheet)});
    ASSERT_TRUE(waitUntil([&] { return property(sheet, QStringLiteral("WM_STATE")).contains(u"Iconic"); }));

    QProcess& again = session.start();
    ASSERT_TRUE(AppSession::waitForExit(again));
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] {
        return property(sheet, QStringLiteral("WM_STATE")).contains(u"Normal") && activeWindow() == sheet;
    })) << property(sheet, QStringLiteral("WM_STATE")).toStdString();
}

TEST(Window, TheHotKeyBringsBackWhatQuitPutAway)
{
    AppSession session;
    session.writeSettings(withShortcut.toByteArray());   // Ctrl+Alt+Space
    QProcess& app = session.start();
    ASSERT_TRUE(AppSession::waitForWindow(app));
    qulonglong sheet = 0;
    ASSERT_TRUE(waitUntil([&] { return (sheet = visibleWindow(app)) != 0 && activeWindow() == sheet; }));
    key("ctrl+q");
    ASSERT_TRUE(waitUntil([&] { return visibleWindow(app) == 0; }));
    key("ctrl+alt+space");
    ASSERT_TRUE(waitUntil([&] { return visibleWindow(app) == sheet && activeWindow() == sheet; }));
}

TEST(Window, ComesBackWhereItWasLeft)
{
    AppSession session;
    session.writeSettings(withShortcut.toByteArray());   // Ctrl+Alt+Space; quitting puts it away
    QProcess& app = session.start();
    ASSERT_TRUE(AppSession::waitForWindow(app));
    qulonglong sheet = 0;
    ASSERT_TRUE(waitUntil([&] { return (sheet = visibleWindow(app)) != 0 && activeWindow() == sheet; }));
    // Away from the middle of the screen, where the window manager puts a
    // window that does not say where it goes.
    const QPoint place(60, 80);
    run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(sheet), QString::number(place.x()),
                                    QString::number(place.y())});
    QRect left;
    ASSERT_TRUE(waitUntil([&] { return (left = TestSupport::managedFrame(sheet)).topLeft() == place; }));

    struct Return {
        const char* way;
        const char* away;                // keys that put the window away
        std::function<void()> back;
    };
    const Return returns[] = {
        {"the hot key twice", "ctrl+alt+space", [] { key("ctrl+alt+space"); }},
        {"closed, then the hot key", "ctrl+w", [] { key("ctrl+alt+space"); }},
        {"quit, then a second start", "ctrl+q", [&] { AppSession::waitForExit(session.start()); }},
    };
    for (const Return& r : returns) {
        SCOPED_TRACE(r.way);
        key(r.away);
        ASSERT_TRUE(waitUntil([&] { return visibleWindow(app) == 0; }));
        r.back();
        // Closing ends the native window: the window comes back in a new one.
        ASSERT_TRUE(waitUntil([&] { return (sheet = visibleWindow(app)) != 0 && activeWindow() == sheet; }));
        QRect frame;
        ASSERT_TRUE(waitUntil([&] { return !(frame = TestSupport::managedFrame(sheet)).isEmpty(); }));
        EXPECT_EQ(text(frame), text(left));
    }
}

TEST(Window, QuitWithoutAShortcutEnds)
{
    AppSession session;
    QProcess& app = session.start();
    ASSERT_TRUE(AppSession::waitForWindow(app));
    qulonglong sheet = 0;
    ASSERT_TRUE(waitUntil([&] { return (sheet = visibleWindow(app)) != 0 && activeWindow() == sheet; }));
    key("ctrl+q");
    ASSERT_TRUE(AppSession::waitForExit(app));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

TEST(Window, ASignalRightAfterTypingKeepsTheTyping)
{
    AppSession session;
    QProcess& app = session.start();
    ASSERT_TRUE(AppSession::waitForWindow(app));
    qulonglong sheet = 0;
    ASSERT_TRUE(waitUntil([&] { return (sheet = visibleWindow(app)) != 0 && activeWindow() == sheet; }));
    const QString settings = QDir(session.dataFolder()).filePath(QStringLiteral("settings.json"));

    key("ctrl+End");
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("12 + 30")});
    // Keys are handled in order: once the text-size key has written the
    // settings, the typing before it is in the sheet.
    key("ctrl+equal");
    ASSERT_TRUE(waitUntil([&] {
        QFile file(settings);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("\"fontSize\": 14");
    }));
    AppSession::terminate(app);
    ASSERT_TRUE(AppSession::waitForExit(app));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(session.sheetText().endsWith(QStringLiteral("12 + 30"))) << session.sheetText().toStdString();
}

// Keys typed the moment a fresh window has the keyboard, as fast as XTest
// sends them, all reach the sheet: the text view exists and holds the
// window's focus before the window is mapped. Keys sent before the window
// manager hands the window the keyboard go to the manager's own window.
TEST(Window, KeysTypedTheMomentAFreshWindowHasTheKeyboardAllReachTheSheet)
{
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        AppSession session;
        QDir(session.dataFolder()).mkpath(QStringLiteral("sheets"));
        QFile empty(QDir(session.dataFolder()).filePath(QStringLiteral("sheets/empty.txt")));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();
        QProcess& app = session.start();
        qulonglong sheet = 0;
        ASSERT_TRUE(waitUntil([&] { return (sheet = visibleWindow(app)) != 0 && keyboardWindow() == sheet; }));

        const QStringList lines = {QStringLiteral("r%1l1 = 11 * 33").arg(round), QStringLiteral("r%1l2 = 2 + 5").arg(round)};
        for (const QString& line : lines) {
            if (&line != &lines.first())
                key("Return");
            run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), line});
        }
        const QString typed = lines.join(u'\n');
        EXPECT_TRUE(waitUntil([&] { return session.sheetText() == typed; })) << session.sheetText().toStdString();
        AppSession::terminate(app);
        ASSERT_TRUE(AppSession::waitForExit(app));
    }
}

// The start-up report names the first frame that holds the sheet's answers
// also when they come after the window is up and change only the view.
TEST(Window, TheStartReportSeesAnswersThatComeAfterTheWindow)
{
    AppSession session;
    const QDir data(session.dataFolder());
    ASSERT_TRUE(data.mkpath(QStringLiteral("sheets")));
    // A long unfinished sum: the window shows before the engine has read it
    // every way it can (a second or two), and the message it then has
    // changes nothing but the view's answers.
    QFile sheet(data.filePath(QStringLiteral("sheets/long.txt")));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write(QByteArray("1+").repeated(500000));
    sheet.close();
    QFile pointer(data.filePath(QStringLiteral("current-sheet")));
    ASSERT_TRUE(pointer.open(QIODevice::WriteOnly));
    pointer.write("long");
    pointer.close();
    QProcess& app = session.start();
    ASSERT_TRUE(AppSession::waitForWindow(app));
    EXPECT_TRUE(AppSession::waitForLine(app, "reckonette: first frame with answers"));
}

TEST(Window, QuietStartsLeaveTheKeyboardWithAnotherProgram)
{
    struct QuietStart {
        const char* variable;
        const char* value;
        QStringList arguments;
        const char* window;   // the window it shows
    };
    const QuietStart starts[] = {
        {"RECKONETTE_BACKGROUND", "1", {}, "reckonette"},
        {"RECKONETTE_SETTINGS", "", {QStringLiteral("--for-alfred")}, "settings"},
    };
    for (const QuietStart& start : starts) {
        SCOPED_TRACE(start.variable);
        QProcess other;
        const qulonglong foreign = anotherProgram(other);
        ASSERT_NE(foreign, 0u);

        AppSession session;
        QProcessEnvironment environment;
        environment.insert(QString::fromLatin1(start.variable), QString::fromLatin1(start.value));
        QProcess& app = session.start(start.arguments, environment);
        qulonglong shown = 0;
        ASSERT_TRUE(waitUntil([&] { return (shown = visibleWindow(app, QString::fromLatin1(start.window))) != 0; }));

        // The window manager takes requests in order: once it has moved the
        // other program's window, it has done all it was going to do about
        // the new one, focus included.
        const QString before = position(foreign);
        run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(foreign), QStringLiteral("30"),
                                        QStringLiteral("40")});
        ASSERT_TRUE(waitUntil([&] { return position(foreign) != before; }));
        EXPECT_EQ(activeWindow(), foreign);
        EXPECT_NE(activeWindow(), shown);
        other.kill();
        other.waitForFinished();
    }
}

// SPDX-License-Identifier: MIT
// The hot key on a real X server, pressed with xdotool. Run through
// tests/support/x11-session, which starts a private server.
#include "settings/KeyLayout.h"
#include "settings/ShortcutRecorder.h"
#include "settings/ShortcutText.h"
#include "settings/X11Hotkey.h"
#include "settings/X11Server.h"

#include "model/Defaults.h"
#include "model/Keys.h"
#include "model/Preferences.h"

#include "support/TestSupport.h"
#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

constexpr std::uint64_t command = Keys::command, option = Keys::option, control = Keys::control,
                        shift = Keys::shift;
constexpr Shortcut ctrlAltSpace{49, command | option};
constexpr Shortcut ctrlAltK{40, command | option};
constexpr int deadlineMs = TestSupport::hangMs;

// Presses keys the way a person would, through the X server.
bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool key(const char* keys)
{
    return xdotool({QStringLiteral("key"), QString::fromLatin1(keys)});
}

class X11HotkeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(m_hotkey.available());
        Hotkey::setAction([this] { ++m_presses; });
    }
    void TearDown() override { Hotkey::setAction({}); }

    // Presses `keys` and waits for the action; true when it ran exactly once.
    bool pressRunsOnce(const char* keys)
    {
        const int before = m_presses;
        if (!key(keys) || !QTest::qWaitFor([&] { return m_presses > before; }, deadlineMs))
            return false;
        // A later press that does nothing cannot be waited for; one that does
        // arrives after anything the first one queued.
        return m_presses == before + 1;
    }

    X11Hotkey m_hotkey;
    int m_presses = 0;
};

// A key pressed in one of our windows while the hot key lets go of it.
class KeyCatcher : public QWidget {
public:
    std::vector<std::pair<quint32, Qt::KeyboardModifiers>> presses;

protected:
    void keyPressEvent(QKeyEvent* event) override { presses.emplace_back(event->nativeScanCode(), event->modifiers()); }
};

// Counts what the server sends the application for one key, whichever
// window takes it.
class ServerKeys : public QAbstractNativeEventFilter {
public:
    explicit ServerKeys(std::uint8_t keycode) : m_keycode(keycode) { qApp->installNativeEventFilter(this); }
    ~ServerKeys() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t type = event->response_type & 0x7f;
        if ((type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)
            && reinterpret_cast<const xcb_key_press_event_t*>(event)->detail == m_keycode)
            ++(type == XCB_KEY_PRESS ? presses : releases);
        return false;
    }

    int presses = 0;
    int releases = 0;

private:
    std::uint8_t m_keycode;
};

void showActive(QWidget& window)
{
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, deadlineMs));
}

} // namespace

TEST_F(X11HotkeyTest, ThePressedCombinationTogglesTheWindow)
{
    QWidget window;
    Hotkey::setAction([&] { window.setVisible(!window.isVisible()); });
    ASSERT_TRUE(m_hotkey.registerShortcut(ctrlAltSpace));
    ASSERT_TRUE(key("ctrl+alt+space"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, deadlineMs));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, deadlineMs));
    ASSERT_TRUE(key("ctrl+alt+space"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, deadlineMs));
}

TEST_F(X11HotkeyTest, EachCombinationByItsPlaceAndModifiers)
{
    struct Case {
        Shortcut shortcut;
        const char* keys;
    };
    const Case cases[] = {
        {{40, control}, "super+k"},
        {{96, command | shift}, "ctrl+shift+F5"},
        {{36, option}, "alt+Return"},
        {{12, command | option}, "ctrl+alt+q"},
        {{123, command | shift | option}, "ctrl+shift+alt+Left"},
        // Bits that stand for nothing here do not stop the grab.
        {{49, command | option | 0x10000 | 0x800000}, "ctrl+alt+space"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(m_hotkey.registerShortcut(c.shortcut));
        EXPECT_TRUE(pressRunsOnce(c.keys));
    }
    // Registering again replaces the combination: the old one does nothing,
    // the same one twice still runs once.
    ASSERT_TRUE(m_hotkey.registerShortcut(ctrlAltK));
    ASSERT_TRUE(m_hotkey.registerShortcut(ctrlAltK));
    ASSERT_TRUE(key("ctrl+alt+space"));
    ASSERT_TRUE(key("ctrl+k"));          // Alt missing: not ours
    EXPECT_TRUE(pressRunsOnce("ctrl+alt+k"));
    EXPECT_EQ(m_presses, int(std::size(cases)) + 1);
    EXPECT_TRUE(m_hotkey.registerShortcut(std::nullopt));
    ASSERT_TRUE(key("ctrl+alt+k"));
    ASSERT_TRUE(m_hotkey.registerShortcut(ctrlAltSpace));
    EXPECT_TRUE(pressRunsOnce("ctrl+alt+space"));
    EXPECT_EQ(m_presses, int(std::size(cases)) + 2);
}

TEST_F(X11HotkeyTest, CapsLockAndNumLockDoNotMatter)
{
    ASSERT_TRUE(m_hotkey.registerShortcut(ctrlAltK));
    for (const char* lock : {"Num_Lock", "Caps_Lock", "Num_Lock", "Caps_Lock"}) {
        SCOPED_TRACE(lock);
        ASSERT_TRUE(key(lock));
        EXPECT_TRUE(pressRunsOnce("ctrl+alt+k"));
    }
}

TEST_F(X11HotkeyTest, AHeldKeyRunsTheActionOnce)
{
    ASSERT_TRUE(m_hotkey.registerShortcut(ctrlAltSpace));
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+space")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_presses == 1; }, deadlineMs));
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("space")}));
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt")}));
    EXPECT_TRUE(pressRunsOnce("ctrl+alt+space"));

    // Auto-repeat, as the server sends it while the key is held: presses a
    // few dozen milliseconds apart and one release at the end. Handed to the
    // filter directly, since a test server's repeat cannot be timed.
    const auto root = X11Server::connection()->root;
    const auto send = [&](std::uint8_t type, std::uint32_t time) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = 65;
        event.time = time;
        event.root = root;
        event.event = root;
        event.state = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2;   // Num Lock on
        m_hotkey.nativeEventFilter("xcb_generic_event_t", &event, nullptr);
    };
    const int before = m_presses;
    send(XCB_KEY_PRESS, 1000);
    for (std::uint32_t time = 1660; time < 3000; time += 40)
        send(XCB_KEY_PRESS, time);
    send(XCB_KEY_RELEASE, 3000);
    send(XCB_KEY_PRESS, 3100);
    // A release that never came: a press long after the last one is new.
    send(XCB_KEY_PRESS, 9000);
    // The server's clock wraps around.
    send(XCB_KEY_RELEASE, 9100);
    send(XCB_KEY_PRESS, 4294967290u);
    send(XCB_KEY_PRESS, 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_presses == before + 4; }, deadlineMs));
    EXPECT_TRUE(pressRunsOnce("ctrl+alt+space"));
    EXPECT_EQ(m_presses, before + 5);
}

TEST_F(X11HotkeyTest, HoldingTheCombinationWhileTheServerRepeatsItTogglesOnce)
{
    ASSERT_TRUE(m_hotkey.registerShortcut(ctrlAltSpace));
    // Auto-repeat on, as on a desktop: each repeat comes as a release and a
    // press of the held key.
    xcb_connection_t* c = X11Server::connection()->connection;
    const std::uint32_t repeat = XCB_AUTO_REPEAT_MODE_ON;
    std::free(xcb_request_check(c, xcb_change_keyboard_control_checked(c, XCB_KB_AUTO_REPEAT_MODE, &repeat)));

    ServerKeys space(65);
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+space")}));
    // Held until the server has repeated it a few times.
    const bool repeated = QTest::qWaitFor([&] { return space.presses >= 6; }, deadlineMs);
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("space")}));
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt")}));
    ASSERT_TRUE(repeated) << space.presses << " presses";
    ASSERT_TRUE(QTest::qWaitFor([&] { return space.releases == space.presses; }, deadlineMs));
    EXPECT_GT(space.releases, 1);   // the repeat's releases reached the hot key too

    // A press after it runs once more, after anything the held one queued.
    EXPECT_TRUE(pressRunsOnce("ctrl+alt+space"));
    EXPECT_EQ(m_presses, 2);
}

TEST_F(X11HotkeyTest, ACombinationAnotherProgramHoldsIsRefused)
{
    // Another client takes Ctrl+Alt+K, but only with Num Lock on: our first
    // grabs succeed before the refusal and must be let go again.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const std::uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    const auto grab = [&](std::uint16_t modifiers) {
        xcb_generic_error_t* error = xcb_request_check(
            other, xcb_grab_key_checked(other, 0, root, modifiers, 45, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool taken = error == nullptr;
        std::free(error);
        return taken;
    };
    ASSERT_TRUE(grab(ctrlAlt | XCB_MOD_MASK_2));

    EXPECT_FALSE(m_hotkey.registerShortcut(ctrlAltK));
    EXPECT_TRUE(m_hotkey.heldElsewhere(ctrlAltK));
    EXPECT_FALSE(m_hotkey.heldElsewhere(ctrlAltSpace));
    EXPECT_TRUE(grab(ctrlAlt));                      // nothing of ours was left behind
    EXPECT_TRUE(grab(ctrlAlt | XCB_MOD_MASK_LOCK));

    // Our own registration is not someone else's.
    ASSERT_TRUE(m_hotkey.registerShortcut(ctrlAltSpace));
    EXPECT_FALSE(m_hotkey.heldElsewhere(ctrlAltSpace));
    // Once the other program lets go (a round trip makes sure the server
    // has done so), the combination is ours to take.
    std::free(xcb_request_check(other, xcb_ungrab_key_checked(other, XCB_GRAB_ANY, root, XCB_MOD_MASK_ANY)));
    EXPECT_TRUE(m_hotkey.registerShortcut(ctrlAltK));
    xcb_disconnect(other);
}

TEST_F(X11HotkeyTest, SuspendedTheKeysReachTheFocusedWindow)
{
    KeyCatcher window;
    showActive(window);
    ASSERT_TRUE(m_hotkey.registerShortcut(ctrlAltSpace));
    m_hotkey.setSuspended(true);
    ASSERT_TRUE(key("ctrl+alt+space"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.presses.empty() && window.presses.back().first == 65; }, deadlineMs));
    EXPECT_EQ(window.presses.back().second, Qt::ControlModifier | Qt::AltModifier);
    // Registered while suspended: taken once the suspension ends.
    EXPECT_TRUE(m_hotkey.registerShortcut(ctrlAltK));
    m_hotkey.setSuspended(false);
    EXPECT_TRUE(pressRunsOnce("ctrl+alt+k"));
    EXPECT_EQ(m_presses, 1);
}

TEST_F(X11HotkeyTest, TheRecorderTakesTheStoredCombinationAndANewOne)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    Preferences prefs(dir.path(), defaults);
    // The settings come first at start; the hot key installed after them
    // takes their shortcut at once.
    prefs.setHotkey(ctrlAltSpace);
    Hotkey::install(&m_hotkey);
    EXPECT_TRUE(pressRunsOnce("ctrl+alt+space"));

    QWidget window;
    auto* recorder = new ShortcutRecorder(prefs, &window);
    showActive(window);
    // The stored combination reaches the recorder, not the hot key.
    recorder->start();
    ASSERT_TRUE(key("ctrl+alt+space"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->isRecording(); }, deadlineMs));
    EXPECT_EQ(recorder->warning(), nullptr);
    EXPECT_EQ(prefs.hotkey(), ctrlAltSpace);

    recorder->start();
    ASSERT_TRUE(key("ctrl+alt+k"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->isRecording(); }, deadlineMs));
    EXPECT_EQ(prefs.hotkey(), ctrlAltK);
    EXPECT_EQ(recorder->label(), QStringLiteral("Ctrl+Alt+K"));
    ASSERT_TRUE(key("ctrl+alt+space"));   // let go of
    EXPECT_TRUE(pressRunsOnce("ctrl+alt+k"));
    EXPECT_EQ(m_presses, 2);

    Hotkey::install(nullptr);
    Hotkey::shared().registerShortcut(std::nullopt);
}

TEST_F(X11HotkeyTest, KeysAreNamedByTheServersLayout)
{
    const KeyLayout* layout = KeyLayout::current();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(ShortcutRecorder::unavailableNote(), QString());
    EXPECT_EQ(ShortcutText::keyName(0, layout), QStringLiteral("A"));
    EXPECT_EQ(ShortcutText::keyName(12, layout), QStringLiteral("Q"));
    EXPECT_EQ(ShortcutText::keyName(43, layout), QStringLiteral(","));
    EXPECT_EQ(ShortcutText::keyName(76, layout), QStringLiteral("Enter"));
    EXPECT_EQ(ShortcutText::display(Shortcut{17, command | control | shift}), QStringLiteral("Ctrl+Shift+Super+T"));
}

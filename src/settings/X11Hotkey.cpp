// SPDX-License-Identifier: MIT
#include "settings/X11Hotkey.h"

#include "model/Keys.h"
#include "settings/KeyPositions.h"
#include "settings/Log.h"
#include "settings/ShortcutText.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>

namespace {

constexpr std::uint8_t badAccess = 10;

// A held key repeats its press every few dozen milliseconds after a delay
// of well under a second; a press that long after the last one, with no
// release seen, is a new press whose release went astray.
constexpr std::uint32_t repeatWindowMs = 2000;
// The server's repeat sends a release and a press of the held key at once,
// both stamped with the time it sent them at (the clock may tick between
// the two); no hand lets go of a key and presses it again that fast.
constexpr std::uint32_t repeatPairMs = 1;

} // namespace

X11Hotkey::X11Hotkey()
    : m_server(X11Server::connection())
{
    if (!m_server)
        return;
    m_masks = X11Server::masks(*m_server);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Hotkey::~X11Hotkey()
{
    if (Hotkey::installed() == this)
        Hotkey::install(nullptr);
    releaseHeld();
    if (m_server)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11Hotkey::registerShortcut(const std::optional<Shortcut>& shortcut)
{
    releaseHeld();
    m_wanted = shortcut;
    if (!shortcut || m_suspended)
        return true;
    // Nothing shows that the shortcut does nothing now.
    const auto keys = [&shortcut] { return ShortcutText::display(*shortcut).toUtf8(); };
    const auto grab = grabFor(*shortcut);
    if (!grab) {
        qCWarning(lcSettings, "reckonette: the global shortcut %s cannot be set: %s", keys().constData(),
                  m_server ? "no key gives it on this keyboard" : "there is no X server to set it on");
        return false;
    }
    if (const auto error = take(*grab)) {
        qCWarning(lcSettings, "reckonette: the X server refused the global shortcut %s (X error %d%s)",
                  keys().constData(), int(*error), *error == badAccess ? ": another program holds it" : "");
        return false;
    }
    m_held = grab;
    return true;
}

void X11Hotkey::setSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    if (suspended)
        releaseHeld();
    else
        registerShortcut(m_wanted);
}

bool X11Hotkey::heldElsewhere(const Shortcut& shortcut)
{
    const auto grab = grabFor(shortcut);
    if (!grab || grab == m_held)
        return false;
    const auto error = take(*grab);
    if (!error)
        release(*grab);
    return error == badAccess;
}

std::optional<X11Hotkey::Grab> X11Hotkey::grabFor(const Shortcut& shortcut) const
{
    const auto keycode = KeyPositions::xKeycode(shortcut.keyCode);
    if (!m_server || !keycode)
        return std::nullopt;
    // Bits beyond the four have nothing to stand for on X and are dropped.
    std::uint16_t modifiers = 0;
    if (shortcut.modifiers & Keys::command)
        modifiers |= m_masks.control;
    if (shortcut.modifiers & Keys::option)
        modifiers |= m_masks.alt;
    if (shortcut.modifiers & Keys::control)
        modifiers |= m_masks.super;
    if (shortcut.modifiers & Keys::shift)
        modifiers |= m_masks.shift;
    return Grab{*keycode, modifiers};
}

std::array<std::uint16_t, 4> X11Hotkey::lockStates() const
{
    // The server matches the state exactly, so each combination of Caps Lock
    // and Num Lock needs a grab of its own.
    return {0, m_masks.capsLock, m_masks.numLock, std::uint16_t(m_masks.capsLock | m_masks.numLock)};
}

std::optional<std::uint8_t> X11Hotkey::take(const Grab& grab)
{
    const auto locks = lockStates();
    xcb_connection_t* c = m_server->connection;
    for (std::size_t i = 0; i < locks.size(); ++i) {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(c, 0, m_server->root, grab.modifiers | locks[i],
                                                              grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            const std::uint8_t code = error->error_code;
            std::free(error);
            for (std::size_t j = 0; j < i; ++j)
                xcb_ungrab_key(c, grab.keycode, m_server->root, grab.modifiers | locks[j]);
            xcb_flush(c);
            return code;
        }
    }
    return std::nullopt;
}

void X11Hotkey::release(const Grab& grab)
{
    xcb_connection_t* c = m_server->connection;
    for (const std::uint16_t lock : lockStates())
        xcb_ungrab_key(c, grab.keycode, m_server->root, grab.modifiers | lock);
    xcb_flush(c);
}

void X11Hotkey::releaseHeld()
{
    if (m_held)
        release(*m_held);
    m_held.reset();
    m_down = false;
    m_lastRelease.reset();
}

bool X11Hotkey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_held || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (key->event != m_server->root || key->detail != m_held->keycode)
        return false;
    if (type == XCB_KEY_RELEASE) {
        // Maybe the first half of a repeat: the press that follows tells.
        m_down = false;
        m_lastRelease = key->time;
        return false;
    }
    const std::uint16_t counted = m_masks.shift | m_masks.control | m_masks.alt | m_masks.super;
    if ((key->state & counted) != m_held->modifiers)
        return false;
    const bool held = m_down && std::uint32_t(key->time - m_lastPress) < repeatWindowMs;
    const bool repeatPair = m_lastRelease && std::uint32_t(key->time - *m_lastRelease) <= repeatPairMs;
    const bool repeat = held || repeatPair;
    m_lastRelease.reset();
    m_down = true;
    m_lastPress = key->time;
    if (!repeat)
        Hotkey::pressed();
    // Qt still sees the press, so it keeps the press's time as the user's
    // last input, and a window the action shows may take the focus.
    return false;
}

// SPDX-License-Identifier: MIT
#pragma once

#include "model/Hotkey.h"
#include "settings/X11Server.h"

#include <QAbstractNativeEventFilter>

#include <array>
#include <cstdint>
#include <optional>

// The global hot key on the X server: a passive grab of the combination on
// the root window, whatever Caps Lock and Num Lock are doing. A press runs
// Hotkey's action on a later turn of the main thread's event loop; the
// presses (and the releases paired with them) that auto-repeat sends while
// the key is held run nothing more.
// Off X11 (offscreen, or Wayland without XWayland) every registration
// fails. Main thread only; make it after the QGuiApplication, then
// Hotkey::install it.
class X11Hotkey final : public Hotkey, public QAbstractNativeEventFilter {
public:
    X11Hotkey();
    ~X11Hotkey() override;
    X11Hotkey(const X11Hotkey&) = delete;
    X11Hotkey& operator=(const X11Hotkey&) = delete;

    // The application's hot key when it is one of these.
    static X11Hotkey* installed() { return dynamic_cast<X11Hotkey*>(Hotkey::installed()); }

    // Whether there is an X server to take keys on.
    bool available() const { return m_server.has_value(); }

    bool registerShortcut(const std::optional<Shortcut>& shortcut) override;

    // While suspended the combination is let go, so its keys reach the
    // application (the shortcut recorder takes them); it is taken again
    // after. A registration meanwhile is remembered and reported taken.
    void setSuspended(bool suspended);

    // Whether another program holds the combination on the X server (it
    // refuses our grab). Our own registration does not count.
    bool heldElsewhere(const Shortcut& shortcut);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;
        friend bool operator==(const Grab&, const Grab&) = default;
    };
    std::optional<Grab> grabFor(const Shortcut& shortcut) const;
    std::array<std::uint16_t, 4> lockStates() const;
    // Grabs every lock variant; on a refusal lets go of those taken and
    // gives the X error code (10 when another client holds one).
    std::optional<std::uint8_t> take(const Grab& grab);
    void release(const Grab& grab);
    void releaseHeld();

    std::optional<X11Server::Connection> m_server;
    X11Server::Masks m_masks;
    std::optional<Shortcut> m_wanted;   // the registered combination, kept over a suspension
    std::optional<Grab> m_held;         // what the server has given us now
    bool m_suspended = false;
    bool m_down = false;                // the held key has not been released yet
    std::uint32_t m_lastPress = 0;      // server time of the last press, repeats included
    std::optional<std::uint32_t> m_lastRelease;   // of the held key, when no press followed yet
};

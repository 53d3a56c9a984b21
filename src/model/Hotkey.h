// SPDX-License-Identifier: MIT
#pragma once

#include "model/Shortcut.h"

#include <functional>
#include <optional>

// The global hot key, as the settings see it. The settings subsystem owns the
// real one and installs it when the application starts; until then every
// registration is accepted and does nothing.
class Hotkey {
public:
    virtual ~Hotkey() = default;

    // Removes the combination registered before, then registers `shortcut`
    // as the application's one global hot key. True when the desktop took it;
    // no shortcut only clears, and gives true.
    virtual bool registerShortcut(const std::optional<Shortcut>& shortcut) = 0;

    // The application's hot key: it keeps the shortcut last registered
    // through it and hands every registration to the installed hot key, so
    // the settings may register before the real one is installed.
    static Hotkey& shared();
    // Not owned; it must outlive its use. The shortcut last registered
    // through shared() is registered on it at once, so the order of start-up
    // does not matter. Null puts the do-nothing one back. Main thread only.
    static void install(Hotkey* hotkey);
    // The hot key installed now, if any.
    static Hotkey* installed();

    // What a press of the hot key does; the application sets it at start,
    // replacing any earlier action.
    static void setAction(std::function<void()> action);
    // The installed hot key calls this on each press; the action runs on a
    // later turn of the main thread's event loop. Safe from any thread.
    static void pressed();
};

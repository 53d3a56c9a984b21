// SPDX-License-Identifier: MIT
#pragma once

#include "model/Shortcut.h"
#include "settings/KeyLayout.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// Who already holds a combination, asked in this order before the recorder
// takes it. Each gives the holder's name, or none.
struct ClashLookups {
    using Lookup = std::function<std::optional<QString>(const Shortcut&)>;
    Lookup desktop;   // the desktop's own shortcuts
    Lookup program;   // another program's global shortcut
    const KeyLayout* layout = nullptr;   // names the keys in the warnings

    // This session's desktop, the X server's answer and the launchers' files.
    static ClashLookups forThisSession();
};

// What one key press does while the shortcut recorder listens.
struct RecorderDecision {
    enum class Action {
        Listen,      // beep and keep listening
        Stop,        // stop; nothing changes
        Clear,       // clear the shortcut, then stop
        Unchanged,   // stop: the stored combination was pressed again
        Store,       // stop, then store the candidate
        Warn,        // stop, then ask before storing the candidate
    };
    Action action = Action::Listen;
    Shortcut candidate;
    QString title;    // the warning's
    QString detail;

    friend bool operator==(const RecorderDecision&, const RecorderDecision&) = default;
};

// `key` is the pressed key's stored key code (none for a key a shortcut
// cannot keep), `mods` its modifier bits (shift, control, option, command
// only); `stored` the shortcut in the settings now.
RecorderDecision decide(std::optional<std::uint32_t> key, std::uint64_t mods, const std::optional<Shortcut>& stored,
                        const ClashLookups& lookups);

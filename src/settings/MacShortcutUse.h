// SPDX-License-Identifier: MIT
#pragma once

#include "model/Shortcut.h"

#include <QString>

#include <cstdint>
#include <optional>

// Who already holds a combination among the hot keys that macOS and two
// launchers (Alfred and Raycast) keep in property-list files under a home
// folder. Every call reads the files afresh; a file, folder or value that
// cannot be read, or is not shaped as expected, is skipped. Nothing here
// fails. On Linux these files do not exist and every answer is none.
class MacShortcutUse {
public:
    // The user's home folder: preferences live in Library/Preferences below it.
    explicit MacShortcutUse(QString home);

    // The system's keyboard shortcuts: the user's own, their factory
    // settings, and those that cannot be turned off.
    std::optional<QString> systemUse(const Shortcut& shortcut) const;
    // Alfred's hot key, its clipboard hot key, and its workflows' triggers.
    std::optional<QString> alfredUse(const Shortcut& shortcut) const;
    // Raycast's global hot key.
    std::optional<QString> raycastUse(const Shortcut& shortcut) const;

    // Another program's key code and modifiers against ours: equal keys,
    // and modifiers equal but for caps lock, keypad and function.
    static bool matches(std::int64_t keyCode, std::int64_t modifiers, const Shortcut& ours);

private:
    QString m_home;
};

// SPDX-License-Identifier: MIT
#pragma once

#include "model/Shortcut.h"
#include "settings/KeyLayout.h"

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

// The global shortcut as people read it: "Ctrl+Alt+Space". Keys with names
// of their own (Space, Return, the arrows, F1 to F12...) are named alike on
// every layout; any other key by what the layout in use types there.
namespace ShortcutText {

// The name of one key: "Space", "Page Up", "Q". A key the layout types
// nothing on is "", and "?" when there is no layout to ask or no such key.
QString keyName(std::uint32_t keyCode, const KeyLayout* layout = KeyLayout::current());

// Modifiers first, the desktop's way, then the key; bits beyond Ctrl, Alt,
// Shift and Super show nothing.
QString display(const Shortcut& shortcut, const KeyLayout* layout = KeyLayout::current());

// The key as Qt and the desktops' shortcut lists name it (Qt::Key_Space,
// Qt::Key_T); none when the layout cannot tell.
std::optional<Qt::Key> qtKey(std::uint32_t keyCode, const KeyLayout* layout = KeyLayout::current());

// The key a keysym stands for, in the same naming: Tab and ISO_Left_Tab are
// Qt::Key_Tab, "t" and "T" Qt::Key_T; none for a keysym no key above has.
std::optional<Qt::Key> qtKeyOfKeysym(std::uint32_t keysym);

} // namespace ShortcutText

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

// Stored shortcuts name a key by its place on the keyboard, in the portable
// numbering the settings file keeps (49 is the space bar, 12 the key left of
// W), so a file moves between machines unchanged. The X server numbers the
// same places its own way; this table links the two by position, never by
// the letter a layout puts there, so a French layout does not move a
// shortcut to another key.
namespace KeyPositions {

// The X keycode of the key at a stored key code; none for a key this
// keyboard has no place for.
std::optional<std::uint8_t> xKeycode(std::uint32_t keyCode);

// The stored key code of the key at an X keycode; none for a key a shortcut
// cannot keep (keypad digits, media keys, modifiers).
std::optional<std::uint32_t> keyCode(std::uint32_t xKeycode);

} // namespace KeyPositions

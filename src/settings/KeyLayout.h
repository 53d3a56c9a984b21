// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// What the keyboard layout in use types on each key, asked afresh every
// time so a layout switched meanwhile names keys at once.
class KeyLayout {
public:
    virtual ~KeyLayout() = default;

    // The keysym the key at an X keycode types without modifiers, in the
    // first group; 0 when it types nothing.
    virtual std::uint32_t keysym(std::uint8_t xKeycode) const = 0;

    // The X server's layout while the application runs on one; none
    // elsewhere (offscreen, or Wayland without XWayland).
    static const KeyLayout* current();
};

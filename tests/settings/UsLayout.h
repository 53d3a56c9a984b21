// SPDX-License-Identifier: MIT
#pragma once

#include "settings/KeyLayout.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <map>

// A keyboard layout without an X server: US by default, or another one
// given key by key.
class FakeLayout final : public KeyLayout {
public:
    // Keys are X keycodes, values are keysyms. For printable Latin-1 characters the keysym equals
    // the character code, so plain literals serve: 24 maps to 'q', which is 0x71. Keypad Enter has
    // no such character and needs its named constant.
    FakeLayout()
        : m_keysyms{
            {24, 'q'}, {25, 'w'}, {26, 'e'}, {27, 'r'}, {28, 't'}, {29, 'y'}, {30, 'u'}, {31, 'i'},
            {32, 'o'}, {33, 'p'}, {34, '['}, {35, ']'}, {38, 'a'}, {39, 's'}, {40, 'd'}, {41, 'f'},
            {42, 'g'}, {43, 'h'}, {44, 'j'}, {45, 'k'}, {46, 'l'}, {47, ';'}, {48, '\''}, {49, '`'},
            {51, '\\'}, {52, 'z'}, {53, 'x'}, {54, 'c'}, {55, 'v'}, {56, 'b'}, {57, 'n'}, {58, 'm'},
            {59, ','}, {60, '.'}, {61, '/'}, {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'},
            {15, '6'}, {16, '7'}, {17, '8'}, {18, '9'}, {19, '0'}, {20, '-'}, {21, '='}, {94, '<'},
            {104, XKB_KEY_KP_Enter}}
    {
    }
    explicit FakeLayout(std::map<std::uint8_t, std::uint32_t> keysyms) : m_keysyms(std::move(keysyms)) {}

    // A keycode missing from the map gives 0, which is X's NoSymbol. With the default map, 38
    // gives 'a' (0x61) and 9 gives 0.
    std::uint32_t keysym(std::uint8_t xKeycode) const override
    {
        const auto it = m_keysyms.find(xKeycode);
        return it == m_keysyms.end() ? 0 : it->second;
    }

private:
    std::map<std::uint8_t, std::uint32_t> m_keysyms;
};

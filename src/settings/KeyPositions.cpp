// SPDX-License-Identifier: MIT
#include "settings/KeyPositions.h"

#include <array>

namespace {

struct Position {
    std::uint32_t keyCode;
    std::uint8_t xKeycode;
};

// Checked against the X server's keymap of a standard PC keyboard (evdev).
constexpr std::array<Position, 75> positions = {{
    // Keys with names of their own.
    {49, 65}, {36, 36}, {48, 23}, {51, 22}, {117, 119}, {53, 9},
    {123, 113}, {124, 114}, {126, 111}, {125, 116},
    {115, 110}, {119, 115}, {116, 112}, {121, 117},
    // F1 to F12.
    {122, 67}, {120, 68}, {99, 69}, {118, 70}, {96, 71}, {97, 72},
    {98, 73}, {100, 74}, {101, 75}, {109, 76}, {103, 95}, {111, 96},
    // Keypad Enter, and the extra key beside the left Shift of ISO keyboards.
    {76, 104}, {10, 94},
    // Letters, by the places a US keyboard prints them.
    {0, 38}, {1, 39}, {2, 40}, {3, 41}, {4, 43}, {5, 42}, {6, 52}, {7, 53},
    {8, 54}, {9, 55}, {11, 56}, {12, 24}, {13, 25}, {14, 26}, {15, 27},
    {16, 29}, {17, 28}, {31, 32}, {32, 30}, {34, 31}, {35, 33}, {37, 46},
    {38, 44}, {40, 45}, {45, 57}, {46, 58},
    // The digit row.
    {18, 10}, {19, 11}, {20, 12}, {21, 13}, {23, 14}, {22, 15}, {26, 16},
    {28, 17}, {25, 18}, {29, 19},
    // Punctuation.
    {24, 21}, {27, 20}, {30, 35}, {33, 34}, {39, 48}, {41, 47}, {42, 51},
    {43, 59}, {44, 61}, {47, 60}, {50, 49},
}};

} // namespace

namespace KeyPositions {

std::optional<std::uint8_t> xKeycode(std::uint32_t keyCode)
{
    for (const Position& p : positions)
        if (p.keyCode == keyCode)
            return p.xKeycode;
    return std::nullopt;
}

std::optional<std::uint32_t> keyCode(std::uint32_t xKeycode)
{
    for (const Position& p : positions)
        if (p.xKeycode == xKeycode)
            return p.keyCode;
    return std::nullopt;
}

} // namespace KeyPositions

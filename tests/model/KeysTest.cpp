// SPDX-License-Identifier: MIT
#include "model/Keys.h"

#include <gtest/gtest.h>

namespace {

// Checks that texts written with Mac key glyphs come out with the names Ctrl, Alt, Shift and
// Super, and that modifier bits survive the way into Qt's flags and back. A table pairs glyph
// texts with what the reader should see, and a second test walks the bits and then spot-checks
// single conversions.
struct GlyphCase {
    const char* glyphs;
    const char* text;
};

constexpr GlyphCase glyphCases[] = {
    {"Find a sheet (⌘F)", "Find a sheet (Ctrl+F)"},
    {"⇧⌘L", "Ctrl+Shift+L"},
    {"⌘⇧L", "Ctrl+Shift+L"},                        // the order written is not the order shown
    {"With a shortcut set, ⌘Q puts reckonette away and ⌥⌘Q quits it.",
     "With a shortcut set, Ctrl+Q puts reckonette away and Ctrl+Alt+Q quits it."},
    {"⌃↩", "Super+Return"},
    {"⌘⌫", "Ctrl+Backspace"},
    {"⌥⌘⎋", "Ctrl+Alt+Esc"},
    {"⌘+  ⌘−", "Ctrl++  Ctrl+-"},                   // two keys in one text
    {"Themes and settings (⌘,)", "Themes and settings (Ctrl+,)"},
    {"⌘e", "Ctrl+E"},
    {"⇧⇥", "Shift+Tab"},
    {"⌥-click or drag", "Alt-click or drag"},
    {"⌃⌥⌘⇧K", "Ctrl+Alt+Shift+Super+K"},
    {"hold ⌘ and click", "hold Ctrl and click"},
    {"no keys here", "no keys here"},
    {"⌘", "Ctrl"},
};

} // namespace

TEST(Keys, WritesGlyphTextsTheDesktopsWay)
{
    for (const auto& c : glyphCases) {
        SCOPED_TRACE(c.glyphs);
        EXPECT_EQ(Keys::fromGlyphs(QString::fromUtf8(c.glyphs)), QString::fromUtf8(c.text));
    }
}

TEST(Keys, ModifierBitsRoundTripThroughQt)
{
    // Counts in steps of Keys::shift from no modifier up to the whole mask, so combinations are
    // tried as well as single keys. That needs shift to be the lowest bit of a mask without gaps.
    for (std::uint64_t bits = 0; bits <= Keys::modifierMask; bits += Keys::shift) {
        SCOPED_TRACE(bits);
        EXPECT_EQ(Keys::bits(Keys::modifiers(bits)), bits);
    }
    EXPECT_EQ(Keys::bits(Qt::ControlModifier | Qt::KeypadModifier), Keys::command);   // keypad never counts
    EXPECT_EQ(Keys::text(Keys::command | Keys::option, QStringLiteral("T")), QStringLiteral("Ctrl+Alt+T"));
    EXPECT_EQ(Keys::gesture(Keys::command, QStringLiteral("click")), QStringLiteral("Ctrl-click"));
    EXPECT_EQ(Keys::text(0, QStringLiteral("F10")), QStringLiteral("F10"));
}

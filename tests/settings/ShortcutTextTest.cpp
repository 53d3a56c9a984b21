// SPDX-License-Identifier: MIT
#include "settings/KeyPositions.h"
#include "settings/ShortcutText.h"

#include "UsLayout.h"
#include "model/Defaults.h"
#include "model/Keys.h"
#include "model/Preferences.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// The stored names differ from the keys shown: command is written as Ctrl, option as Alt and
// control as Super; only shift keeps its name.
constexpr std::uint64_t command = Keys::command;
constexpr std::uint64_t option = Keys::option;
constexpr std::uint64_t control = Keys::control;
constexpr std::uint64_t shift = Keys::shift;

// A stored key code and modifier bits with the UTF-8 text expected for them. The bits may include
// some that stand for no modifier shown.
struct DisplayCase {
    std::uint32_t keyCode;
    std::uint64_t modifiers;
    const char* text;
};

// The modifiers come in the fixed order Ctrl, Alt, Shift, Super, however the bits were combined,
// and the key comes last. For key 12 with all four set this gives "Ctrl+Alt+Shift+Super+Q".
constexpr DisplayCase displayCases[] = {
    {48, command, "Ctrl+Tab"},
    {53, option | command, "Ctrl+Alt+Esc"},
    {49, control, "Super+Space"},
    {122, shift, "Shift+F1"},
    {12, control | command, "Ctrl+Super+Q"},
    {49, control | option, "Alt+Super+Space"},
    {12, control | option | shift | command, "Ctrl+Alt+Shift+Super+Q"},
    // Bits beyond the four show nothing.
    {12, 0x10000, "Q"},
    {49, command | 0x10000 | 0x800000 | (std::uint64_t(1) << 40), "Ctrl+Space"},
    // The keys named alike on every layout.
    {49, command, "Ctrl+Space"}, {36, command, "Ctrl+Return"}, {48, 0, "Tab"},
    {51, command, "Ctrl+Backspace"}, {117, command, "Ctrl+Delete"}, {53, command, "Ctrl+Esc"},
    {123, command, "Ctrl+Left"}, {124, command, "Ctrl+Right"}, {126, command, "Ctrl+Up"},
    {125, command, "Ctrl+Down"}, {115, command, "Ctrl+Home"}, {119, command, "Ctrl+End"},
    {116, command, "Ctrl+Page Up"}, {121, command, "Ctrl+Page Down"},
    {122, option, "Alt+F1"}, {120, option, "Alt+F2"}, {99, option, "Alt+F3"}, {118, option, "Alt+F4"},
    {96, option, "Alt+F5"}, {97, option, "Alt+F6"}, {98, option, "Alt+F7"}, {100, option, "Alt+F8"},
    {101, option, "Alt+F9"}, {109, option, "Alt+F10"}, {103, option, "Alt+F11"}, {111, option, "Alt+F12"},
    // Everything else as the layout types it, upper-cased.
    {0, command, "Ctrl+A"}, {17, command | option, "Ctrl+Alt+T"}, {43, command, "Ctrl+,"},
    {50, option, "Alt+`"}, {10, command, "Ctrl+<"}, {76, command, "Ctrl+Enter"}, {29, option, "Alt+0"},
};

} // namespace

TEST(ShortcutText, WritesCombinationsTheDesktopsWay)
{
    const FakeLayout us;
    for (const auto& c : displayCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortcutText::display(Shortcut{c.keyCode, c.modifiers}, &us), QString::fromUtf8(c.text));
    }
}

// A name is found in steps: the stored code gives an X keycode, the layout gives the symbol on
// that key, and the symbol is upper-cased. Stored 12 is X keycode 24, which the AZERTY layout maps
// to 'a', so the name is "A". Keys such as Space and F12 have fixed names and need no layout.
TEST(ShortcutText, NamesOtherKeysByTheLayoutInUse)
{
    const FakeLayout us;
    // A layout built from a list knows only the keys in it, so stored 14 has an empty name under
    // this one.
    const FakeLayout azerty({{24, 'a'}, {38, 'q'}, {25, 'z'}});
    const FakeLayout russian({{24, XKB_KEY_Cyrillic_shorti}, {38, XKB_KEY_Cyrillic_ef}});
    // Upper-casing can lengthen a name: ß becomes "SS".
    const FakeLayout german({{20, XKB_KEY_ssharp}, {48, XKB_KEY_adiaeresis}, {21, XKB_KEY_dead_acute}});
    struct Case {
        std::uint32_t keyCode;
        const KeyLayout* layout;
        const char* name;
    };
    // An empty name means the layout gives no text for the key. "?" means the key can't be looked
    // up at all, because there is no layout or the code has no known position.
    const Case cases[] = {
        {12, &us, "Q"}, {0, &us, "A"},
        // The key stays where it is; its name follows the layout.
        {12, &azerty, "A"}, {0, &azerty, "Q"},
        {12, &russian, "Й"}, {0, &russian, "Ф"},
        {27, &german, "SS"}, {39, &german, "Ä"},
        {24, &german, ""},                 // a dead key types nothing by itself
        {13, &azerty, "Z"}, {14, &azerty, ""},
        {12, nullptr, "?"}, {200, &us, "?"}, {4294967295u, &us, "?"},
        {49, nullptr, "Space"}, {111, nullptr, "F12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyCode);
        EXPECT_EQ(ShortcutText::keyName(c.keyCode, c.layout), QString::fromUtf8(c.name));
    }
}

// Every stored code that has an X keycode must lead back to itself, so no two stored codes may
// share one.
TEST(ShortcutText, KeyPositionsGoBothWays)
{
    int known = 0;
    for (std::uint32_t keyCode = 0; keyCode < 256; ++keyCode) {
        const auto xKeycode = KeyPositions::xKeycode(keyCode);
        if (!xKeycode)
            continue;
        ++known;
        EXPECT_EQ(KeyPositions::keyCode(*xKeycode), keyCode) << keyCode;
    }
    // Fixes the size of the table: the loop above skips unknown codes, so a lost row would go
    // unnoticed without this count.
    EXPECT_EQ(known, 75);
    const std::pair<std::uint32_t, std::uint32_t> rows[] = {
        {49, 65}, {12, 24}, {0, 38}, {51, 22}, {117, 119}, {111, 96}, {103, 95}, {76, 104}, {10, 94}, {29, 19}, {50, 49},
    };
    // The round trip alone would also pass with two rows swapped, so some pairs are checked by
    // value.
    for (const auto& [keyCode, xKeycode] : rows) {
        EXPECT_EQ(KeyPositions::xKeycode(keyCode), xKeycode) << keyCode;
        EXPECT_EQ(KeyPositions::keyCode(xKeycode), keyCode) << xKeycode;
    }
    // Modifiers, keypad digits and keys beyond a byte keep no stored code.
    for (const std::uint32_t xKeycode : {37u, 50u, 64u, 133u, 66u, 87u, 0u, 300u})
        EXPECT_FALSE(KeyPositions::keyCode(xKeycode).has_value()) << xKeycode;
    EXPECT_FALSE(KeyPositions::xKeycode(4294967295u).has_value());
}

// A key with a fixed name, like Space, needs no layout, while a letter such as stored 17 gives
// nothing without one.
TEST(ShortcutText, QtKeysOfStoredKeysAndKeysyms)
{
    const FakeLayout us;
    EXPECT_EQ(ShortcutText::qtKey(17, &us), Qt::Key_T);
    EXPECT_EQ(ShortcutText::qtKey(49, nullptr), Qt::Key_Space);
    EXPECT_EQ(ShortcutText::qtKey(76, &us), Qt::Key_Enter);
    EXPECT_EQ(ShortcutText::qtKey(43, &us), Qt::Key_Comma);
    EXPECT_FALSE(ShortcutText::qtKey(17, nullptr).has_value());
    // X sends this symbol for Shift+Tab, and it has to count as the plain Tab key.
    EXPECT_EQ(ShortcutText::qtKeyOfKeysym(XKB_KEY_ISO_Left_Tab), Qt::Key_Tab);
    EXPECT_EQ(ShortcutText::qtKeyOfKeysym(XKB_KEY_Prior), Qt::Key_PageUp);
    // Both letter cases of a symbol give the same Qt key.
    EXPECT_EQ(ShortcutText::qtKeyOfKeysym('t'), Qt::Key_T);
    EXPECT_EQ(ShortcutText::qtKeyOfKeysym('T'), Qt::Key_T);
    EXPECT_FALSE(ShortcutText::qtKeyOfKeysym(XKB_KEY_XF86AudioPlay).has_value());
    EXPECT_FALSE(ShortcutText::qtKeyOfKeysym(0).has_value());
}

// Modifier bits with no meaning here are kept in the file as they are and are left out only when
// the shortcut is written as text.
TEST(ShortcutText, OddModifierBitsSurviveTheSettingsFile)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    // Bit 40 lies beyond 32 bits, so a narrower integer anywhere on the way to the file and back
    // would lose it.
    const Shortcut odd{49, command | 0x10000 | 0x800000 | 0x400000 | (std::uint64_t(1) << 40)};
    {
        // The scope ends the first Preferences before the second one reads the folder, so the
        // value has to come from what was saved.
        Preferences prefs(dir.path(), defaults);
        prefs.setHotkey(odd);
    }
    Preferences again(dir.path(), defaults);
    EXPECT_EQ(again.hotkey(), odd);
    const FakeLayout us;
    EXPECT_EQ(ShortcutText::display(*again.hotkey(), &us), QStringLiteral("Ctrl+Space"));
}

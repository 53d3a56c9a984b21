// SPDX-License-Identifier: MIT
#include "settings/ShortcutText.h"

#include "model/Keys.h"
#include "settings/KeyPositions.h"

#include <xkbcommon/xkbcommon.h>

#include <QChar>

#include <array>

namespace {

// Keys named alike on every layout: the stored key code, the glyph that
// names it (written out for people by Keys::keyName), its Qt key and the
// keysyms X gives it.
struct NamedKey {
    std::uint32_t keyCode;
    const char16_t* name;
    Qt::Key qtKey;
    std::uint32_t keysym;
};

// Read in both directions: named() searches by key code and qtKeyOfKeysym() by keysym. Both take
// the first match, so each code and each keysym should appear once.
constexpr std::array<NamedKey, 26> namedKeys = {{
    {49, u"Space", Qt::Key_Space, XKB_KEY_space},
    {36, u"↩", Qt::Key_Return, XKB_KEY_Return},
    {48, u"⇥", Qt::Key_Tab, XKB_KEY_Tab},
    {51, u"⌫", Qt::Key_Backspace, XKB_KEY_BackSpace},
    {117, u"⌦", Qt::Key_Delete, XKB_KEY_Delete},
    {53, u"⎋", Qt::Key_Escape, XKB_KEY_Escape},
    {123, u"←", Qt::Key_Left, XKB_KEY_Left},
    {124, u"→", Qt::Key_Right, XKB_KEY_Right},
    {126, u"↑", Qt::Key_Up, XKB_KEY_Up},
    {125, u"↓", Qt::Key_Down, XKB_KEY_Down},
    {115, u"↖", Qt::Key_Home, XKB_KEY_Home},
    {119, u"↘", Qt::Key_End, XKB_KEY_End},
    {116, u"⇞", Qt::Key_PageUp, XKB_KEY_Prior},
    {121, u"⇟", Qt::Key_PageDown, XKB_KEY_Next},
    {122, u"F1", Qt::Key_F1, XKB_KEY_F1},
    {120, u"F2", Qt::Key_F2, XKB_KEY_F2},
    {99, u"F3", Qt::Key_F3, XKB_KEY_F3},
    {118, u"F4", Qt::Key_F4, XKB_KEY_F4},
    {96, u"F5", Qt::Key_F5, XKB_KEY_F5},
    {97, u"F6", Qt::Key_F6, XKB_KEY_F6},
    {98, u"F7", Qt::Key_F7, XKB_KEY_F7},
    {100, u"F8", Qt::Key_F8, XKB_KEY_F8},
    {101, u"F9", Qt::Key_F9, XKB_KEY_F9},
    {109, u"F10", Qt::Key_F10, XKB_KEY_F10},
    {103, u"F11", Qt::Key_F11, XKB_KEY_F11},
    {111, u"F12", Qt::Key_F12, XKB_KEY_F12},
}};

// The result points into the constant table, so it stays valid and nobody frees it; null means the
// key has to be looked up in the layout.
const NamedKey* named(std::uint32_t keyCode)
{
    for (const NamedKey& key : namedKeys)
        if (key.keyCode == keyCode)
            return &key;
    return nullptr;
}

// The keysym the layout puts at a stored key's place; none without a
// layout or a place.
std::optional<std::uint32_t> layoutKeysym(std::uint32_t keyCode, const KeyLayout* layout)
{
    const auto xKeycode = KeyPositions::xKeycode(keyCode);
    if (!layout || !xKeycode)
        return std::nullopt;
    return layout->keysym(*xKeycode);
}

bool isPrintable(char32_t c)
{
    // Leaves out the control characters below 0x20, DELETE, and the range 0x80 to 0x9f. A keysym
    // without a character converts to 0 and so fails here too.
    return c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0);
}

} // namespace

namespace ShortcutText {

QString keyName(std::uint32_t keyCode, const KeyLayout* layout)
{
    // Looked up before the layout, so these keys have a name even when the layout is null.
    if (const NamedKey* key = named(keyCode)) {
        const QString name = QString::fromUtf16(key->name);
        // A name of one character is a glyph to be written out by Keys::keyName(); longer ones
        // such as "F1" or "Space" are used as they stand.
        return name.size() == 1 ? Keys::keyName(name.front()) : name;
    }
    const auto keysym = layoutKeysym(keyCode, layout);
    if (!keysym)
        return QStringLiteral("?");
    // Must come before the conversion, which turns this keysym into a carriage return that
    // isPrintable() rejects.
    if (*keysym == XKB_KEY_KP_Enter)
        return Keys::keyName(u'⌅');
    const char32_t c = xkb_keysym_to_utf32(*keysym);
    if (!isPrintable(c))
        return QString();
    return QString::fromUcs4(&c, 1).toUpper();
}

QString display(const Shortcut& shortcut, const KeyLayout* layout)
{
    return Keys::text(shortcut.modifiers, keyName(shortcut.keyCode, layout));
}

std::optional<Qt::Key> qtKey(std::uint32_t keyCode, const KeyLayout* layout)
{
    if (const NamedKey* key = named(keyCode))
        return key->qtKey;
    const auto keysym = layoutKeysym(keyCode, layout);
    return keysym ? qtKeyOfKeysym(*keysym) : std::nullopt;
}

std::optional<Qt::Key> qtKeyOfKeysym(std::uint32_t keysym)
{
    for (const NamedKey& key : namedKeys)
        if (key.keysym == keysym)
            return key.qtKey;
    // X commonly sends this keysym for Shift+Tab; the table holds only the plain Tab.
    if (keysym == XKB_KEY_ISO_Left_Tab)
        return Qt::Key_Tab;
    // Qt keeps the keypad's Enter apart from Key_Return, which the table gives for the main key.
    if (keysym == XKB_KEY_KP_Enter)
        return Qt::Key_Enter;
    const char32_t c = xkb_keysym_to_utf32(keysym);
    if (!isPrintable(c))
        return std::nullopt;
    // Qt's codes for character keys are their upper-case Unicode values: "t", 0x74, becomes 0x54,
    // which is Qt::Key_T.
    return Qt::Key(QChar::toUpper(c));
}

} // namespace ShortcutText

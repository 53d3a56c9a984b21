// SPDX-License-Identifier: MIT
#include "settings/X11Server.h"

#include "settings/KeyLayout.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>
#include <memory>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The xcb library hands a reply over as a malloc'd block that the caller must free. A failed
// request gives null, for which unique_ptr runs no deleter, so callers only have to test the
// result before reading it.
template <typename T>
Reply<T> reply(T* value)
{
    return Reply<T>(value, &std::free);
}

// Asks the server afresh each time: the layout may be switched at any moment.
class X11Layout final : public KeyLayout {
public:
    // Gives the first symbol of the key, the one it types with no modifier in the first group, or
    // 0 when there is no server or no mapping to read. Each call waits for a round trip to the
    // server.
    std::uint32_t keysym(std::uint8_t xKeycode) const override
    {
        const auto server = X11Server::connection();
        if (!server)
            return 0;
        xcb_connection_t* c = server->connection;
        const auto mapping = reply(xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, xKeycode, 1), nullptr));
        if (!mapping || mapping->keysyms_per_keycode < 1)
            return 0;
        // Only one keycode was asked for, so the list starts with that key's own symbols.
        return xcb_get_keyboard_mapping_keysyms(mapping.get())[0];
    }
};

} // namespace

const KeyLayout* KeyLayout::current()
{
    // The object keeps no connection, so one instance can outlive changes; whether X is there is
    // asked again on each call.
    static const X11Layout layout;
    return X11Server::connection() ? &layout : nullptr;
}

namespace X11Server {

std::optional<Connection> connection()
{
#if QT_CONFIG(xcb)
    if (!qGuiApp)
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return std::nullopt;
    xcb_connection_t* c = x11->connection();
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // With no screens left the iterator's data must not be read.
    if (!screens.rem)
        return std::nullopt;
    return Connection{c, screens.data->root};
#else
    return std::nullopt;
#endif
}

// Joins two server tables: the modifier map tells which keycodes sit on each modifier, the
// keyboard mapping which symbols those keycodes give. If either is not to be had, the default
// masks stand.
Masks masks(const Connection& server)
{
    Masks masks;
    xcb_connection_t* c = server.connection;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const auto modifiers = reply(xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    const int first = setup->min_keycode;
    // X keycodes run from 8 to 255 at most, so the count is at most 248 and fits the byte the
    // request takes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto keyboard = reply(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(count)), nullptr));
    if (!modifiers || !keyboard || keyboard->keysyms_per_keycode < 1)
        return masks;

    const int perModifier = modifiers->keycodes_per_modifier;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(keyboard.get());
    const int perKeycode = keyboard->keysyms_per_keycode;
    bool foundAlt = false, foundSuper = false, foundNumLock = false;
    // Rows 3 to 7 are Mod1 to Mod5; Shift, Lock and Control have fixed masks.
    for (int row = 3; row < 8; ++row) {
        // The row number is the bit number: row 3 gives 0x8 and row 6 gives 0x40.
        const auto mask = std::uint16_t(1u << row);
        for (int i = 0; i < perModifier; ++i) {
            const int keycode = keycodes[row * perModifier + i];
            // Unused slots of the map hold keycode 0, which would index before the start of
            // keysyms.
            if (keycode < first || keycode >= first + count)
                continue;
            for (int level = 0; level < perKeycode; ++level) {
                // With first 8 and 7 symbols per keycode, keycode 64 at level 1 is entry 56 * 7 +
                // 1 = 393.
                const xcb_keysym_t keysym = keysyms[(keycode - first) * perKeycode + level];
                // The first row found for a key wins, so a symbol that appears again on a later
                // row changes nothing.
                if (!foundAlt && (keysym == XKB_KEY_Alt_L || keysym == XKB_KEY_Alt_R)) {
                    masks.alt = mask;
                    foundAlt = true;
                } else if (!foundSuper && (keysym == XKB_KEY_Super_L || keysym == XKB_KEY_Super_R)) {
                    masks.super = mask;
                    foundSuper = true;
                } else if (!foundNumLock && keysym == XKB_KEY_Num_Lock) {
                    masks.numLock = mask;
                    foundNumLock = true;
                }
            }
        }
    }
    return masks;
}

} // namespace X11Server

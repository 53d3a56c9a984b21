// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

struct xcb_connection_t;

// The X server the application runs on, reached through Qt's own
// connection, so events for our grabs arrive in Qt's event loop.
namespace X11Server {

struct Connection {
    xcb_connection_t* connection = nullptr;
    std::uint32_t root = 0;
};

// None while the application runs on anything but X (offscreen, or a
// Wayland session without XWayland).
std::optional<Connection> connection();

// The modifier masks behind the keys a shortcut stores: Ctrl, Alt, Super
// and Shift, and the Num Lock mask a grab must not depend on. Read from the
// server's modifier map; a key missing from it takes the usual mask.
struct Masks {
    std::uint16_t shift = 0x1;
    std::uint16_t control = 0x4;
    std::uint16_t alt = 0x8;
    std::uint16_t super = 0x40;
    std::uint16_t numLock = 0x10;
    std::uint16_t capsLock = 0x2;
};
Masks masks(const Connection& server);

} // namespace X11Server

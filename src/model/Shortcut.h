// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>

#include <cstdint>
#include <optional>

// One key combination of the global shortcut: a virtual key code and the raw
// modifier flags, stored as the settings file writes them.
struct Shortcut {
    // The raw modifier flags as the settings file stores them.
    static constexpr std::uint64_t shift = 0x20000;
    static constexpr std::uint64_t control = 0x40000;
    static constexpr std::uint64_t option = 0x80000;
    static constexpr std::uint64_t command = 0x100000;

    std::uint32_t keyCode = 0;
    std::uint64_t modifiers = 0;

    // Without control, option or command a global shortcut would take a
    // plain key away from every other application.
    bool canBeGlobal() const { return (modifiers & (control | option | command)) != 0; }

    // {"keyCode": n, "modifiers": n}; both keys are required and must be
    // whole numbers in range.
    QJsonObject toJson() const;
    static std::optional<Shortcut> fromJson(const QJsonValue& value);

    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

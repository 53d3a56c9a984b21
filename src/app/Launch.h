// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdint>
#include <optional>

// The rules of starting and ending, as plain functions of plain values: what
// the environment and the arguments ask of a start, whether a quit ends the
// process or only puts the application away, and the keys that change the
// text size.
namespace Launch {

// What a start does once the window is built, in order.
enum class Step {
    ForceDark,       // RECKONETTE_APPEARANCE is exactly "dark"
    ForceLight,      // ... exactly "light"
    SettingsLater,   // RECKONETTE_SETTINGS present: the settings window a little later, not activated
    GoBackground,    // a start by the launcher: the window stays unmapped, everything away on the next turn
    ShowQuietly,     // RECKONETTE_BACKGROUND present: the window opens without taking the focus
    Activate,        // the window opens in front
    StartBridge,
    HotkeyAction,    // the hot key shows and hides the sheet window
    WatchTextSize,
};

// Arguments include the program at index 0; "--for-alfred" counts at any
// position, exactly as written.
bool forAlfred(const QStringList& arguments);
QList<Step> plan(const QProcessEnvironment& environment, const QStringList& arguments);

struct QuitInputs {
    bool leaving = false;
    bool forAlfred = false;
    bool bridgeUsed = false;
    bool shortcutSet = false;
    bool stayInBackground = true;
};
// True: the process ends; false: the application goes to the background.
bool quitsNow(const QuitInputs& inputs);

// What a key with Ctrl alone (Shift allowed) does to the text size: bigger
// on = or +, smaller on - or _, back to the default on 0; none when the key
// is not one of these and goes on to the application. `bits` are the stored
// modifier bits, `key` a Qt::Key.
enum class TextSize { Bigger, Smaller, Default };
std::optional<TextSize> textSize(bool recording, std::uint64_t bits, int key);

} // namespace Launch

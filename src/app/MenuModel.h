// SPDX-License-Identifier: MIT
#pragma once

#include "model/Preferences.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The main menu as plain data, made from a few values of the sheet and the
// settings; the menu on screen is brought in line with it whenever they
// change. Keys are written with the glyphs ⌘ ⌥ ⇧ (⌘ is Ctrl here); the menu
// shows them the desktop's way.
namespace MenuModel {

enum class Command {
    Divider,
    Settings, Quit, QuitCompletely,
    NewSheet, FindSheet, CopyAnswer, CopyTotal, CopyAll, OpenInBrowser, ClearSheet,
    ArchiveSheet, ExportSheet, ExportAll, DeleteSheet, Close,
    Undo, Redo, Cut, Copy, Paste, SelectAll, ToggleComment,
    HideAnswers, SwitchLightDark, ThemeSwitchShown, KeepOnTop, BlockSubtotals,
    LineNumbers, LineNumbersOff, LineNumbersHover, LineNumbersAlways,
    BiggerText, SmallerText, ActualSize,
    WebSite,
};

struct Inputs {
    bool shortcutSet = false;
    bool stayInBackground = true;
    bool openInBrowser = false;
    bool themeSwitch = true;
    bool autoSubtotals = true;
    bool onTop = false;
    Preferences::LineNumbers lineNumbers = Preferences::LineNumbers::Off;
    bool finding = false;
    bool findingArchive = false;
    bool hasTotal = false;
    bool hasTarget = true;
    bool answersHidden = false;
    // What the widget with the keyboard focus can do now.
    bool canUndo = false;
    bool canRedo = false;
    bool canCut = false;
    bool canCopy = false;
    friend bool operator==(const Inputs&, const Inputs&) = default;
};

struct Item {
    Command command = Command::Divider;
    QString title;
    QString keys;            // "⌘F"; empty for none
    QString alsoKeys;        // a second key that does the same
    bool visible = true;
    bool enabled = true;
    std::optional<bool> checked;   // a toggle or an option of a choice
    QList<Item> options;     // a choice's options
    friend bool operator==(const Item&, const Item&) = default;
};

struct Menu {
    QString title;
    QList<Item> items;
    friend bool operator==(const Menu&, const Menu&) = default;
};

// The application menu ("reckonette"), File, Edit, View and Help.
QList<Menu> describe(const Inputs& inputs);

// The shown items one per line, for comparing whole menus, keys written the
// desktop's way: "File: Copy Total Ctrl+Shift+C (off)", "View: Keep on Top
// [x]", "File: —".
QStringList lines(const QList<Menu>& menus);

} // namespace MenuModel

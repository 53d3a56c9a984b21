// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <Qt>

#include <cstdint>

// Keys as people read them and as the stored shortcuts keep them. Shortcuts
// keep the portable modifier bits (command, option, control, shift); on this
// desktop command is Ctrl, option is Alt, control is Super and shift is
// Shift. Every text that names a key is written by `text` or `fromGlyphs`,
// so the whole application writes keys one way ("Ctrl+Shift+L").
namespace Keys {

inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
// Key rules compare these bits only; caps lock, keypad and function bits
// never count.
inline constexpr std::uint64_t modifierMask = shift | control | option | command;
inline constexpr std::uint64_t maskIgnoringShift = control | option | command;

// Qt's modifiers as the stored bits, and back.
std::uint64_t bits(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers modifiers(std::uint64_t bits);

// The modifiers of `bits` in the desktop's order, then `key`: "Ctrl+Alt+Q".
// No modifier gives `key` alone.
QString text(std::uint64_t bits, const QString& key);

// A modifier with a mouse gesture: "Ctrl-click".
QString gesture(std::uint64_t bits, const QString& gesture);

// A text that writes keys with the glyphs ⌘ ⌥ ⌃ ⇧ (and ↩ ⌫ ⎋ ⇥ and the
// arrows after them) written the desktop's way: "Find a sheet (⌘F)" becomes
// "Find a sheet (Ctrl+F)", "⌥-click" "Alt-click". Other text is kept.
QString fromGlyphs(QStringView glyphs);

// The name of the key a glyph stands for ("↩" is "Return", "⇞" "Page Up");
// any other character names itself, a letter in upper case.
QString keyName(QChar glyph);

} // namespace Keys

// True while the shortcut recorder takes keys (the recorder widget sets it): the application's own key
// handlers (the text-size keys, the finder, the settings window's Escape)
// leave every key alone meanwhile. Main thread only.
namespace KeyRecording {

bool isRecording();
void setRecording(bool recording);

} // namespace KeyRecording

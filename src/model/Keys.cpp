// SPDX-License-Identifier: MIT
#include "model/Keys.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {

// The desktop's order of modifiers, with their glyphs and names.
struct Modifier {
    std::uint64_t bit;
    char16_t glyph;
    const char* name;
};
// The order of the rows is the order in which names are written, since modifierNames walks this
// table and not the text it came from.
constexpr std::array<Modifier, 4> order = {{
    {Keys::command, u'⌘', "Ctrl"},
    {Keys::option, u'⌥', "Alt"},
    {Keys::shift, u'⇧', "Shift"},
    {Keys::control, u'⌃', "Super"},
}};

// Zero means the character is no modifier, which is how fromGlyphs finds the end of a run.
std::uint64_t glyphBit(QChar c)
{
    for (const Modifier& m : order)
        if (c.unicode() == m.glyph)
            return m.bit;
    return 0;
}

} // namespace

QString Keys::keyName(QChar c)
{
    static const std::array<std::pair<char16_t, const char*>, 16> names = {{
        {u'↩', "Return"}, {u'⌅', "Enter"}, {u'⌫', "Backspace"}, {u'⌦', "Delete"},
        {u'⎋', "Esc"}, {u'⇥', "Tab"}, {u'↑', "Up"}, {u'↓', "Down"},
        {u'←', "Left"}, {u'→', "Right"}, {u'␣', "Space"}, {u'⇞', "Page Up"},
        {u'⇟', "Page Down"}, {u'↖', "Home"}, {u'↘', "End"}, {u'−', "-"},
    }};
    for (const auto& [glyph, name] : names)
        if (c.unicode() == glyph)
            return QString::fromLatin1(name);
    // Upper-casing leaves digits and punctuation unchanged, so a key without an entry in the table
    // still gets a name.
    return c.toUpper();
}

namespace {

// Bits outside the table add nothing, so a stray flag cannot leave an empty part between two plus
// signs.
QStringList modifierNames(std::uint64_t bits)
{
    QStringList parts;
    for (const Modifier& m : order)
        if (bits & m.bit)
            parts.append(QString::fromLatin1(m.name));
    return parts;
}

} // namespace

namespace Keys {

// Qt flags other than these four, such as the keypad's, are dropped.
std::uint64_t bits(Qt::KeyboardModifiers modifiers)
{
    std::uint64_t result = 0;
    if (modifiers & Qt::ControlModifier)
        result |= command;
    if (modifiers & Qt::AltModifier)
        result |= option;
    if (modifiers & Qt::MetaModifier)
        result |= control;
    if (modifiers & Qt::ShiftModifier)
        result |= shift;
    return result;
}

Qt::KeyboardModifiers modifiers(std::uint64_t bits)
{
    Qt::KeyboardModifiers result;
    if (bits & command)
        result |= Qt::ControlModifier;
    if (bits & option)
        result |= Qt::AltModifier;
    if (bits & control)
        result |= Qt::MetaModifier;
    if (bits & shift)
        result |= Qt::ShiftModifier;
    return result;
}

QString text(std::uint64_t bits, const QString& key)
{
    QStringList parts = modifierNames(bits);
    parts.append(key);
    return parts.join(u'+');
}

QString gesture(std::uint64_t bits, const QString& gesture)
{
    QStringList parts = modifierNames(bits);
    // Without this return a bare gesture would start with a hyphen.
    if (parts.isEmpty())
        return gesture;
    return parts.join(u'+') + u'-' + gesture;
}

QString fromGlyphs(QStringView glyphs)
{
    QString out;
    qsizetype i = 0;
    while (i < glyphs.size()) {
        std::uint64_t run = 0;
        qsizetype j = i;
        // Or-ing merges repeated glyphs and forgets their order: "⇧⌘F" and "⌘⇧F" both give
        // "Ctrl+Shift+F".
        while (j < glyphs.size() && glyphBit(glyphs[j]) != 0)
            run |= glyphBit(glyphs[j++]);
        if (run == 0) {
            // A key glyph with no modifier before it is copied as it stands, so a lone "↩" stays
            // "↩".
            out += glyphs[i++];
            continue;
        }
        // The letter after the hyphen tells a gesture from the minus key: "⌘-" at the end of the
        // text falls to the next branch and gives "Ctrl+-".
        if (j + 1 < glyphs.size() && glyphs[j] == u'-' && glyphs[j + 1].isLetter()) {
            // "⌥-click": the gesture's word follows as it is written.
            qsizetype end = j + 1;
            while (end < glyphs.size() && glyphs[end].isLetter())
                ++end;
            // In "⌥-click" j is 1 and end is 7, so five characters from index 2 are taken.
            out += gesture(run, glyphs.mid(j + 1, end - j - 1).toString());
            i = end;
        } else if (j < glyphs.size() && !glyphs[j].isSpace()) {
            // Just one character is taken as the key; in "⌘F12" the "12" is copied by later
            // passes, giving "Ctrl+F12".
            out += text(run, keyName(glyphs[j]));
            i = j + 1;
        } else {
            // A modifier named alone: "⌘" is "Ctrl".
            out += modifierNames(run).join(u'+');
            // The space at j, if there is one, is left for the next pass to copy. A run holds at
            // least one glyph, so i still moves forward.
            i = j;
        }
    }
    return out;
}

} // namespace Keys

namespace KeyRecording {

namespace {
bool recording = false;
}

bool isRecording()
{
    return recording;
}

void setRecording(bool on)
{
    recording = on;
}

} // namespace KeyRecording

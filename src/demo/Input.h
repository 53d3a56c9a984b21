// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

// The show's input as plain values and rules: the keys it presses, the
// rhythm it types at, the timing of its key presses, and where its mouse
// gestures go. Nothing here touches a widget.
namespace Input {

// A key press as the keyboard gives it. The text is what X11 delivers:
// with Ctrl a letter's text is a control character, so handlers match the
// key and the modifiers, never the text.
struct Key {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;

    friend bool operator==(const Key&, const Key&) = default;
};

// Every key the show presses. The line end is End: Ctrl+Right moves by a
// word here.
namespace Keys {
inline const Key up{Qt::Key_Up, Qt::NoModifier, QString()};
inline const Key down{Qt::Key_Down, Qt::NoModifier, QString()};
inline const Key lineEnd{Qt::Key_End, Qt::NoModifier, QString()};
inline const Key enter{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")};
inline const Key backspace{Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")};
inline const Key tab{Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")};
inline const Key escape{Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")};
inline const Key copy{Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03")};
inline const Key copyTotal{Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x03")};
inline const Key comment{Qt::Key_Slash, Qt::ControlModifier, QStringLiteral("\x1f")};
inline const Key lineMenu{Qt::Key_Return, Qt::MetaModifier, QStringLiteral("\r")};
inline const Key newSheet{Qt::Key_N, Qt::ControlModifier, QStringLiteral("\x0e")};
inline const Key hideAnswers{Qt::Key_B, Qt::ControlModifier, QStringLiteral("\x02")};
inline const Key bigger{Qt::Key_Equal, Qt::ControlModifier, QStringLiteral("=")};
inline const Key actualSize{Qt::Key_0, Qt::ControlModifier, QStringLiteral("0")};
inline const Key find{Qt::Key_F, Qt::ControlModifier, QStringLiteral("\x06")};
inline const Key settings{Qt::Key_Comma, Qt::ControlModifier, QStringLiteral(",")};
inline const Key lightDark{Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x0c")};
} // namespace Keys

// The pause after each of `times` presses: `gap` between presses, and a
// shorter or longer 0.15 s after the last, whatever the gap.
QList<double> keyPauses(int times, double gap);
inline constexpr double afterLastKey = 0.15;

// One step of typing: a character (a whole grapheme cluster) put in, or a
// line feed, which presses Return; and the pause after it.
struct Typed {
    QString text;
    bool newLine = false;
    double pause = 0;

    friend bool operator==(const Typed&, const Typed&) = default;
};
// The steps of typing `text` at `pace` seconds a character, in a person's
// uneven rhythm; a line feed takes the key's 0.15 s and three paces more.
QList<Typed> typing(const QString& text, double pace);

// Walking an open menu towards the item at `target` when the item at `lit`
// (-1 for none, or one not in the menu) is highlighted: a step down, up,
// or none when `litIsWanted`.
enum class Walk { None, Down, Up };
Walk walk(qsizetype target, qsizetype lit, bool litIsWanted);

// Dragging: 40 steps at 1/60 s, easing in and out; step `k` from 1 lies
// `dx × eased(k / 40)` from the start, at the same height.
inline constexpr int dragSteps = 40;
double easeInOut(double t);
QPointF dragPoint(QPointF start, double dx, int k);

// Where a click on line `line`'s answer goes in a text view `width` wide:
// 44 pixels in from the right, at the line's middle.
QPointF answerPoint(const QRectF& line, qreal width);
// Where a drag of the answer column's edge starts in a text view `width`
// wide whose column is `column` wide (0 while hidden): on the edge, 8
// pixels above the current line's middle, or 52 pixels down without one.
QPointF edgePoint(qreal width, qreal column, const std::optional<QRectF>& currentLine);

// Scrolling a control towards its window's middle: the scroll value that
// moves it `shift` pixels up, within `maximum`; none when it already sits
// at or above the middle (`shift` of 0 or less).
std::optional<int> revealValue(int value, int maximum, int shift);

} // namespace Input

// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The small symbols the windows draw beside their texts, painted as
// strokes in any colour, so they follow the theme and look the same on
// every desktop and without an icon theme. Each is sized like a text glyph
// of `size` pixels and stroked heavier for heavier `weight`s.
namespace Glyphs {

enum class Glyph {
    Magnifier,        // find
    Checkmark,        // the chosen item, a ticked box
    ChevronsUpDown,   // a pop-up menu's marker
    Plus,             // a new sheet; zoom
    Cross,            // close
    Minus,            // minimise
    Menu,             // three lines: the main menu
    Sliders,          // settings
    CheckCircle,      // a filled disc with a check cut out of it: done
    Warning,          // a filled triangle with "!" cut out of it: went wrong
};

// The box the glyph takes beside text of that size.
QSizeF size(Glyph glyph, qreal size);

// Paints the glyph centred in `box`.
void paint(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour, qreal size,
           QFont::Weight weight = QFont::Normal);

} // namespace Glyphs

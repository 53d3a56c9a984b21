// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// The small symbols of the windows, drawn as paths in the theme's colours so
// that they look the same on every desktop and need no icon theme.
namespace Icons {

enum class Icon {
    Magnifier,   // find
    Plus,        // new sheet, zoom
    Cross,       // close
    Minus,       // minimise
    Menu,        // three lines
    Sliders,     // settings
    CheckCircle, // a filled circle with a check cut out of it
};

// How heavy the strokes are, as a share of the symbol's size.
enum class Weight { Medium, Semibold, Black };

// The symbol as an outline to fill, in a square `box`.
QPainterPath path(Icon icon, const QRectF& box, Weight weight);
// Fills the symbol in `colour`, antialiased.
void paint(QPainter& painter, Icon icon, const QRectF& box, const QColor& colour, Weight weight);

} // namespace Icons

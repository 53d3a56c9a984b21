// SPDX-License-Identifier: MIT
#include "app/Glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using Glyphs::Glyph;

// Stroke width per pixel of glyph size, as a font's stems thicken with weight.
qreal strokeRatio(QFont::Weight weight)
{
    if (weight >= QFont::Bold)
        return 0.15;
    if (weight >= QFont::DemiBold)
        return 0.125;
    if (weight >= QFont::Medium)
        return 0.11;
    return 0.095;
}

// Each glyph drawn in a unit square, scaled to its box afterwards.
QPainterPath unitPath(Glyph glyph)
{
    QPainterPath path;
    switch (glyph) {
    case Glyph::Magnifier:
        path.addEllipse(QPointF(0.41, 0.41), 0.34, 0.34);
        path.moveTo(0.66, 0.66);
        path.lineTo(0.96, 0.96);
        break;
    case Glyph::Checkmark:
        path.moveTo(0.06, 0.56);
        path.lineTo(0.36, 0.88);
        path.lineTo(0.94, 0.12);
        break;
    case Glyph::ChevronsUpDown:
        path.moveTo(0.1, 0.36);
        path.lineTo(0.5, 0.06);
        path.lineTo(0.9, 0.36);
        path.moveTo(0.1, 0.64);
        path.lineTo(0.5, 0.94);
        path.lineTo(0.9, 0.64);
        break;
    }
    return path;
}

} // namespace

namespace Glyphs {

QSizeF size(Glyph glyph, qreal size)
{
    switch (glyph) {
    case Glyph::Magnifier:
        return {size * 1.05, size * 1.05};
    case Glyph::Checkmark:
        return {size * 1.0, size * 0.86};
    case Glyph::ChevronsUpDown:
        return {size * 0.72, size * 1.3};
    }
    return {size, size};
}

void paint(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour, qreal size,
           QFont::Weight weight)
{
    const QSizeF natural = Glyphs::size(glyph, size);
    const qreal stroke = std::max(1.0, size * strokeRatio(weight));
    // The stroke stays inside the glyph's box.
    const QRectF area(box.center().x() - natural.width() / 2 + stroke / 2,
                      box.center().y() - natural.height() / 2 + stroke / 2, natural.width() - stroke,
                      natural.height() - stroke);
    QTransform place;
    place.translate(area.left(), area.top());
    place.scale(area.width(), area.height());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(place.map(unitPath(glyph)));
    painter.restore();
}

} // namespace Glyphs

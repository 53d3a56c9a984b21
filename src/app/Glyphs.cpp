// SPDX-License-Identifier: MIT
#include "app/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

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
    case Glyph::Plus:
        path.moveTo(0.5, 0);
        path.lineTo(0.5, 1);
        path.moveTo(0, 0.5);
        path.lineTo(1, 0.5);
        break;
    case Glyph::Cross:
        path.moveTo(0, 0);
        path.lineTo(1, 1);
        path.moveTo(1, 0);
        path.lineTo(0, 1);
        break;
    case Glyph::Minus:
        path.moveTo(0, 0.5);
        path.lineTo(1, 0.5);
        break;
    case Glyph::Menu:
        for (const qreal y : {0.0, 0.5, 1.0}) {
            path.moveTo(0, y);
            path.lineTo(1, y);
        }
        break;
    case Glyph::Sliders:
        // Three rails, each broken around its knob.
        for (const QPointF knob : {QPointF(0.68, 0.0), QPointF(0.3, 0.5), QPointF(0.72, 1.0)}) {
            const qreal r = 0.13;
            path.moveTo(0, knob.y());
            path.lineTo(knob.x() - r - 0.1, knob.y());
            path.moveTo(knob.x() + r + 0.1, knob.y());
            path.lineTo(1, knob.y());
            path.addEllipse(knob, r, r * 1.4);
        }
        break;
    case Glyph::CheckCircle:
        // The check cut out of the disc; the disc is added when painting.
        path.moveTo(0.28, 0.53);
        path.lineTo(0.44, 0.69);
        path.lineTo(0.72, 0.35);
        break;
    case Glyph::Warning:
        // The mark cut out of the triangle; its dot is a short stroke.
        path.moveTo(0.5, 0.4);
        path.lineTo(0.5, 0.63);
        path.moveTo(0.5, 0.81);
        path.lineTo(0.5, 0.82);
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
    case Glyph::Plus:
    case Glyph::Cross:
    case Glyph::Minus:
        return {size * 0.9, size * 0.9};
    case Glyph::Menu:
        return {size * 1.05, size * 0.8};
    case Glyph::Sliders:
        return {size * 1.1, size * 0.95};
    case Glyph::CheckCircle:
        return {size * 1.1, size * 1.1};
    case Glyph::Warning:
        return {size * 1.3, size * 1.15};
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
    if (glyph == Glyph::CheckCircle || glyph == Glyph::Warning) {
        // A filled disc or triangle over the whole box, the mark stroked out of it.
        const QRectF outline(box.center() - QPointF(natural.width() / 2, natural.height() / 2), natural);
        QPainterPath shape;
        if (glyph == Glyph::CheckCircle) {
            shape.addEllipse(outline);
        } else {
            shape.moveTo(outline.center().x(), outline.top());
            shape.lineTo(outline.bottomRight());
            shape.lineTo(outline.bottomLeft());
            shape.closeSubpath();
        }
        QPainterPathStroker mark;
        // The narrow "!" needs a wider cut than the check to show.
        mark.setWidth(stroke * (glyph == Glyph::Warning ? 1.5 : 1.1));
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        QTransform whole;
        whole.translate(outline.left(), outline.top());
        whole.scale(natural.width(), natural.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(shape.subtracted(mark.createStroke(whole.map(unitPath(glyph)))));
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(place.map(unitPath(glyph)));
    }
    painter.restore();
}

} // namespace Glyphs

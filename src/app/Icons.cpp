// SPDX-License-Identifier: MIT
#include "app/Icons.h"

#include <QPainter>
#include <QPainterPathStroker>

namespace {

// Strokes on a 16-unit grid, as wide as the weight asks.
qreal strokeWidth(Icons::Weight weight)
{
    switch (weight) {
    case Icons::Weight::Medium:
        return 1.45;
    case Icons::Weight::Semibold:
        return 1.7;
    case Icons::Weight::Black:
        return 2.6;
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return 1.6;
}

// Every segment starts with its own moveTo(), so the pieces stay separate and no stroke joins the
// end of one to the start of the next.
QPainterPath lines(std::initializer_list<QLineF> segments)
{
    QPainterPath path;
    for (const QLineF& line : segments) {
        path.moveTo(line.p1());
        path.lineTo(line.p2());
    }
    return path;
}

// Turns centre lines into the area a round pen would cover, which paint() can then fill with a
// brush alone. The round caps reach half the width past each end: a line ending at 13.8 with width
// 1.7 covers up to 14.65 of the 16 units.
QPainterPath outline(const QPainterPath& strokes, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(strokes);
}

// The symbol on the 16-unit grid.
QPainterPath unitPath(Icons::Icon icon, qreal width)
{
    using Icons::Icon;
    switch (icon) {
    case Icon::Magnifier: {
        QPainterPath strokes;
        strokes.addEllipse(QPointF(6.8, 6.8), 4.6, 4.6);
        strokes.moveTo(10.3, 10.3);
        strokes.lineTo(14.2, 14.2);
        return outline(strokes, width);
    }
    case Icon::Plus:
        return outline(lines({{8, 2.2, 8, 13.8}, {2.2, 8, 13.8, 8}}), width);
    case Icon::Cross:
        return outline(lines({{3.2, 3.2, 12.8, 12.8}, {12.8, 3.2, 3.2, 12.8}}), width);
    case Icon::Minus:
        return outline(lines({{2.2, 8, 13.8, 8}}), width);
    case Icon::Menu:
        return outline(lines({{2.2, 3.6, 13.8, 3.6}, {2.2, 8, 13.8, 8}, {2.2, 12.4, 13.8, 12.4}}), width);
    case Icon::Sliders: {
        // Three rails, each broken around its knob.
        QPainterPath path;
        // Rail ends and knob rings can overlap. Their centre lines are 1.2 units apart and each
        // takes half the stroke, so they meet once the stroke is 1.2 wide. The winding rule keeps
        // such overlaps filled, where the default odd-even rule could punch holes in them.
        path.setFillRule(Qt::WindingFill);
        const qreal knob = 2.0;
        for (const QPointF& at : {QPointF(10.5, 3.2), QPointF(5.2, 8), QPointF(11.2, 12.8)}) {
            QPainterPath rail = lines({{1.4, at.y(), at.x() - knob - 1.2, at.y()}, {at.x() + knob + 1.2, at.y(), 14.6, at.y()}});
            QPainterPath ring;
            ring.addEllipse(at, knob, knob);
            path.addPath(outline(rail, width * 0.85));
            path.addPath(outline(ring, width * 0.85));
        }
        return path.simplified();
    }
    case Icon::CheckCircle: {
        QPainterPath disc;
        disc.addEllipse(QPointF(8, 8), 7.4, 7.4);
        QPainterPath check;
        check.moveTo(4.7, 8.3);
        check.lineTo(7.1, 10.7);
        check.lineTo(11.4, 5.6);
        // The check is always cut 1.7 units wide, so neither the weight nor the minimum width set
        // in path() changes this symbol.
        return disc.subtracted(outline(check, 1.7));
    }
    }
    return {};
}

} // namespace

namespace Icons {

QPainterPath path(Icon icon, const QRectF& box, Weight weight)
{
    const qreal side = std::min(box.width(), box.height());
    QTransform placed;
    // Qt applies the later scale() to the points first, so this offset is in the box's own units.
    // In a box of 30 by 20 at the origin the side is 20, and the grid's middle (8, 8) scales to
    // (10, 10) and then moves to (15, 10), the box's centre.
    placed.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    placed.scale(side / 16, side / 16);
    // Thin symbols would blur away at small sizes: strokes keep about a pixel.
    const qreal width = std::max(strokeWidth(weight), 16 * 1.05 / side);
    return placed.map(unitPath(icon, width));
}

void paint(QPainter& painter, Icon icon, const QRectF& box, const QColor& colour, Weight weight)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The path is already the outline of the strokes; a pen would thicken it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(path(icon, box, weight));
    painter.restore();
}

} // namespace Icons

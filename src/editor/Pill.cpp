// SPDX-License-Identifier: MIT
#include "editor/Pill.h"

#include "editor/Look.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Pill {

namespace {

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace

Display display(const QList<LineResult>& results, qint64 target, qsizetype line)
{
    if (target >= 1 && target <= line && target - 1 < results.size()) {
        if (const auto& answer = results.at(qsizetype(target - 1)).display)
            return {*answer, true};
    }
    return {QStringLiteral("@") + QString::number(target), false};
}

QSizeF size(const QString& label)
{
    const Look::Set& fonts = Look::fonts();
    const QFontMetricsF text(fonts.text);
    const qreal width = std::ceil(QFontMetricsF(fonts.medium).horizontalAdvance(label)) + 10;
    return {width, std::ceil(text.ascent() + text.descent()) + 4};
}

qreal descent()
{
    // The text's descent and two more below the baseline, in whole pixels.
    return std::ceil(QFontMetricsF(Look::fonts().text).descent()) + 2;
}

void draw(QPainter& painter, const QRectF& frame, const Display& display)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    const Look::Colours colours = Look::colours();
    painter.fillPath(path, display.resolved ? withAlpha(colours.answerInk, 0.16) : withAlpha(colours.rule, 0.55));
    painter.setPen(QPen(display.resolved ? withAlpha(colours.answerInk, 0.38) : withAlpha(colours.faint, 0.35), 0.75));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);

    const QFont& font = Look::fonts().medium;
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(display.label);
    const qreal height = metrics.ascent() + metrics.descent();
    painter.setFont(font);
    painter.setPen(display.resolved ? colours.ink : colours.faint);
    const QPointF topLeft(frame.left() + (frame.width() - width) * 0.5, frame.top() + (frame.height() - height) * 0.5);
    painter.drawText(topLeft + QPointF(0, metrics.ascent()), display.label);
    painter.restore();
}

} // namespace Pill

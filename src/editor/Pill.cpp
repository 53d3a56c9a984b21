// SPDX-License-Identifier: MIT
#include "editor/Pill.h"

#include "editor/Look.h"

#include <QFontMetricsF>

#include <cmath>

namespace Pill {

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
    // The label's own font sets the width, the text font the height, so chips are equally tall.
    const qreal width = std::ceil(QFontMetricsF(fonts.medium).horizontalAdvance(label)) + 10;
    return {width, std::ceil(text.ascent() + text.descent()) + 4};
}

qreal descent()
{
    // The text's descent and two more below the baseline, in whole pixels.
    return std::ceil(QFontMetricsF(Look::fonts().text).descent()) + 2;
}

} // namespace Pill

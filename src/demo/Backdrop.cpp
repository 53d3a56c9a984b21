// SPDX-License-Identifier: MIT
#include "demo/Backdrop.h"

#include <QPainter>

namespace Backdrop {

QLinearGradient gradient()
{
    // In the shape's own bounding box, so a part of the stage painted
    // elsewhere (beneath the caption) matches the whole.
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, topLeft);
    gradient.setColorAt(1, bottomRight);
    return gradient;
}

} // namespace Backdrop

BackdropView::BackdropView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BackdropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Backdrop::gradient());
}

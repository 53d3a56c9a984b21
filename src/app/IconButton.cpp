// SPDX-License-Identifier: MIT
#include "app/IconButton.h"

#include "editor/Look.h"
#include "model/Keys.h"

#include <QPainter>

namespace {

// The symbols are drawn about as tall as text of 11 pixels.
constexpr qreal glyphSide = 12;

} // namespace

IconButton::IconButton(Icons::Icon icon, const QString& help, QSize size, Icons::Weight weight, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_size(size), m_weight(weight)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size);
    const QString text = Keys::fromGlyphs(help);
    setToolTip(text);
    setAccessibleName(text);
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (m_hovering) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Look::band());
        painter.drawRoundedRect(box, 5, 5);
    }
    const QRectF glyph(box.center() - QPointF(glyphSide / 2, glyphSide / 2), QSizeF(glyphSide, glyphSide));
    Icons::paint(painter, m_icon, glyph, m_hovering ? Look::ink() : Look::soft(), m_weight);
}

void IconButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// SPDX-License-Identifier: MIT
#include "app/IconButton.h"

#include "editor/Look.h"
#include "model/Keys.h"

#include <QPainter>

namespace {

// The symbols are drawn as a glyph of text 11 pixels high.
constexpr qreal glyphSize = 11;

} // namespace

// The glyph, size and weight stay as given here. Only the hover flag changes later, and
// paintEvent() picks both the band and the glyph's colour from it.
IconButton::IconButton(Glyphs::Glyph glyph, const QString& help, QSize size, QFont::Weight weight, QWidget* parent)
    : QAbstractButton(parent), m_glyph(glyph), m_size(size), m_weight(weight)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size);
    // The button has no text of its own, so the converted help serves the tooltip and also gives
    // screen readers a name.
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
    // Painted after the band, which would otherwise cover the symbol.
    Glyphs::paint(painter, m_glyph, box, m_hovering ? Look::ink() : Look::soft(), glyphSize, m_weight);
}

void IconButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    // Only schedules a repaint, so the flag must already be set when paintEvent() runs.
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

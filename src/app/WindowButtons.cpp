// SPDX-License-Identifier: MIT
#include "app/WindowButtons.h"

#include "app/Glyphs.h"
#include "editor/Look.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

// Draws three circles and turns clicks on them into calls on the enclosing window. Painting and
// hit testing both take their places from circle(), so they stay in step. Hover and activation
// events set flags and ask for a repaint, where lit() and showsGlyph() read them. A press just
// notes its button; the release runs act() if it falls on the same one.
WindowButtons::WindowButtons(bool canMinimise, QWidget* parent)
    : QWidget(parent), m_canMinimise(canMinimise)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Window buttons"));
}

QSize WindowButtons::sizeHint() const
{
    // Three circles of 12 and two gaps of 8 make 52, and the height is 16.
    return {3 * diameter + 2 * spacing, diameter + 4};
}

QRectF WindowButtons::circle(Button button) const
{
    const qreal top = (height() - diameter) / 2.0;
    // The enum's values give the order: Close starts at 0, Minimise at 20 and Zoom at 40.
    return {qreal(int(button) * (diameter + spacing)), top, qreal(diameter), qreal(diameter)};
}

int WindowButtons::buttonAt(const QPointF& point) const
{
    for (const Button b : {Close, Minimise, Zoom}) {
        // Half the gap goes to each neighbour, so the areas meet: Close ends at 16, where Minimise
        // begins. A point right on that line counts as Close, which is tested first.
        if (circle(b).adjusted(-spacing / 2.0, -2, spacing / 2.0, 2).contains(point))
            return b;
    }
    return -1;
}

void WindowButtons::zoom(QWidget* window)
{
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

void WindowButtons::act(Button button)
{
    QWidget* w = window();
    switch (button) {
    case Close:
        w->close();
        break;
    case Minimise:
        w->showMinimized();
        break;
    case Zoom:
        zoom(w);
        break;
    }
}

void WindowButtons::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor rule = Look::rule();
    for (const Button b : {Close, Minimise, Zoom}) {
        const QRectF r = circle(b);
        painter.setPen(Qt::NoPen);
        painter.setBrush(lit(b) ? QColor(QLatin1String(colours[b])) : rule);
        painter.drawEllipse(r);
        // A faint ring inside the edge keeps light circles apart from light paper.
        painter.setPen(QPen(QColor(0, 0, 0, int(0.12 * 255)), 0.5));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half the pen's width, so the stroke's outer side falls on the circle's edge
        // and not beyond it.
        painter.drawEllipse(r.adjusted(0.25, 0.25, -0.25, -0.25));
        if (showsGlyph(b)) {
            static constexpr Glyphs::Glyph glyphs[] = {Glyphs::Glyph::Cross, Glyphs::Glyph::Minus, Glyphs::Glyph::Plus};
            // The cross's arms run corner to corner, so it is drawn smaller.
            Glyphs::paint(painter, glyphs[b], r, QColor(0, 0, 0, int(0.55 * 255)), b == Close ? 6.2 : 7.4,
                          QFont::Black);
        }
    }
}

void WindowButtons::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    update();
}

void WindowButtons::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

void WindowButtons::mousePressEvent(QMouseEvent* event)
{
    const int b = event->button() == Qt::LeftButton ? buttonAt(event->position()) : -1;
    if (b < 0 || !enabled(Button(b))) {
        // The space between the circles still moves the window.
        event->ignore();
        return;
    }
    // The press stays accepted, so the matching release comes here even when the pointer has left
    // the widget.
    m_pressed = b;
}

void WindowButtons::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before act() can close the window, and by the release of any button, so an old press
    // cannot pair with a later release.
    const int pressed = std::exchange(m_pressed, -1);
    if (pressed >= 0 && event->button() == Qt::LeftButton && buttonAt(event->position()) == pressed)
        act(Button(pressed));
}

bool WindowButtons::event(QEvent* event)
{
    // A widget inside a window hears of the window's activation through
    // these two; the change event is for windows only.
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate) {
        m_key = type == QEvent::WindowActivate;
        update();
    }
    return QWidget::event(event);
}

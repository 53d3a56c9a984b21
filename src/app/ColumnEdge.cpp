// SPDX-License-Identifier: MIT
#include "app/ColumnEdge.h"

#include "editor/Look.h"
#include "editor/Motion.h"

#include <QPainter>

#include <chrono>
#include <cmath>

// Draws a thin upright line at the boundary of a right-hand column and fades it in, out and
// between a faint and a strong form. Placing it stores the area and column width and wraps a
// narrow widget around the line. The two setters flip a flag and start an animation, whose ticks
// write the opacity or the heat that painting reads.
bool ColumnEdge::overflows(qreal widest, qreal column, bool answersHidden)
{
    // With a column of 100 the limit is 74.5: an answer 74.5 wide still fits, one of 74.6
    // overflows.
    return !answersHidden && widest > column - 12 - 14 + 0.5;
}

qreal ColumnEdge::lineLeft(qreal width, qreal column, bool hot)
{
    return width - column - (hot ? 1 : 0.5);
}

ColumnEdge::ColumnEdge(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    for (auto [motion, value] : {std::pair{&m_showMotion, &m_opacity}, std::pair{&m_hotMotion, &m_heat}}) {
        connect(motion, &QVariantAnimation::valueChanged, this, [this, value](const QVariant& v) {
            *value = v.toReal();
            update();
        });
    }
    // Hiding waits for the end of the fade and reads m_shown then, so a line shown again meanwhile
    // stays up.
    connect(&m_showMotion, &QVariantAnimation::finished, this, [this] { setVisible(m_shown); });
    hide();
}

qreal ColumnEdge::lineX() const
{
    return lineLeft(m_area.width(), m_column, m_hot);
}

void ColumnEdge::place(const QRect& area, qreal column)
{
    m_area = area;
    m_column = column;
    // A few pixels around the line, so that its fractional place and its
    // hot width both fit.
    const int left = int(std::floor(lineLeft(area.width(), column, true))) - 1;
    setGeometry(area.left() + left, area.top(), 4, area.height());
    update();
}

void ColumnEdge::fade(QVariantAnimation& motion, qreal& value, qreal to, int ms, QEasingCurve::Type curve)
{
    // Stopping first and starting from the present value lets a fade turned round halfway go back
    // without a jump.
    motion.stop();
    const int duration = Motion::ms(std::chrono::milliseconds(ms));
    if (duration <= 0 || value == to) {
        value = to;
    } else {
        motion.setEasingCurve(curve);
        motion.setStartValue(value);
        motion.setEndValue(to);
        motion.setDuration(duration);
        motion.start();
    }
    // A jump to the end value starts no animation and so brings no finished signal: visibility is
    // settled here too.
    setVisible(m_shown || m_opacity > 0);
    update();
}

void ColumnEdge::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown)
        show();
    fade(m_showMotion, m_opacity, shown ? 1 : 0, fadeShown, QEasingCurve::InOutQuad);
}

void ColumnEdge::setHot(bool hot)
{
    if (hot == m_hot)
        return;
    m_hot = hot;
    fade(m_hotMotion, m_heat, hot ? 1 : 0, fadeHot, QEasingCurve::OutQuad);
}

void ColumnEdge::paintEvent(QPaintEvent*)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QColor cold = Look::rule();
    const QColor warm = Look::soft();
    const qreal t = m_heat;
    const QColor colour = QColor::fromRgbF(float(cold.redF() + (warm.redF() - cold.redF()) * t),
                                           float(cold.greenF() + (warm.greenF() - cold.greenF()) * t),
                                           float(cold.blueF() + (warm.blueF() - cold.blueF()) * t));
    const qreal width = 1 + t;
    const qreal centre = lineLeft(m_area.width(), m_column, false) + 0.5;
    // From area to widget coordinates: with the boundary at 400, the widget at 398 and heat 0.5,
    // the line is 1.5 wide and starts at 1.25.
    const qreal x = centre - width / 2 - (geometry().left() - m_area.left());
    painter.fillRect(QRectF(x, 0, width, height()), colour);
}

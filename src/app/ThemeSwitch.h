// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

// The light and dark switch of the title strip: a capsule whose knob carries
// a sun in the light look and a moon in the dark one. A click sets the
// settings' mode to the look opposite the one on screen; the knob slides
// over and turns like a coin to show its other face.
class ThemeSwitch : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal widthRatio = 1.645;
    static constexpr int animateOn = 300;      // ms: the knob and the track
    static constexpr int animateFaces = 420;   // ms: the coin's turn
    static constexpr int animatePress = 200;   // ms: the knob widening under the pointer

    explicit ThemeSwitch(qreal height, QWidget* parent = nullptr);

    // Sets the mode to light when `dark`, else to dark; without a value, to
    // the opposite of the look on screen. The mode never goes back to
    // following the desktop.
    static void toggle(std::optional<bool> dark = std::nullopt);

    // The knob's rectangle in a switch `height` high, `on` (0 light, 1 dark)
    // and `pressed` (0 to 1) part of the way.
    static QRectF knobRect(qreal height, qreal on, qreal pressed);
    // The faces on a 14-unit grid scaled to a square of `side`.
    static QPainterPath sun(qreal side);
    static QPainterPath moon(qreal side);

    bool isOn() const { return m_dark; }
    qreal onProgress() const { return m_on; }
    qreal turned() const { return m_turned; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void follow(bool animated);
    void animate(QVariantAnimation& animation, qreal& value, qreal to, int ms);
    bool onTrack(const QPointF& point) const;

    qreal m_height;
    bool m_dark = false;
    bool m_pressing = false;
    qreal m_on = 0;        // 0 light … 1 dark
    qreal m_turned = 0;    // degrees: 0 the sun, 180 the moon
    qreal m_pressed = 0;   // 0 … 1
    QVariantAnimation m_onMotion;
    QVariantAnimation m_faceMotion;
    QVariantAnimation m_pressMotion;
};

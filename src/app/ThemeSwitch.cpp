// SPDX-License-Identifier: MIT
#include "app/ThemeSwitch.h"

#include "editor/Motion.h"
#include "model/Appearance.h"
#include "model/Keys.h"
#include "model/Preferences.h"

#include <QEasingCurve>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

// Draws the light and dark switch from three animated values: how far the knob has slid, how far
// its face has turned and how far it is pressed. A click ends in toggle, which writes the mode to
// the preferences and leaves the drawing alone. When Appearance reports a change, follow reads the
// look again and starts the slide and the turn. Each running motion stores its value in a member
// and asks for a repaint, and paintEvent works from those members.
const QColor trackDark(0x4a, 0x4b, 0x57);
const QColor trackLight(0xdc, 0xde, 0xe3);
const QColor sunColour(0x9c, 0xa3, 0xaf);
const QColor moonColour(0x2e, 0x2e, 0x36);
const QColor shadowColour(16, 26, 38);

QEasingCurve ease()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The last point has to be (1, 1) for the spline to be complete. Both handles lie level with
    // their ends, so the motion starts and stops gently.
    curve.addCubicBezierSegment(QPointF(0.4, 0), QPointF(0.2, 1), QPointF(1, 1));
    return curve;
}

// `t` runs from 0 for `a` to 1 for `b`. Alpha is not mixed: the result is opaque.
QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A soft shadow of a capsule: its shape in `colour`, blurred by a Gaussian
// of `blur` pixels' reach.
void paintShadow(QPainter& painter, const QRectF& capsule, qreal blur, const QPointF& offset, const QColor& colour,
                 qreal dpr)
{
    const int margin = int(std::ceil(blur)) + 1;
    const QRectF area = capsule.adjusted(-margin, -margin, margin, margin).translated(offset);
    // In device pixels. toSize rounds to the nearest whole number, so one pixel more makes up for
    // a fraction dropped.
    const QSize pixels = (area.size() * dpr).toSize() + QSize(1, 1);
    QImage shape(pixels, QImage::Format_Alpha8);
    shape.fill(0);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        const QRectF local(QPointF(margin, margin), capsule.size());
        p.drawRoundedRect(local, local.height() / 2, local.height() / 2);
    }
    // Separable Gaussian over the coverage, sigma half the reach.
    const qreal sigma = std::max(0.3, blur * dpr / 2);
    // Three sigmas hold nearly all of a Gaussian's weight. A blur of 4 at a pixel ratio of 1 gives
    // sigma 2, reach 6 and 13 weights; a blur of 0.5 is lifted to sigma 0.3, with reach 1 and 3
    // weights.
    const int reach = int(std::ceil(sigma * 3));
    std::vector<float> kernel(2 * reach + 1);
    float sum = 0;
    for (int i = -reach; i <= reach; ++i)
        sum += kernel[i + reach] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    // The weights now add up to 1, so the middle of a large shape keeps its full coverage.
    for (float& k : kernel)
        k /= sum;
    const int w = pixels.width();
    const int h = pixels.height();
    std::vector<float> a(std::size_t(w) * h), b(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[y * w + x] = shape.constScanLine(y)[x] / 255.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v = 0;
            // The clamp keeps the index inside the row, and the last factor turns samples from
            // beyond it into zero. Without that factor the edge pixel would count again for each
            // sample outside.
            for (int i = -reach; i <= reach; ++i)
                v += kernel[i + reach] * a[y * w + std::clamp(x + i, 0, w - 1)] * (x + i >= 0 && x + i < w);
            b[y * w + x] = v;
        }
    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float v = 0;
            for (int i = -reach; i <= reach; ++i)
                v += kernel[i + reach] * b[std::clamp(y + i, 0, h - 1) * w + x] * (y + i >= 0 && y + i < h);
            // Full coverage with an alpha of 0.18 comes to 46 of 255.
            const int alpha = int(std::lround(v * colour.alphaF() * 255));
            line[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), alpha));
        }
    }
    // With the ratio set, drawImage takes the image's size in logical pixels; otherwise it would
    // come out `dpr` times too large.
    shadow.setDevicePixelRatio(dpr);
    painter.drawImage(area.topLeft(), shadow);
}

} // namespace

ThemeSwitch::ThemeSwitch(qreal height, QWidget* parent)
    : QWidget(parent), m_height(height)
{
    setObjectName(QStringLiteral("themeSwitch"));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Dark theme"));
    // The inner lambda's reference binds to the member passed in, not to the parameter, so it
    // still holds after the constructor has returned.
    const auto drive = [this](QVariantAnimation& motion, qreal& value) {
        motion.setEasingCurve(ease());
        connect(&motion, &QVariantAnimation::valueChanged, this, [this, &value](const QVariant& v) {
            value = v.toReal();
            update();
        });
    };
    drive(m_onMotion, m_on);
    drive(m_faceMotion, m_turned);
    drive(m_pressMotion, m_pressed);
    follow(false);
    connect(&Appearance::shared(), &Appearance::changed, this, [this] { follow(true); });
}

void ThemeSwitch::toggle(std::optional<bool> dark)
{
    const bool nowDark = dark.value_or(Appearance::shared().isDark());
    Preferences::shared().setMode(nowDark ? Preferences::Mode::Light : Preferences::Mode::Dark);
}

// With h 18 the knob is 14 wide and slides from x 2 to 13.61, which leaves 2 pixels before the
// track's end at 29.61. Fully pressed it is 17.6 wide and the dark position moves back to 10.01,
// so it grows away from the end it rests at.
QRectF ThemeSwitch::knobRect(qreal h, qreal on, qreal pressed)
{
    const qreal side = h - 4;
    const qreal wider = 0.2 * h * pressed;
    const qreal offAt = 2;
    const qreal onAt = widthRatio * h - h + 2 - wider;
    return {offAt + (onAt - offAt) * on, 2, side + wider, side};
}

QPainterPath ThemeSwitch::sun(qreal side)
{
    const qreal s = side / 14;
    QPainterPath rays;
    static constexpr qreal segments[8][4] = {
        {7, 0.8, 7, 2.5},       {7, 11.5, 7, 13.2},     {0.8, 7, 2.5, 7},       {11.5, 7, 13.2, 7},
        {2.6, 2.6, 3.8, 3.8},   {10.2, 10.2, 11.4, 11.4}, {11.4, 2.6, 10.2, 3.8}, {3.8, 10.2, 2.6, 11.4},
    };
    for (const auto& r : segments) {
        rays.moveTo(r[0] * s, r[1] * s);
        rays.lineTo(r[2] * s, r[3] * s);
    }
    QPainterPathStroker stroker;
    stroker.setWidth(1.3 * s);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    QPainterPath path = stroker.createStroke(rays);
    // A stroked outline may overlap itself; winding fill keeps such places solid, where the
    // default odd-even rule would leave holes.
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(QPointF(7 * s, 7 * s), 3 * s, 3 * s);
    return path;
}

// The crescent is one circle minus another of the same radius, both passing through its two tips
// at (5.1, 2.2) and (11.8, 8.9). `d` is the distance between the tips. Half of it, 4.74, and the
// radius 5.2 put each centre 2.14 from the middle point (8.45, 5.55), along the other diagonal,
// which makes `k` 1.52 on each axis.
QPainterPath ThemeSwitch::moon(qreal side)
{
    const qreal s = side / 14;
    const qreal r = 5.2;
    const qreal d = 6.7 * std::sqrt(2.0);
    const qreal k = std::sqrt(r * r - (d / 2) * (d / 2)) / std::sqrt(2.0);
    QPainterPath first;
    first.addEllipse(QPointF((8.45 - k) * s, (5.55 + k) * s), r * s, r * s);
    QPainterPath second;
    second.addEllipse(QPointF((8.45 + k) * s, (5.55 - k) * s), r * s, r * s);
    return first.subtracted(second);
}

QSize ThemeSwitch::sizeHint() const
{
    // Rounded up so that the capsule fits: a height of 18 gives 29.61, so the widget is 30 wide.
    return {int(std::ceil(widthRatio * m_height)), int(std::ceil(m_height))};
}

void ThemeSwitch::animate(QVariantAnimation& motion, qreal& value, qreal to, int ms)
{
    // Stopped first, or a motion still running would overwrite the value set below.
    motion.stop();
    const int duration = Motion::ms(std::chrono::milliseconds(ms));
    if (duration <= 0 || value == to) {
        value = to;
        update();
        return;
    }
    // Starting from the value now on screen lets a change in mid-slide turn back from, say, 0.4
    // without a jump.
    motion.setStartValue(value);
    motion.setEndValue(to);
    motion.setDuration(duration);
    motion.start();
}

void ThemeSwitch::follow(bool animated)
{
    m_dark = Appearance::shared().isDark();
    const QString tip = m_dark ? QStringLiteral("Switch to the light theme (⇧⌘L)")
                               : QStringLiteral("Switch to the dark theme (⇧⌘L)");
    setToolTip(Keys::fromGlyphs(tip));
    setAccessibleDescription(m_dark ? QStringLiteral("on") : QStringLiteral("off"));
    animate(m_onMotion, m_on, m_dark ? 1 : 0, animated ? animateOn : 0);
    animate(m_faceMotion, m_turned, m_dark ? 180 : 0, animated ? animateFaces : 0);
}

bool ThemeSwitch::onTrack(const QPointF& point) const
{
    QPainterPath track;
    // The widget's corners lie outside the capsule: in a switch 18 high, (0.5, 0.5) is in the
    // widget but off the track.
    track.addRoundedRect(QRectF(0, 0, widthRatio * m_height, m_height), m_height / 2, m_height / 2);
    return track.contains(point);
}

void ThemeSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal h = m_height;
    const QRectF track(0, 0, widthRatio * h, h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(trackLight, trackDark, m_on));
    painter.drawRoundedRect(track, h / 2, h / 2);

    const QRectF knob = knobRect(h, m_on, m_pressed);
    QColor shadow = shadowColour;
    shadow.setAlphaF(0.18f);
    paintShadow(painter, knob, 4, QPointF(0, 3), shadow, devicePixelRatioF());
    shadow.setAlphaF(0.14f);
    paintShadow(painter, knob, 0.5, QPointF(0, 1), shadow, devicePixelRatioF());
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(knob, knob.height() / 2, knob.height() / 2);

    // The coin's face seen edge-on shrinks to a line at 90 degrees; past it
    // the moon shows, turned so that it never reads mirrored.
    const qreal side = (h - 4) * 0.56;
    const bool moonShown = m_turned > 90;
    // The width is the cosine of the angle: half at 60 degrees with the sun, half again at 120
    // with the moon.
    const qreal squeeze = std::abs(std::cos(m_turned * M_PI / 180));
    // The last transform reaches the path first: the face is centred on the origin, squeezed
    // there, then carried to the knob's centre. In another order it would slide sideways as it
    // narrows.
    painter.translate(knob.center());
    painter.scale(squeeze, 1);
    painter.translate(-side / 2, -side / 2);
    painter.setBrush(moonShown ? moonColour : sunColour);
    painter.drawPath(moonShown ? moon(side) : sun(side));
}

void ThemeSwitch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !onTrack(event->position())) {
        // An ignored press goes on to the parent, so the strip can still be dragged from beside
        // the capsule.
        event->ignore();
        return;
    }
    m_pressing = true;
    animate(m_pressMotion, m_pressed, 1, animatePress);
}

void ThemeSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressing)
        return;
    m_pressing = false;
    // Runs wherever the pointer is let go. Leaving the track first cancels the click: the knob
    // narrows again and the mode stays.
    animate(m_pressMotion, m_pressed, 0, animatePress);
    // The look the switch is drawn in decides, as the user sees it.
    if (event->button() == Qt::LeftButton && onTrack(event->position()))
        toggle(m_dark);
}

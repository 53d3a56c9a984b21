// SPDX-License-Identifier: MIT
#include "editor/Cursor.h"

#include "editor/Motion.h"

#include <QEasingCurve>
#include <QPainter>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

enum class Timing { Linear, EaseIn, EaseOut, EaseInOut };

QEasingCurve bezier(QPointF first, QPointF second)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

// The classic ease curves as cubic Béziers; Qt's named quadratic curves
// stray from them by up to 0.07.
const QEasingCurve& curve(Timing timing)
{
    static const QEasingCurve curves[] = {
        QEasingCurve(QEasingCurve::Linear),
        bezier({0.42, 0}, {1, 1}),
        bezier({0, 0}, {0.58, 1}),
        bezier({0.42, 0}, {0.58, 1}),
    };
    return curves[int(timing)];
}

// Values at key times (fractions of the whole run) and how each segment
// between two keys eases; no timings: all linear.
struct Track {
    std::vector<qreal> values;
    std::vector<qreal> times;
    std::vector<Timing> timings;

    qreal at(qreal progress) const
    {
        for (std::size_t i = 1; i < times.size(); ++i) {
            if (progress > times[i])
                continue;
            const qreal span = times[i] - times[i - 1];
            qreal t = span > 0 ? std::max<qreal>(0, progress - times[i - 1]) / span : 1;
            if (!timings.empty())
                t = curve(timings[i - 1]).valueForProgress(t);
            return values[i - 1] + (values[i] - values[i - 1]) * t;
        }
        return values.back();
    }
};

// The hop's key times, given in seconds of its run.
std::vector<qreal> hopTimes(std::initializer_list<qreal> seconds)
{
    constexpr qreal whole = 1.85;
    std::vector<qreal> times;
    for (qreal second : seconds)
        times.push_back(second / whole);
    return times;
}

using enum Timing;

const Track& blinkOpacity()
{
    static const Track track{{1, 1, 0, 0, 1}, {0, 0.55, 0.7, 0.94, 1}, {Linear, EaseIn, Linear, EaseOut}};
    return track;
}

// The blink's steady halves, as fractions of its cycle: shown, then gone.
struct Steady {
    qreal from;
    qreal until;
};
constexpr Steady steadyHalves[] = {{0, 0.55}, {0.7, 0.94}};

struct Hop {
    Track scaleX, scaleY;
    Track rise;   // in heights of the bar, upwards
    Track turn;   // in degrees
};

const Hop& hopTracks()
{
    static const Hop hop{
        {{1, 3.5, 3.5, 1, 1, 1, 1.6, 1}, hopTimes({0, 0.1, 0.42, 0.5, 1.4, 1.45, 1.6, 1.85}), {}},
        {{1, 0.3, 0.3, 1, 1, 1, 0.68, 1}, hopTimes({0, 0.1, 0.42, 0.5, 1.4, 1.45, 1.6, 1.85}), {}},
        {{0, 0, 0, 1.5, 1.5, 0, 0},
         hopTimes({0, 0.42, 0.45, 0.85, 1, 1.45, 1.85}),
         {Linear, Linear, EaseOut, Linear, EaseIn, Linear}},
        {{0, 0, 360, 360}, hopTimes({0, 0.45, 1.4, 1.85}), {Linear, EaseInOut, Linear}},
    };
    return hop;
}

} // namespace

SheetTextView::Cursor::Cursor()
{
    m_idle.setSingleShot(true);
    QObject::connect(&m_idle, &QTimer::timeout, &m_idle, [this] { hop(); });
    m_rest.setSingleShot(true);
    m_rest.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_rest, &QTimer::timeout, &m_rest, [this] { endRest(); });
    for (QVariantAnimation* animation : {static_cast<QVariantAnimation*>(&m_blink), &m_hop}) {
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        QObject::connect(animation, &QVariantAnimation::valueChanged, this, &Cursor::lookChanged);
    }
    m_blink.setLoopCount(-1);
    QObject::connect(&m_blink, &QAbstractAnimation::stateChanged, &m_blink, [this](QAbstractAnimation::State state) {
        if (state != QAbstractAnimation::Running && !m_ownMove)
            stopRest();
    });
    // A hop cut short by a restart or a hide leaves the blink to them.
    QObject::connect(&m_hop, &QAbstractAnimation::finished, &m_hop, [this] {
        if (m_hopping)
            blink();
    });
}

void SheetTextView::Cursor::blinkTimeSet()
{
    // A frame of a fade may reach a steady half; a blink paused or set by
    // someone else (a test holding it) stays where it is put.
    if (m_ownMove)
        return;
    if (m_blink.state() == QAbstractAnimation::Running)
        rest();
    else
        stopRest();
}

SheetTextView::Cursor::~Cursor()
{
    // A hop its destruction stops starts nothing.
    m_hopping = false;
}

void SheetTextView::Cursor::place(const QRectF& rect, const QColor& colour)
{
    if (m_at)
        emit changed(box());
    m_at = rect;
    m_colour = colour;
    m_shownOpacity = opacity();
    m_shownTransform = transform();
    emit changed(box());
}

void SheetTextView::Cursor::hide()
{
    m_hopping = false;
    m_idle.stop();
    stopRest();
    m_blink.stop();
    m_hop.stop();
    if (m_at)
        emit changed(box());
    m_at.reset();
}

void SheetTextView::Cursor::restart(bool hops)
{
    m_hopping = false;
    m_idle.stop();
    m_hop.stop();
    m_hopped = false;
    blink();
    if (hops)
        m_idle.start(Motion::ms(idleTime));
}

void SheetTextView::Cursor::blink()
{
    m_hopping = false;
    stopRest();
    m_blink.stop();
    m_blink.setCurrentTime(0);
    const int duration = Motion::ms(blinkTime);
    if (duration > 0) {
        m_blink.setDuration(duration);
        m_blink.start();
        rest();
    }
    lookChanged();
}

void SheetTextView::Cursor::rest()
{
    const int duration = m_blink.duration();
    if (m_blink.state() != QAbstractAnimation::Running || duration <= 0)
        return;
    const int time = m_blink.currentLoopTime();
    for (const Steady& steady : steadyHalves) {
        const int from = int(std::ceil(steady.from * duration));
        const int until = int(std::ceil(steady.until * duration));
        if (time < from || time >= until)
            continue;
        m_ownMove = true;
        m_blink.pause();
        m_ownMove = false;
        m_restUntil = m_blink.currentTime() - time + until;
        m_resting = true;
        m_rest.start(until - time);
        return;
    }
}

void SheetTextView::Cursor::stopRest()
{
    m_resting = false;
    m_rest.stop();
}

void SheetTextView::Cursor::endRest()
{
    if (!m_resting)
        return;
    stopRest();
    m_ownMove = true;
    m_blink.setCurrentTime(m_restUntil);
    m_blink.resume();
    m_ownMove = false;
}

bool SheetTextView::Cursor::blinking() const
{
    return m_blink.state() == QAbstractAnimation::Running || m_resting;
}

bool SheetTextView::Cursor::animating() const
{
    return m_blink.state() == QAbstractAnimation::Running || m_hop.state() == QAbstractAnimation::Running;
}

void SheetTextView::Cursor::hop()
{
    if (m_hopped || !m_at)
        return;
    m_hopped = true;
    stopRest();
    m_blink.stop();
    m_blink.setCurrentTime(0);
    const int duration = Motion::ms(hopTime);
    if (duration <= 0) {
        blink();
        return;
    }
    m_hopping = true;
    m_hop.setDuration(duration);
    m_hop.start();
    lookChanged();
}

qreal SheetTextView::Cursor::opacity() const
{
    if (m_hopping || m_blink.duration() <= 0)
        return 1;
    return blinkOpacity().at(m_blink.currentValue().toReal());
}

QTransform SheetTextView::Cursor::transform() const
{
    if (!m_at)
        return {};
    QTransform transform;
    // The bar stands on the middle of its foot; the hop keeps that point.
    transform.translate(m_at->center().x(), m_at->bottom());
    if (m_hopping) {
        const Hop& hop = hopTracks();
        const qreal progress = m_hop.currentValue().toReal();
        transform.translate(0, -hop.rise.at(progress) * m_at->height());
        transform.rotate(hop.turn.at(progress));
        transform.scale(hop.scaleX.at(progress), hop.scaleY.at(progress));
    }
    return transform;
}

QRectF SheetTextView::Cursor::box() const
{
    if (!m_at)
        return {};
    // Risen by one and a half heights, a bar turning about its foot reaches
    // one height in every direction from there.
    const qreal h = m_at->height();
    return {m_at->center().x() - h - 4, m_at->bottom() - 2.5 * h - 4, 2 * h + 8, 2.5 * h + 8};
}

std::optional<SheetRenderer::Caret> SheetTextView::Cursor::shown() const
{
    if (!m_at)
        return std::nullopt;
    return SheetRenderer::Caret{m_at->size(), transform(), opacity()};
}

void SheetTextView::Cursor::lookChanged()
{
    if (!m_at)
        return;
    const qreal opacity = this->opacity();
    const QTransform transform = this->transform();
    if (opacity == m_shownOpacity && transform == m_shownTransform)
        return;
    // A blink only fades the bar; a hop moves it about its box.
    const bool moved = transform != m_shownTransform;
    m_shownOpacity = opacity;
    m_shownTransform = transform;
    emit changed(moved ? box() : m_at->adjusted(-1, -1, 1, 1));
}

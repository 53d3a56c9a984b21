// SPDX-License-Identifier: MIT
#include "editor/Gutter.h"

#include "editor/Motion.h"
#include "model/Preferences.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto fadeIn = 180ms;
constexpr auto fadeOut = 300ms;

} // namespace

Gutter::Gutter(QObject* parent)
    : QObject(parent)
{
    m_fade.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toReal();
        emit faded();
    });
}

void Gutter::setHot(bool hot)
{
    if (hot == m_hot)
        return;
    m_hot = hot;
    follow();
}

void Gutter::follow()
{
    using LineNumbers = Preferences::LineNumbers;
    const LineNumbers setting = Preferences::shared().lineNumbers();
    const bool shown = setting == LineNumbers::Always || (setting == LineNumbers::Hover && m_hot);
    // Only a changed outcome goes on, so under Always the pointer's coming and going leaves a
    // running fade alone.
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_fade.stop();
    const int duration = Motion::ms(shown ? fadeIn : fadeOut);
    // Without a fade no valueChanged arrives, so the opacity is set here and switched() is emitted
    // in place of faded().
    if (duration <= 0) {
        m_opacity = shown ? 1 : 0;
        emit switched();
        return;
    }
    // Starts from the opacity reached so far, so a turn midway does not jump: hidden at 0.4, the
    // numbers fade from 0.4 to 0.
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(shown ? 1.0 : 0.0);
    m_fade.setDuration(duration);
    m_fade.start();
}

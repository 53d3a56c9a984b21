// SPDX-License-Identifier: MIT
#include "app/Title.h"

#include "editor/Look.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

// Shows one line of text, cut to a bounded length. setText keeps the whole text beside its
// shortened copy, and the accessible name, the size hint and the painting use the copy. paintEvent
// draws straight onto the widget where the text fits, else through a pixmap with a fading mask.
Title::Title(const QFont& font, qreal fade, QWidget* parent)
    : QWidget(parent), m_font(font), m_fade(fade)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A press on the title moves the window like the rest of the strip.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Title::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_shown = showable(text);
    setAccessibleName(m_shown);
    // The size hint follows the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QString Title::showable(const QString& title)
{
    // Exactly 1000 units pass whole. In a longer title with the first half of a pair at index 999,
    // the cut falls to 999.
    if (title.size() <= showableLength)
        return title;
    // Never half a character.
    const qsizetype cut = title.at(showableLength - 1).isHighSurrogate() ? showableLength - 1 : showableLength;
    return title.first(cut);
}

QSize Title::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return {int(std::ceil(metrics.horizontalAdvance(m_shown))), int(std::ceil(metrics.height()))};
}

QSize Title::minimumSizeHint() const
{
    // No width is demanded, so a long title gives way instead of holding the window wide.
    return {0, sizeHint().height()};
}

void Title::paintEvent(QPaintEvent*)
{
    if (m_shown.isEmpty() || width() <= 0)
        return;
    const QFontMetricsF metrics(m_font);
    const qreal textWidth = metrics.horizontalAdvance(m_shown);
    // Centres ascent and descent together: height 30, ascent 12 and descent 4 give 19, with the
    // text from 7 to 23.
    const qreal baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(Look::soft());
    if (textWidth <= width()) {
        painter.drawText(QPointF(std::round((width() - textWidth) / 2), baseline), m_shown);
        return;
    }
    // Drawn on a layer whose end is then faded out.
    const qreal dpr = devicePixelRatioF();
    QPixmap layer(size() * dpr);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter text(&layer);
        text.setFont(m_font);
        text.setPen(Look::soft());
        text.drawText(QPointF(0, baseline), m_shown);
        text.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient mask(0, 0, width(), 0);
        mask.setColorAt(0, Qt::black);
        // A width of 200 and a fade of 32 start the fade at 0.84. A title narrower than the fade
        // starts it at 0.
        mask.setColorAt(std::max(0.0, 1 - m_fade / std::max(1, width())), Qt::black);
        mask.setColorAt(1, Qt::transparent);
        text.fillRect(rect(), mask);
    }
    painter.drawPixmap(0, 0, layer);
}

// SPDX-License-Identifier: MIT
#include "demo/Caption.h"

#include "demo/Backdrop.h"
#include "model/Fonts.h"
#include "model/Keys.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>

namespace {

// Draws a caption as a rounded capsule, with keys in a chip and a sentence beside them, and
// cross-fades from one caption to the next. Caption::say stores the words and signals the view,
// whose change() moves the current words into m_before, restarts the fade and has reshape() set
// the window's mask and visibility. Ticks of the fade repaint the view, and its end drops m_before
// and reshapes again. Measuring and painting both go through layOut, so the mask and the drawn
// capsule agree.
constexpr int fontSize = 13;
constexpr int chipPaddingX = 7;
constexpr int chipPaddingY = 3;
constexpr qreal chipRadius = 5;
constexpr int rowSpacing = 10;
constexpr int paddingX = 14;
constexpr int paddingY = 7;
// Alpha is rounded to the nearest step: 0.86 * 255 + 0.5 = 219.8 gives 219.
const QColor capsuleColour(0x1C, 0x1B, 0x22, int(0.86 * 255 + 0.5));
const QColor chipColour(255, 255, 255, int(0.16 * 255 + 0.5));

QFont chipFont()
{
    return Fonts::font(fontSize, QFont::DemiBold);
}

QFont sentenceFont()
{
    return Fonts::font(fontSize);
}

// The parts of one capsule, laid out from its top-left corner.
struct Layout {
    QSize size;
    QRect chip;       // the chip's rounded box; empty without keys
    QRect sentence;   // empty without a sentence
    QString text;     // the sentence, cut to fit
};

// Works from left to right, with x as the next free position. A 54 pixel chip and a 100 pixel
// sentence give 14 + 54 + 10 + 100 + 14 = 192 across.
Layout layOut(const CaptionView::Said& said, int widest)
{
    Layout layout;
    const QFontMetrics chipMetrics(chipFont());
    const QFontMetrics sentenceMetrics(sentenceFont());
    int x = paddingX;
    int height = 0;
    // Presence decides, not length: an optional holding an empty string still gets a padded chip.
    if (said.keys) {
        const QSize chip(chipMetrics.horizontalAdvance(*said.keys) + 2 * chipPaddingX,
                         chipMetrics.height() + 2 * chipPaddingY);
        layout.chip = QRect(QPoint(x, 0), chip);
        x += chip.width() + (said.text ? rowSpacing : 0);
        height = chip.height();
    }
    if (said.text) {
        // A capsule never outgrows its window: a long sentence is cut.
        const int room = std::max(0, widest - x - paddingX);
        layout.text = sentenceMetrics.elidedText(*said.text, Qt::ElideRight, room);
        layout.sentence = QRect(x, 0, sentenceMetrics.horizontalAdvance(layout.text), sentenceMetrics.height());
        x += layout.sentence.width();
        height = std::max(height, sentenceMetrics.height());
    }
    // Both parts centred on the row.
    for (QRect* part : {&layout.chip, &layout.sentence}) {
        if (!part->isNull())
            part->moveTop(paddingY + (height - part->height()) / 2);
    }
    layout.size = QSize(x + paddingX, height + 2 * paddingY);
    return layout;
}

QPainterPath capsulePath(const QRectF& capsule)
{
    QPainterPath path;
    const qreal radius = capsule.height() / 2;
    path.addRoundedRect(capsule, radius, radius);
    return path;
}

} // namespace

void Caption::say(const std::optional<QString>& keys, const std::optional<QString>& text)
{
    // Absent keys stay absent, which isEmpty() tells apart from an empty string.
    m_keys = keys ? std::optional<QString>(Keys::fromGlyphs(*keys)) : std::nullopt;
    m_text = text;
    emit changed();
}

CaptionView::CaptionView(Caption& caption, bool translucent, QWidget* parent)
    : QWidget(parent), m_caption(caption), m_translucent(translucent)
{
    if (translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    else
        setAttribute(Qt::WA_OpaquePaintEvent);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    m_fade.setDuration(int(fade.count()));
    // Ease-out: quick at first, settling gently.
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_fade.setEasingCurve(easeOut);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // By now the state is no longer Running, so reshape() counts the new words alone and hides the
    // view if there are none.
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        m_before = {};
        reshape();
    });
    // The view holds the caption by reference, so the caption must outlive it. Words said before
    // this connection stay unseen until the next change.
    connect(&caption, &Caption::changed, this, [this] { change({m_caption.keys(), m_caption.text()}); });
}

void CaptionView::setFadeDuration(std::chrono::milliseconds duration)
{
    m_fade.setDuration(int(duration.count()));
}

// Changes are followed even while not presented, so presenting shows the latest words.
void CaptionView::setPresented(bool presented)
{
    m_presented = presented;
    reshape();
}

QRect CaptionView::capsule(const Said& said) const
{
    if (said.isEmpty())
        return {};
    const QSize size = layOut(said, width()).size;
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void CaptionView::change(const Said& said)
{
    // The same words again: nothing moves.
    if (said == m_now)
        return;
    m_before = m_now;
    m_now = said;
    // start() does nothing on a running animation, so stop first. Stopping midway emits no
    // finished(), which leaves the new m_before in place.
    m_fade.stop();
    m_fade.start();
    // Must follow start(), since reshape() asks fading() whether the old capsule still counts.
    reshape();
    update();
}

void CaptionView::reshape()
{
    // An old capsule keeps the view visible while it fades to an empty caption.
    const bool before = fading() && !m_before.isEmpty();
    const bool showing = m_presented && (before || !m_now.isEmpty());
    if (showing && !m_translucent) {
        // One pixel more than the capsules, for their smoothed edges.
        QRegion shape;
        for (const Said* said : {&m_before, &m_now}) {
            if (said == &m_before && !before)
                continue;
            if (const QRect area = capsule(*said); !area.isEmpty())
                shape += QRegion(capsulePath(area.adjusted(-1, -1, 1, 1)).toFillPolygon().toPolygon());
        }
        setMask(shape);
    }
    if (showing != isVisible())
        setVisible(showing);
}

void CaptionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_translucent) {
        // Source replaces the old pixels with transparent ones; blending transparent over them
        // would leave the previous frame.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        // Fills the whole stage rather than rect(), because the gradient stretches over the shape
        // it fills and would otherwise not line up with the backdrop around it.
        painter.fillRect(m_stage, Backdrop::gradient());
    }
    // At progress 0.25 the old capsule is painted at 0.75 and the new one at 0.25.
    const qreal progress = fading() ? m_fade.currentValue().toReal() : 1.0;
    if (progress < 1.0 && !m_before.isEmpty())
        paintCapsule(painter, m_before, 1.0 - progress);
    if (!m_now.isEmpty())
        paintCapsule(painter, m_now, progress);
}

void CaptionView::paintCapsule(QPainter& painter, const Said& said, qreal opacity) const
{
    const QRect area = capsule(said);
    const Layout layout = layOut(said, width());
    // Keeps this capsule's opacity and offset from carrying over to the next one painted.
    painter.save();
    painter.setOpacity(opacity);
    painter.translate(area.topLeft());
    painter.setPen(Qt::NoPen);
    painter.setBrush(capsuleColour);
    painter.drawPath(capsulePath(QRectF(QPointF(0, 0), layout.size)));
    painter.setPen(Qt::white);
    if (said.keys) {
        painter.setBrush(chipColour);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(layout.chip, chipRadius, chipRadius);
        painter.setPen(Qt::white);
        painter.setFont(chipFont());
        painter.drawText(layout.chip, Qt::AlignCenter, *said.keys);
    }
    if (said.text) {
        painter.setFont(sentenceFont());
        painter.drawText(layout.sentence, Qt::AlignLeft | Qt::AlignVCenter, layout.text);
    }
    painter.restore();
}

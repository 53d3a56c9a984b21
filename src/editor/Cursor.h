// SPDX-License-Identifier: MIT
#pragma once

#include "editor/SheetRenderer.h"
#include "editor/SheetTextView.h"

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QTimer>
#include <QTransform>
#include <QVariantAnimation>

#include <chrono>
#include <optional>

// The sheet's caret: a bar two pixels wide that the view paints itself. It
// blinks with a soft fade, and when it has stood still for a while it hops
// once: it squashes, jumps one and a half of its heights, turns a full
// circle, lands with a small squash and blinks again. Only a restart (the
// caret moved, the text or the focus changed, a setting changed) arms the
// hop, so the caret hops once per still period.
//
// Each track of the hop and the blink is a table of key values and times
// with a timing curve per segment, driven by one animation's progress. The
// blink's animation runs only through its fades: in the steady halves it
// rests, paused, and one timer wakes it for the next fade, so a caret at
// rest costs no frames. All durations follow Motion's factor. Geometry is
// the view's document's.
class SheetTextView::Cursor : public QObject {
    Q_OBJECT
public:
    static constexpr auto blinkTime = std::chrono::milliseconds(1130);
    static constexpr auto hopTime = std::chrono::milliseconds(1850);
    static constexpr auto idleTime = std::chrono::seconds(12);

    Cursor();
    ~Cursor() override;

    // Where the bar stands and in which colour; none while hidden. The
    // colour stays after a hide.
    const std::optional<QRectF>& at() const { return m_at; }
    const std::optional<QColor>& colour() const { return m_colour; }

    // Shows the bar over `rect` (standing on its bottom edge) in `colour`,
    // without starting anything; restart() does that.
    void place(const QRectF& rect, const QColor& colour);
    // Hides the bar and stops its animations and its idle timer.
    void hide();
    // Blinks from the start, and arms the hop when `hops`.
    void restart(bool hops);

    bool hopped() const { return m_hopped; }
    bool hopping() const { return m_hopping; }
    bool idleArmed() const { return m_idle.isActive(); }
    // The blink goes on: fading now, or resting until its next fade.
    bool blinking() const;
    // Resting in a steady half of the blink: shown or gone, waiting on one
    // timer for the next fade.
    bool resting() const { return m_resting; }
    // A frame runs: a fade of the blink, or the hop.
    bool animating() const;
    // The bar's opacity and its shape now (about the middle of its foot).
    qreal opacity() const;
    QTransform transform() const;
    // Everything the bar may cover, hop included.
    QRectF box() const;
    // The bar as the renderer paints it; none while hidden.
    std::optional<SheetRenderer::Caret> shown() const;

    // The animations, for tests that set their times. A blink whose time is
    // set by hand while it rests stays where it was put.
    QVariantAnimation& blinkAnimation() { return m_blink; }
    QVariantAnimation& hopAnimation() { return m_hop; }
    // What the rest's timer does when it fires: the next fade begins.
    void endRest();

signals:
    // What the bar covers here looks different now.
    void changed(const QRectF& area);

private:
    void blink();
    void hop();
    // Pauses the running blink when it is in a steady half and sets the
    // timer for the fade that follows.
    void rest();
    void stopRest();
    // Tells of the area to paint again when what the bar looks like changed.
    void lookChanged();
    // The blink's time was set: by a frame, or by someone holding it.
    void blinkTimeSet();

    std::optional<QRectF> m_at;
    std::optional<QColor> m_colour;
    bool m_hopped = false;
    bool m_hopping = false;   // the hop runs in place of the blink
    // The blink's animation, which tells its caret whenever its time is set.
    class Blink : public QVariantAnimation {
    public:
        explicit Blink(Cursor& caret) : m_caret(caret) {}

    protected:
        void updateCurrentTime(int time) override
        {
            QVariantAnimation::updateCurrentTime(time);
            m_caret.blinkTimeSet();
        }

    private:
        Cursor& m_caret;
    };

    QTimer m_idle;
    QTimer m_rest;
    bool m_resting = false;
    int m_restUntil = 0;       // the blink's time at which the rest ends
    bool m_ownMove = false;    // the blink's pause or time is the rest's own doing
    Blink m_blink{*this};
    QVariantAnimation m_hop;
    // What was last painted, so that a frame that changes nothing paints nothing.
    qreal m_shownOpacity = 1;
    QTransform m_shownTransform;
};

// SPDX-License-Identifier: MIT
#pragma once

#include "demo/Task.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointF>

#include <array>
#include <memory>
#include <optional>

class QWidget;

// The pointer the show draws: a window showing a cursor image that glides
// to where the show acts. The real pointer never moves. Positions are
// global, in device-independent pixels; `at` is where the hot spot is.
class Pointer : public QObject {
    Q_OBJECT
public:
    enum class Look { Arrow, PointingHand, Resize };

    // A cursor image and its hot spot, in the image's pixels from its
    // top-left corner.
    struct Image {
        QImage image;
        QPoint hotSpot;
    };

    // A glide from hidden starts this far right of and below its target.
    static constexpr QPointF freshOffset{90, 70};
    static constexpr double stepSeconds = 0.016;

    // The steps of a glide over `distance`: 21 up to 140 pixels, then more
    // with the distance, at most 48.
    static int steps(double distance);
    // How far along the way step `k` of `n` is: fast at first, slowing
    // into the target; exactly 1 on the last step.
    static double eased(int k, int n);
    static QPointF start(bool shown, QPointF at, QPointF target);

    // The desktop's cursor images where it has them, else our own.
    // `translucent`: the window may be see-through; without it the window is
    // shaped to the image.
    explicit Pointer(bool translucent, QObject* parent = nullptr);
    ~Pointer() override;

    QPointF at() const { return m_at; }
    Look look() const { return m_look; }
    bool shown() const { return m_shown; }
    QWidget* window() const;

    // Puts the hot spot on `p` at once with the current look; shows the
    // pointer when hidden and raises it above every window.
    void place(QPointF p);
    // Glides to `target` in about a third to three quarters of a second,
    // taking `look` on arrival.
    Demo::Task move(QPointF target, Look look);
    // The next glide starts from near its target.
    void hide();
    void raise();

    const Image& image(Look look) const { return m_images[std::size_t(look)]; }
    // Our own image of a look, drawn for `ratio` device pixels per pixel.
    static Image bundled(Look look, qreal ratio);

private:
    std::array<Image, 3> m_images;
    std::unique_ptr<QWidget> m_window;
    QPointF m_at;
    Look m_look = Look::Arrow;
    std::optional<Look> m_drawn;   // the look the window shows
    bool m_shown = false;
};

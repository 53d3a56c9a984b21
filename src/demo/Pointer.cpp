// SPDX-License-Identifier: MIT
#include "demo/Pointer.h"

#include "demo/X11Stage.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLineF>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Our images are drawn for 24 pixels, the common cursor size.
constexpr int naturalSize = 24;

struct BundledLook {
    const char* name;
    QPoint hotSpot;   // at the natural size
};

BundledLook bundledLook(Pointer::Look look)
{
    switch (look) {
    case Pointer::Look::Arrow:
        return {"arrow", {4, 3}};
    case Pointer::Look::PointingHand:
        return {"hand", {10, 3}};
    case Pointer::Look::Resize:
        return {"resize", {12, 12}};
    }
    // Reached when the value is none of the enumerators; the arrow stands in.
    return {"arrow", {4, 3}};
}

// Without a compositor a window is either there or not, pixel by pixel:
// half-covered pixels (soft shadows, smoothed edges) either become solid
// or go, so no dark fringe of blending against black is left.
QImage solid(const QImage& image)
{
    // This format keeps colour apart from alpha, so a pixel made opaque below keeps its full
    // colour instead of a darkened one.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = qAlpha(row[x]) >= 128 ? (row[x] | 0xFF000000u) : 0u;
    }
    return out;
}

// The window that shows the image: it only paints.
class PointerView : public QWidget {
public:
    explicit PointerView(bool shaped) : m_shaped(shaped)
    {
        // Set in the constructor because Qt needs the attribute before the window is first shown.
        if (!shaped)
            setAttribute(Qt::WA_TranslucentBackground);
    }

    void setImage(const QImage& image)
    {
        m_image = image;
        // The window is sized in device-independent pixels: a 48-pixel image with a ratio of 2
        // makes a window 24 wide. The mask is scaled to the same size, since it is given in the
        // widget's coordinates.
        const QSize size = (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
        setFixedSize(size);
        if (m_shaped)
            setMask(QBitmap::fromImage(image.createAlphaMask().scaled(size)));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Source mode replaces what is there, alpha included, instead of blending the image over
        // it.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(rect(), m_image);
    }

private:
    bool m_shaped;
    QImage m_image;
};

} // namespace

int Pointer::steps(double distance)
{
    // The ratio times 60 is the step count, so 200 pixels take 30 steps and anything from 320
    // pixels on takes 48. The floor of 21 is 0.35 × 60, so the count does not jump at 140 pixels.
    const double ratio = distance / 400;
    if (ratio <= 0.35)
        return 21;
    return int(std::min(ratio, 0.8) * 60);
}

double Pointer::eased(int k, int n)
{
    // The cast keeps this from being an integer division. Halfway through the steps, 1 − 0.5³ =
    // 0.875 of the way is already done.
    const double rest = 1.0 - double(k) / n;
    return 1.0 - rest * rest * rest;
}

QPointF Pointer::start(bool shown, QPointF at, QPointF target)
{
    return shown ? at : target + freshOffset;
}

Pointer::Image Pointer::bundled(Look look, qreal ratio)
{
    const BundledLook source = bundledLook(look);
    // A ratio of 1.5 also takes the 48-pixel image, marked with a ratio of 2. The hot spot is
    // scaled into that image's pixels, so the hand's (10, 3) becomes (20, 6).
    const int pixels = ratio > 1 ? 2 * naturalSize : naturalSize;
    QImage image(QStringLiteral(":/demo/pointer/%1-%2.png").arg(QLatin1String(source.name)).arg(pixels));
    image.setDevicePixelRatio(qreal(pixels) / naturalSize);
    return {image, source.hotSpot * pixels / naturalSize};
}

Pointer::Pointer(bool translucent, QObject* parent)
    : QObject(parent), m_window(std::make_unique<PointerView>(!translucent))
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    for (const Look look : {Look::Arrow, Look::PointingHand, Look::Resize}) {
        std::optional<Image> themed = X11Stage::cursor(look, int(std::lround(naturalSize * ratio)));
        Image image = themed ? std::move(*themed) : bundled(look, ratio);
        // An image without a ratio of its own gets the screen's, so it is shown at its natural
        // size; a bundled 48-pixel image keeps its 2.
        if (image.image.devicePixelRatio() == 1.0)
            image.image.setDevicePixelRatio(ratio);
        if (!translucent)
            image.image = solid(image.image);
        // The look's enum value is the index here and in image(), so a new look needs a larger
        // array and a place in this loop.
        m_images[std::size_t(look)] = std::move(image);
    }
}

Pointer::~Pointer() = default;

QWidget* Pointer::window() const
{
    return m_window.get();
}

void Pointer::place(QPointF p)
{
    m_at = p;
    const Image& shown = image(m_look);
    auto* view = static_cast<PointerView*>(m_window.get());
    // m_drawn is empty at first, so the first call sets an image; later calls do so when the look
    // has changed, and otherwise just move the window.
    if (m_drawn != m_look) {
        view->setImage(shown.image);
        m_drawn = m_look;
    }
    // The hot spot is in image pixels and is divided by the image's ratio to match `p`: (20, 6) at
    // a ratio of 2 is (10, 3), so a hot spot at (100, 100) puts the window at (90, 97).
    const QPointF hot = QPointF(shown.hotSpot) / shown.image.devicePixelRatio();
    view->move((p - hot).toPoint());
    if (!m_shown) {
        m_shown = true;
        view->show();
    }
    raise();
}

Demo::Task Pointer::move(QPointF target, Look look)
{
    // Worked out once, before place() sets m_shown and m_at, so each step is measured from the
    // same starting point.
    const QPointF from = start(m_shown, m_at, target);
    const int n = steps(QLineF(from, target).length());
    for (int k = 1; k <= n; ++k) {
        // The look changes just before the last place(), so the new image appears together with
        // the arrival on the target.
        if (k == n)
            m_look = look;
        place(from + (target - from) * eased(k, n));
        co_await Demo::pause(stepSeconds);
    }
}

void Pointer::hide()
{
    // m_at keeps its old value, but start() ignores it while the pointer is hidden.
    m_shown = false;
    m_window->hide();
}

void Pointer::raise()
{
    if (m_shown)
        m_window->raise();
}

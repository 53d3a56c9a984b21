// SPDX-License-Identifier: MIT
#include "demo/X11Stage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include <xcb/xcb.h>

// After Qt: Xlib's macros clash with Qt's names.
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>

namespace {

Display* display()
{
#if QT_CONFIG(xcb)
    if (!qGuiApp)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
#else
    return nullptr;
#endif
}

// The names themes give each look, the classic one first.
const char* const* cursorNames(Pointer::Look look)
{
    static const char* const arrow[] = {"left_ptr", "default", "arrow", nullptr};
    static const char* const hand[] = {"hand2", "pointer", "pointing_hand", nullptr};
    static const char* const resize[] = {"sb_h_double_arrow", "ew-resize", "h_double_arrow", nullptr};
    switch (look) {
    case Pointer::Look::Arrow:
        return arrow;
    case Pointer::Look::PointingHand:
        return hand;
    case Pointer::Look::Resize:
        return resize;
    }
    return arrow;
}

class StateWatch final : public QAbstractNativeEventFilter {
public:
    StateWatch(Atom state, std::function<void(unsigned long)> changed)
        : m_state(state), m_changed(std::move(changed))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~StateWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->atom == m_state)
            m_changed(change->window);
        return false;
    }

private:
    Atom m_state;
    std::function<void(unsigned long)> m_changed;
};

} // namespace

namespace X11Stage {

std::unique_ptr<QAbstractNativeEventFilter> watchStates(std::function<void(unsigned long)> changed)
{
    Display* d = display();
    if (!d)
        return nullptr;
    return std::make_unique<StateWatch>(XInternAtom(d, "_NET_WM_STATE", False), std::move(changed));
}

bool compositing()
{
    Display* d = display();
    if (!d)
        return false;
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(d));
    return XGetSelectionOwner(d, XInternAtom(d, selection.constData(), False)) != 0;
}

std::optional<Pointer::Image> cursor(Pointer::Look look, int size)
{
    Display* d = display();
    if (!d)
        return std::nullopt;
    // The desktop's chosen theme; libXcursor falls back to "default" itself.
    const char* theme = XcursorGetTheme(d);
    for (const char* const* name = cursorNames(look); *name; ++name) {
        XcursorImage* found = XcursorLibraryLoadImage(*name, theme, size);
        if (!found)
            continue;
        // Premultiplied ARGB, one 32-bit word per pixel, as QImage keeps it.
        const QImage image(reinterpret_cast<const uchar*>(found->pixels), int(found->width), int(found->height),
                           int(found->width) * 4, QImage::Format_ARGB32_Premultiplied);
        Pointer::Image result{image.copy(), QPoint(int(found->xhot), int(found->yhot))};
        XcursorImageDestroy(found);
        return result;
    }
    return std::nullopt;
}

} // namespace X11Stage

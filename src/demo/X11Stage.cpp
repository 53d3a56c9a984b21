// SPDX-License-Identifier: MIT
#include "demo/X11Stage.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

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

} // namespace

namespace X11Stage {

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

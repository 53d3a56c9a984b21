// SPDX-License-Identifier: MIT
#include "demo/X11Stage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// After Qt: Xlib's macros clash with Qt's names.
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>

namespace {

// Answers questions about the desktop straight from the X server, over the connection Qt already
// holds. Each public function first takes Qt's Xlib display or xcb connection, and gives its "no"
// or "none" when there is neither. The geometry functions wait for xcb replies and turn device
// pixels into Qt's logical ones with the window's ratio; cursors load through libXcursor, and
// state changes come in through a native event filter. Nothing is kept between calls, so an answer
// is as fresh as its round trip.
Display* display()
{
#if QT_CONFIG(xcb)
    if (!qGuiApp)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Null on another platform, such as offscreen or Wayland, even in a build that has xcb.
    return x11 ? x11->display() : nullptr;
#else
    return nullptr;
#endif
}

xcb_connection_t* connection()
{
#if QT_CONFIG(xcb)
    if (!qGuiApp)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
#else
    return nullptr;
#endif
}

// Replies of xcb, freed as they go.
template <typename Reply>
struct Freed {
    void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyOf = std::unique_ptr<Reply, Freed<Reply>>;

// Waits for the server's reply. The 0 asks it to make an atom it does not know yet, so
// XCB_ATOM_NONE comes back only when the request itself fails.
xcb_atom_t atomNamed(xcb_connection_t* c, const char* name)
{
    const ReplyOf<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A property of 32-bit values; empty when the window has none of that type
// (or no longer exists).
std::vector<uint32_t> values(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // The first 0 leaves the property in place; the last two numbers count 32-bit units, so at
    // most 1024 values are read.
    const ReplyOf<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
    // A property of another type still gets a reply, but one without its value, so the type has to
    // be compared before the data is read.
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 16 bytes make 4 values. They are copied because the reply, which
    // owns them, is freed on return.
    return std::vector<uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : XCB_WINDOW_NONE;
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

// Watches for exactly as long as it lives: the constructor installs the filter and the destructor
// removes it. Both go through the application object, which must exist at either end.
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
        // The type tells what `message` points to; the casts below hold only for xcb's events.
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event another client sent. Without it both kinds compare equal:
        // 0x9c and 0x1c are each 28, a property change.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->atom == m_state)
            m_changed(change->window);
        // False lets the event go on to Qt, which needs it for its own record of the window.
        return false;
    }

private:
    Atom m_state;
    std::function<void(unsigned long)> m_changed;
};

} // namespace

namespace X11Stage {

bool running()
{
    return connection() != nullptr;
}

std::unique_ptr<QAbstractNativeEventFilter> watchStates(std::function<void(unsigned long)> changed)
{
    Display* d = display();
    if (!d)
        return nullptr;
    // False makes the atom if nobody has yet, so a watch can start before any window manager does.
    return std::make_unique<StateWatch>(XInternAtom(d, "_NET_WM_STATE", False), std::move(changed));
}

bool compositing()
{
    Display* d = display();
    if (!d)
        return false;
    // A compositing manager owns the selection named after its screen while it runs:
    // "_NET_WM_CM_S0" for screen 0.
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
        // The QImage above only borrows libXcursor's pixels, so the deep copy must come before the
        // destroy.
        Pointer::Image result{image.copy(), QPoint(int(found->xhot), int(found->yhot))};
        XcursorImageDestroy(found);
        return result;
    }
    return std::nullopt;
}

std::optional<QMargins> frameEdges(const QWidget* window)
{
    xcb_connection_t* c = connection();
    // internalWinId() gives 0 for a window without a native one, where winId() would create it
    // just by being asked.
    if (!c || !window || !window->internalWinId())
        return std::nullopt;
    const xcb_window_t root = rootOf(c);
    // A window manager announces itself with this property on the root. Without one the frame is
    // known to be zero wide, which is an answer, unlike nullopt.
    if (values(c, root, atomNamed(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty())
        return QMargins();
    const xcb_atom_t extents = atomNamed(c, "_NET_FRAME_EXTENTS");
    const std::vector<uint32_t> supported = values(c, root, atomNamed(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    // Both rectangles are in logical pixels already. QRect's right() and bottom() lie one short of
    // the real edge, but in both alike, so the differences come out exact.
    if (std::find(supported.cbegin(), supported.cend(), extents) == supported.cend()) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    }
    // Left, right, top and bottom, in device pixels.
    const std::vector<uint32_t> edges = values(c, xcb_window_t(window->internalWinId()), extents, XCB_ATOM_CARDINAL);
    // A property not set yet reads as empty and gives nullopt, so the caller can tell "not known
    // yet" from a frame of zero.
    if (edges.size() != 4)
        return std::nullopt;
    const qreal ratio = window->devicePixelRatioF();
    const auto logical = [ratio](uint32_t pixels) { return int(std::lround(pixels / ratio)); };
    // QMargins wants left, top, right, bottom. The values 2, 2, 60, 4 at a ratio of 2 become left
    // 1, top 30, right 1, bottom 2.
    return QMargins(logical(edges[0]), logical(edges[2]), logical(edges[1]), logical(edges[3]));
}

std::optional<QRect> placeOf(const QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window || !window->internalWinId())
        return std::nullopt;
    const auto id = xcb_window_t(window->internalWinId());
    const ReplyOf<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!size)
        return std::nullopt;
    // The geometry's own x and y count from the parent, which may be the manager's frame;
    // translating the window's corner to the root gives its place on the screen.
    const ReplyOf<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, size->root, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    const qreal ratio = window->devicePixelRatioF();
    const auto logical = [ratio](int pixels) { return int(std::lround(pixels / ratio)); };
    return QRect(logical(origin->dst_x), logical(origin->dst_y), logical(size->width), logical(size->height));
}

} // namespace X11Stage

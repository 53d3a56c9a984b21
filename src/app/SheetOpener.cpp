// SPDX-License-Identifier: MIT
#include "app/SheetOpener.h"

#include "model/Preferences.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QHash>
#include <QTimer>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

struct OpenerState {
    QPointer<QWidget> window;
    std::function<void()> open;
    bool sized = false;
    // What the toggle put away.
    QList<QPointer<QWidget>> hidden;
};

OpenerState& state()
{
    static OpenerState s;
    return s;
}

int usableLength(qreal stored, qreal fallback, int minimum, int available)
{
    const qreal length = std::isfinite(stored) ? stored : fallback;
    const qreal most = std::max(minimum, available);
    return int(std::lround(std::clamp(length, qreal(minimum), most)));
}

// Qt knows a window as active only once the window system says so; but
// hidden and shown again before the window system said focus left, the
// window keeps the focus there while Qt forgot it was the active window:
// keys would go nowhere and the next toggle would not put it away.
void activateNow(QWidget& window)
{
    window.activateWindow();
    if (QGuiApplication::focusWindow() == window.windowHandle() && QApplication::activeWindow() != &window)
        QApplication::setActiveWindow(&window);
}

#if QT_CONFIG(xcb)
// An activation carries the time of the last event the application read,
// and the X server ignores a focus change older than the last one: after a
// request from another process (a second start, the launcher, the hot key,
// whose key Qt never sees) the window would come up without the keyboard.
// Appending nothing to a property of our own window changes nothing but
// comes back as an event with the server's time; Qt takes the time from it,
// and the activation goes out on the next turn of the loop.
class FreshTime final : public QAbstractNativeEventFilter {
public:
    static FreshTime& shared()
    {
        static FreshTime* filter = [] {
            auto* f = new FreshTime;
            QCoreApplication::instance()->installNativeEventFilter(f);
            return f;
        }();
        return *filter;
    }

    void activate(QWidget& window, xcb_connection_t* connection)
    {
        const auto id = xcb_window_t(window.winId());
        m_waiting.insert(id, &window);
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (m_waiting.isEmpty() || type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->atom != XCB_ATOM_WM_CLASS)
            return false;
        if (const QPointer<QWidget> window = m_waiting.take(change->window)) {
            QTimer::singleShot(0, window, [window] { activateNow(*window); });
        }
        return false;   // Qt still reads the event, and its time
    }

private:
    QHash<xcb_window_t, QPointer<QWidget>> m_waiting;
};
#endif

} // namespace

namespace SheetOpener {

QWidget* window()
{
    return state().window;
}

void setWindow(QWidget* window)
{
    state().window = window;
}

void setOpen(std::function<void()> open)
{
    state().open = std::move(open);
}

bool claimSizing()
{
    return !std::exchange(state().sized, true);
}

void show()
{
    const QList<QPointer<QWidget>> hidden = std::exchange(state().hidden, {});
    QWidget* sheet = window();
    for (const QPointer<QWidget>& w : hidden) {
        if (w && w != sheet)
            w->show();
    }
    if (!sheet) {
        if (state().open)
            state().open();
        return;
    }
    if (sheet->isMinimized())
        sheet->setWindowState((sheet->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    // A window first shown quietly comes forward like any other from now on.
    setShownQuietly(*sheet, false);
    sheet->show();
    sheet->raise();
    activate(*sheet);
}

void setShownQuietly(QWidget& window, bool quietly)
{
    window.setAttribute(Qt::WA_ShowWithoutActivating, quietly);
    // The widget hands the attribute to its native window only when it
    // makes one; this is the property it sets then.
    if (QWindow* handle = window.windowHandle())
        handle->setProperty("_q_showWithoutActivating", quietly);
}

void activate(QWidget& window)
{
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) {
        FreshTime::shared().activate(window, x11->connection());
        return;
    }
#endif
    activateNow(window);
}

bool hidesOnToggle(bool applicationActive, bool windowExists, bool windowActive, bool windowVisible)
{
    return applicationActive && windowExists && windowActive && windowVisible;
}

void toggle()
{
    QWidget* sheet = window();
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (hidesOnToggle(active, sheet, sheet && sheet->isActiveWindow(), sheet && sheet->isVisible()))
        AppHide::hide();
    else
        show();
}

QSize usableSize(QSizeF stored, QSize available)
{
    const QSizeF fallback = Preferences::defaultWindowSize;
    return QSize(usableLength(stored.width(), fallback.width(), minimumSize.width(), available.width()),
                 usableLength(stored.height(), fallback.height(), minimumSize.height(), available.height()));
}

} // namespace SheetOpener

namespace AppHide {

QList<QWidget*> visibleWindows()
{
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Popups and tooltips come and go by themselves.
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop)
            windows.append(w);
    }
    return windows;
}

void hide()
{
    QList<QPointer<QWidget>> remembered;
    for (QWidget* w : visibleWindows()) {
        remembered.append(w);
        w->hide();
    }
    state().hidden = std::move(remembered);
}

void hideAll()
{
    state().hidden.clear();
    for (QWidget* w : visibleWindows())
        w->hide();
}

} // namespace AppHide

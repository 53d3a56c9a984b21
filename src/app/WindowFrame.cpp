// SPDX-License-Identifier: MIT
#include "app/WindowFrame.h"

#include "app/WindowButtons.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

// Gives a window without a frame what the frame would do: moving, zooming, resizing at the edges
// and coming back to its place. Each class is a child of the object it serves and works through an
// event filter: WindowDrag on a handle widget, ResizeEdges on the native window, KeptPlace on the
// window's widget. Moves and resizes are offered to the window system; if it declines a move,
// WindowDrag moves the window itself.
WindowDrag::WindowDrag(QWidget* handle, bool zooms)
    : QObject(handle), m_handle(handle), m_zooms(zooms)
{
    handle->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Kept in global coordinates, because the handle moves along with the window and local
        // ones would shift under the pointer.
        m_pressed = mouse->globalPosition();
        m_manual.reset();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
            return false;
        QWidget* window = m_handle->window();
        if (!m_manual) {
            const QPointF moved = mouse->globalPosition() - *m_pressed;
            if (moved.manhattanLength() < QApplication::startDragDistance())
                return true;
            // The window manager moves the window where there is one. The
            // move starts only once the pointer has gone a little way, so
            // clicks and double clicks stay with the window.
            if (window->windowHandle() && window->windowHandle()->startSystemMove()) {
                // The window system has the pointer from here on and the release may not come
                // back, so the press is forgotten now.
                m_pressed.reset();
                return true;
            }
            // Set once per drag: while it holds a value, later moves skip the threshold and do not
            // ask the system again.
            m_manual = window->pos();
        }
        // Worked out from the start of the drag and not from the last move, so rounding does not
        // add up. A window from (100, 50) with the pointer 30 right and 10 up goes to (130, 40).
        window->move(*m_manual + (mouse->globalPosition() - *m_pressed).toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_pressed && !m_manual)
            return false;
        m_pressed.reset();
        m_manual.reset();
        return true;
    case QEvent::MouseButtonDblClick:
        if (!m_zooms || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        // Forgotten before zooming, so that moving the pointer with the button still down does not
        // drag the zoomed window.
        m_pressed.reset();
        m_manual.reset();
        WindowButtons::zoom(m_handle->window());
        return true;
    default:
        return false;
    }
}

ResizeEdges::ResizeEdges(QWidget* window)
    : QObject(window), m_window(window)
{
    // The native window has to exist before this object is made; a widget has none until it is
    // created or shown.
    Q_ASSERT(window->windowHandle());
    // Events reach the native window before Qt hands them to the widgets, so the edges work
    // whichever child lies there.
    window->windowHandle()->installEventFilter(this);
}

ResizeEdges::~ResizeEdges()
{
    // The override cursor belongs to the whole application and would outlive this object.
    showShape({});
}

// With width 5 the corner reach is 12. The point (2, 8) lies in the left band and within 12 of the
// top, so it gives top and left; (8, 8) lies in no band and gives nothing, though it is within the
// corner reach both ways.
Qt::Edges ResizeEdges::edgesAt(const QPointF& point, const QSize& size, int width)
{
    // The corners reach a little further along the edges, so they are
    // easier to find than the bands' crossing alone.
    const int corner = 2 * width + 2;
    const qreal x = point.x();
    const qreal y = point.y();
    if (x < 0 || y < 0 || x >= size.width() || y >= size.height())
        return {};
    Qt::Edges edges;
    if (x < width)
        edges |= Qt::LeftEdge;
    else if (x >= size.width() - width)
        edges |= Qt::RightEdge;
    if (y < width)
        edges |= Qt::TopEdge;
    else if (y >= size.height() - width)
        edges |= Qt::BottomEdge;
    if (!edges)
        return {};
    if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
        if (y < corner)
            edges |= Qt::TopEdge;
        else if (y >= size.height() - corner)
            edges |= Qt::BottomEdge;
    }
    if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
        if (x < corner)
            edges |= Qt::LeftEdge;
        else if (x >= size.width() - corner)
            edges |= Qt::RightEdge;
    }
    return edges;
}

void ResizeEdges::showShape(Qt::Edges edges)
{
    if (edges == m_shown)
        return;
    // Override cursors stack up, so the old one is taken off before another goes on, and at most
    // one from here is left.
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
    m_shown = edges;
    if (!edges)
        return;
    Qt::CursorShape shape = Qt::SizeAllCursor;
    if (edges == Qt::LeftEdge || edges == Qt::RightEdge)
        shape = Qt::SizeHorCursor;
    else if (edges == Qt::TopEdge || edges == Qt::BottomEdge)
        shape = Qt::SizeVerCursor;
    else if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        shape = Qt::SizeFDiagCursor;
    else
        shape = Qt::SizeBDiagCursor;
    QGuiApplication::setOverrideCursor(shape);
}

bool ResizeEdges::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A drag that started inside keeps its own pointer.
        if (mouse->buttons() != Qt::NoButton)
            return false;
        const Qt::WindowStates state = m_window->windowState();
        if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            showShape({});
            return false;
        }
        const QPointF at = mouse->position();
        const bool onScrollBar = qobject_cast<QScrollBar*>(m_window->childAt(at.toPoint()));
        showShape(edgesAt(at, m_window->size(), onScrollBar ? bandOverScrollBar : band));
        return false;
    }
    case QEvent::Leave:
        showShape({});
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Relies on the last move having shown a resize cursor; the press does not work out the
        // edges itself.
        if (!m_shown || mouse->button() != Qt::LeftButton)
            return false;
        // Copied first, as showShape({}) clears m_shown.
        const Qt::Edges edges = m_shown;
        showShape({});
        // False when the system does not start a resize, and the press then goes on to the
        // widgets.
        return m_window->windowHandle()->startSystemResize(edges);
    }
    default:
        return false;
    }
}

KeptPlace::KeptPlace(QWidget* window)
    : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool KeptPlace::eventFilter(QObject* watched, QEvent* event)
{
    // Spontaneous events come from the window system, as when the user minimises the window; just
    // the program's own hiding and showing count.
    if (watched != m_window || event->spontaneous())
        return false;
    // geometry() leaves out any frame, as QWindow::setPosition does, so the point noted and the
    // point set mean the same corner.
    if (event->type() == QEvent::Hide)
        m_place = m_window->geometry().topLeft();
    // Sent before the window is mapped, so the window system hears the place
    // with the mapping. A window moved by the program while it was hidden
    // still goes where it was moved. The first showing leaves the placing to
    // the window manager.
    if (event->type() == QEvent::Show && m_place && m_window->windowHandle())
        m_window->windowHandle()->setPosition(*m_place);
    return false;
}

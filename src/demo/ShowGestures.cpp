// SPDX-License-Identifier: MIT
// The show's mouse: the drawn pointer glides to a spot, then presses, drags
// and releases there with mouse events sent to the widget under it. The
// real pointer never moves.
#include "demo/Show.h"

#include "app/DemoMarks.h"
#include "app/SheetOpener.h"
#include "app/ThemeSwitch.h"
#include "demo/Demo.h"
#include "editor/SheetTextView.h"
#include "model/Preferences.h"
#include "model/Sheet.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

namespace {

// The hover that clears the view's hover: outside every answer, away from
// the edge.
constexpr QPointF nowhere(-100, -100);
constexpr double revealSeconds = 0.7;
// How long a control's window may take to come on the screen.
constexpr auto exposure = std::chrono::seconds(2);
constexpr auto exposurePoll = std::chrono::milliseconds(20);

// How each click moves in and away (the pointer leaves down and aside).
struct Click {
    Pointer::Look look;
    double beforePress;
    double held;
    double afterRelease;
    QPointF away;
};
constexpr Click answerClick{Pointer::Look::PointingHand, 0.3, 0.08, 0.6, {50, 60}};
constexpr Click switchClick{Pointer::Look::Arrow, 0.25, 0.12, 0.7, {30, 70}};
constexpr Click markClick{Pointer::Look::Arrow, 0.25, 0.1, 0.6, {40, 50}};
constexpr double beforeDrag = 0.4;
constexpr double afterDrag = 0.3;
constexpr QPointF awayFromDrag(-40, 50);
constexpr double dragStep = 1.0 / 60;

void deliver(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    if (!widget)
        return;
    QMouseEvent event(type, widget->mapFromGlobal(at), at, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// The first scroll area in `widget`, itself first, then its children in
// their order, each with its own children before the next.
QScrollArea* firstScrollArea(QWidget* widget)
{
    if (auto* area = qobject_cast<QScrollArea*>(widget))
        return area;
    for (QObject* child : widget->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) {
            if (QScrollArea* area = firstScrollArea(w))
                return area;
        }
    }
    return nullptr;
}

// Where a click on a marked control goes: just inside its left edge, at
// its middle.
QPointF markTarget(const QRect& control)
{
    return QPointF(control.left() + 8, control.top() + control.height() / 2.0);
}

QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

SheetTextView* Show::textView()
{
    QWidget* window = SheetOpener::window();
    return window ? window->findChild<SheetTextView*>() : nullptr;
}

void Show::hover(QPointF at)
{
    // Straight to the view, as the pointer's moves would come; the view
    // follows them while the mouse is tracked.
    SheetTextView* view = textView();
    if (!view)
        return;
    QWidget* viewport = view->viewport();
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
}

void Show::press(QWidget* window, QPointF at)
{
    press(window, [at] { return at; });
}

void Show::press(QWidget* window, Aim aim)
{
    QMetaObject::invokeMethod(
        qApp,
        [this, window = QPointer<QWidget>(window), aim = std::move(aim)] {
            if (!window)
                return;
            const QPointF at = aim();
            // The whole gesture goes to the widget that took the press.
            QWidget* under = window->childAt(window->mapFromGlobal(at).toPoint());
            m_pressed = under ? under : window.data();
            deliver(m_pressed, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        },
        Qt::QueuedConnection);
}

void Show::drag(QPointF at)
{
    QMetaObject::invokeMethod(
        qApp, [this, at] { deliver(m_pressed, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); },
        Qt::QueuedConnection);
}

void Show::release(QPointF at)
{
    release([at] { return at; });
}

void Show::release(Aim aim)
{
    QMetaObject::invokeMethod(
        qApp,
        [this, aim = std::move(aim)] {
            deliver(m_pressed, QEvent::MouseButtonRelease, aim(), Qt::LeftButton, Qt::NoButton);
            m_pressed = nullptr;
        },
        Qt::QueuedConnection);
}

void Show::hidePointer()
{
    m_stage.pointer().hide();
}

Demo::Task Show::clickAnswer(qsizetype line)
{
    SheetTextView* view = textView();
    const std::optional<QRectF> rect = view ? view->lineRect(line) : std::nullopt;
    if (!rect)
        co_return;
    const QPointF local = Input::answerPoint(*rect, view->viewport()->width());
    Pointer& pointer = m_stage.pointer();
    co_await pointer.move(view->viewport()->mapToGlobal(local), answerClick.look);
    hover(local);
    co_await Demo::pause(answerClick.beforePress);
    press(view->window(), pointer.at());
    co_await Demo::pause(answerClick.held);
    release(pointer.at());
    co_await Demo::pause(answerClick.afterRelease);
    // The click copied the answer: the show's copy, not someone else's.
    refreshClipboard();
    co_await pointer.move(pointer.at() + answerClick.away, Pointer::Look::Arrow);
    hover(nowhere);
    co_await Demo::pause(0.2);
    hidePointer();
}

Demo::Task Show::dragEdge(double dx)
{
    SheetTextView* view = textView();
    if (!view)
        co_return;
    const qreal column = view->answersHidden() ? 0 : view->columnWidth();
    const QPointF local = Input::edgePoint(view->viewport()->width(), column, view->lineRect(m_sheet->currentLine()));
    Pointer& pointer = m_stage.pointer();
    co_await pointer.move(view->viewport()->mapToGlobal(local), Pointer::Look::Resize);
    hover(local);
    co_await Demo::pause(beforeDrag);
    const QPointF start = pointer.at();
    press(view->window(), start);
    for (int k = 1; k <= Input::dragSteps; ++k) {
        pointer.place(Input::dragPoint(start, dx, k));
        drag(pointer.at());
        co_await Demo::pause(dragStep);
    }
    release(pointer.at());
    co_await Demo::pause(afterDrag);
    co_await pointer.move(pointer.at() + awayFromDrag, Pointer::Look::Arrow);
    hover(nowhere);
    hidePointer();
}

Demo::Task Show::clickThemeSwitch()
{
    QWidget* window = SheetOpener::window();
    if (!window)
        co_return;
    const auto* toggle = window->findChild<ThemeSwitch*>();
    // A switch put away in the settings: the look changes all the same.
    if (!Preferences::shared().themeSwitch() || !toggle) {
        ThemeSwitch::toggle();
        co_return;
    }
    Pointer& pointer = m_stage.pointer();
    co_await pointer.move(toggle->mapToGlobal(QRectF(toggle->rect()).center()), switchClick.look);
    co_await Demo::pause(switchClick.beforePress);
    press(window, pointer.at());
    co_await Demo::pause(switchClick.held);
    release(pointer.at());
    co_await Demo::pause(switchClick.afterRelease);
    co_await pointer.move(pointer.at() + switchClick.away, Pointer::Look::Arrow);
    hidePointer();
}

Demo::Task Show::onScreen(QWidget* window)
{
    // Placed, sized and laid out by the time the window manager lets it
    // show; a window never shown is left to the caller's own checks.
    const QPointer<QWidget> shown = window;
    const QDeadlineTimer deadline(exposure);
    while (shown && shown->isVisible() && !(shown->windowHandle() && shown->windowHandle()->isExposed())
           && !deadline.hasExpired())
        co_await Demo::Pause{exposurePoll};
}

Demo::Task Show::click(QString mark)
{
    if (QWidget* control = Demo::marked(mark))
        co_await onScreen(control->window());
    QWidget* control = Demo::marked(mark);
    const std::optional<QRect> rect = Demo::markedRect(mark);
    if (!control || !rect) {
        Demo::log(QStringLiteral("demo: no ") + mark);
        co_return;
    }
    const QPointer<QWidget> window = control->window();
    Pointer& pointer = m_stage.pointer();
    co_await pointer.move(markTarget(*rect), markClick.look);
    co_await Demo::pause(markClick.beforePress);
    // A window just opened may still be placed or laid out while the press
    // and the release are on their way: each goes where the control is
    // when it arrives, and the pointer follows the control as an eye would.
    const Aim aim = [this, mark] {
        Pointer& pointer = m_stage.pointer();
        if (const std::optional<QRect> now = Demo::markedRect(mark); now && markTarget(*now) != pointer.at())
            pointer.place(markTarget(*now));
        return pointer.at();
    };
    press(window, aim);
    co_await Demo::pause(markClick.held);
    release(aim);
    co_await Demo::pause(markClick.afterRelease);
    co_await pointer.move(pointer.at() + markClick.away, Pointer::Look::Arrow);
    hidePointer();
}

Demo::Task Show::reveal(QString mark)
{
    if (QWidget* control = Demo::marked(mark))
        co_await onScreen(control->window());
    QWidget* control = Demo::marked(mark);
    const std::optional<QRect> rect = Demo::markedRect(mark);
    QScrollArea* area = control && rect ? firstScrollArea(control->window()) : nullptr;
    if (!area)
        co_return;
    // Measured in the window itself: our windows have no frame of the
    // window manager's, and the frame it reports while it is still taking
    // a window in can be a single pixel, which scrolled the control out of
    // sight.
    const QWidget* window = control->window();
    const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
    QScrollBar* bar = area->verticalScrollBar();
    const int shift = int(std::lround(inWindow.top() + inWindow.height() / 2.0 - window->height() / 2.0));
    const std::optional<int> value = Input::revealValue(bar->value(), bar->maximum(), shift);
    if (!value)
        co_return;
    const QPointer<QScrollBar> scrolled = bar;
    QPropertyAnimation scroll(bar, "value");
    scroll.setDuration(int(Demo::scaled(revealSeconds, Demo::scale()).count()));
    scroll.setEasingCurve(easeInOut());
    scroll.setEndValue(*value);
    scroll.start();
    co_await Demo::pause(revealSeconds);
    scroll.stop();
    if (scrolled)
        scrolled->setValue(*value);
}

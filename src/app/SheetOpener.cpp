// SPDX-License-Identifier: MIT
#include "app/SheetOpener.h"

#include "model/Preferences.h"

#include <QApplication>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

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
    sheet->setAttribute(Qt::WA_ShowWithoutActivating, false);
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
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

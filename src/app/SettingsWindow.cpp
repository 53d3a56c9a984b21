// SPDX-License-Identifier: MIT
#include "app/SettingsWindow.h"

#include "app/FlatWindow.h"
#include "app/SheetOpener.h"
#include "model/Keys.h"
#include "model/WindowServices.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// What the functions of SettingsWindow share. The setters may be called before there is a window:
// the values wait here until show() creates the panel, fills it and places it.
struct SettingsState {
    // Becomes null when the panel is destroyed, and the next show() then makes a new one.
    QPointer<SettingsPanel> window;
    std::function<QWidget*()> page;
    std::function<QRect(QSize)> spot;
    // The actions belong to others and may be destroyed first, which leaves a null entry to be
    // skipped.
    QList<QPointer<QAction>> actions;
};

SettingsState& state()
{
    // Made on first use, so it is ready however early a setter is called.
    static SettingsState s;
    return s;
}

std::optional<QRect> available(const QScreen* screen)
{
    return screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt;
}

} // namespace

namespace SettingsWindow {

QWidget* window()
{
    // Null until the first show().
    return state().window;
}

void setPage(std::function<QWidget*()> page)
{
    // Called only when show() creates the panel, so a page set later does not replace the one
    // already there.
    state().page = std::move(page);
}

void setSpot(std::function<QRect(QSize)> spot)
{
    state().spot = std::move(spot);
}

// Works on plain rectangles, without asking for a window or a screen. It tries in turn: beside the
// sheet, centred on the primary screen, a fixed place.
QRect placement(const std::optional<QRect>& sheet, const std::optional<QRect>& sheetScreen,
                const std::optional<QRect>& primaryScreen)
{
    const int width = placedSize.width();
    const int height = placedSize.height();
    const std::optional<QRect> screen = sheetScreen ? sheetScreen : primaryScreen;
    if (sheet && screen) {
        const QRect& v = *screen;
        // Only the product is rounded, halves away from zero.
        int x = sheet->x() + int(std::lround(0.6 * sheet->width()));
        // A sheet at (100, 200) and 500 wide gives x = 100 + 300 = 400 and top = 200 - 28 = 172,
        // before the limits below.
        int top = sheet->y() - 28;
        // QRect::right() and bottom() lie one short of the true edge, hence the + 1. The order of
        // min and max decides what happens on a screen that is too small: across, the right edge
        // is kept in view; down, the top edge is.
        x = std::min(std::max(x, v.left()), v.right() + 1 - width);
        top = std::max(std::min(top, v.bottom() + 1 - height), v.top());
        return QRect(x, top, width, height);
    }
    if (primaryScreen) {
        const QRect& m = *primaryScreen;
        // Dividing by 2.0 keeps the half for lround: 101 spare pixels give an offset of 51.
        return QRect(m.x() + int(std::lround((m.width() - width) / 2.0)),
                     m.y() + int(std::lround((m.height() - height) / 2.0)), width, height);
    }
    return QRect(QPoint(390, 218), placedSize);
}

void setActions(const QList<QAction*>& actions)
{
    SettingsState& s = state();
    // The old actions leave the window before the list is cleared; otherwise their keys would go
    // on working there with nothing left to remove them by.
    for (const QPointer<QAction>& a : std::as_const(s.actions)) {
        if (a && s.window)
            s.window->removeAction(a);
    }
    s.actions.clear();
    for (QAction* a : actions) {
        s.actions.append(a);
        if (s.window)
            s.window->addAction(a);
    }
}

void show(bool activating)
{
    SettingsState& s = state();
    // The variable only has to be set; its value does not matter.
    const bool activate = activating && !qEnvironmentVariableIsSet("RECKONETTE_BACKGROUND");
    const bool applicationActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    // Shown in front of the other programs' windows, without taking the focus from them.
    const bool quietly = !activate && !applicationActive;
    if (!s.window) {
        // Without a page function the panel gets a null page.
        s.window = new SettingsPanel(s.page ? s.page() : nullptr);
        for (const QPointer<QAction>& a : std::as_const(s.actions)) {
            if (a)
                s.window->addAction(a);
        }
        // Said before winId() makes the native window, and repeated on each show below, since
        // `quietly` may differ from one call to the next.
        SheetOpener::setShownQuietly(*s.window, quietly);
        // The native window exists from now on, so keep-on-top can reach it.
        s.window->winId();
        OnTop::apply();
    }
    SettingsPanel* panel = s.window;
    // A panel already on screen stays where the user has put it; a hidden one is placed afresh.
    if (!panel->isVisible()) {
        QRect frame;
        if (s.spot) {
            frame = s.spot(placedSize);
        } else {
            // A hidden sheet counts as none, so the panel is then centred on the primary screen.
            const QWidget* sheet = SheetOpener::window();
            const bool sheetShown = sheet && sheet->isVisible();
            frame = placement(sheetShown ? std::optional<QRect>(sheet->frameGeometry()) : std::nullopt,
                              sheetShown ? available(sheet->screen()) : std::nullopt,
                              available(QGuiApplication::primaryScreen()));
        }
        panel->setGeometry(frame);
    }
    SheetOpener::setShownQuietly(*panel, quietly);
    panel->show();
    panel->raise();
    // show(false) still activates the panel while the application is the active one, because
    // `quietly` is false then.
    if (!quietly)
        SheetOpener::activate(*panel);
}

} // namespace SettingsWindow

SettingsPanel::SettingsPanel(QWidget* page)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("settings"));
    setObjectName(QStringLiteral("settings"));
    setMinimumSize(SettingsWindow::minimumSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page under the window's own strip, without a minimise button.
    m_frame = new FlatWindow(QStringLiteral("settings"), false, page, this);
    layout->addWidget(m_frame);
}

// Ctrl+W closes even during a recording, Escape only outside one.
bool SettingsPanel::closesOn(int key, std::uint64_t bits, bool recording)
{
    // Bits outside the mask are dropped before the exact comparison, so Ctrl+W matches but
    // Ctrl+Shift+W does not.
    const std::uint64_t modifiers = bits & Keys::modifierMask;
    if (key == Qt::Key_W && modifiers == Keys::command)
        return true;
    return key == Qt::Key_Escape && modifiers == 0 && !recording;
}

bool SettingsPanel::event(QEvent* event)
{
    // Ctrl+W is the window's before any shortcut of the application's.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as an ordinary press, which
        // keyPressEvent() then closes on, instead of setting off a shortcut. The false for
        // `recording` has no effect here, since only Escape depends on it.
        if (key->key() == Qt::Key_W && closesOn(key->key(), Keys::bits(key->modifiers()), false)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void SettingsPanel::keyPressEvent(QKeyEvent* event)
{
    if (closesOn(event->key(), Keys::bits(event->modifiers()), KeyRecording::isRecording())) {
        // The panel is hidden, not deleted, so the next show() finds it with its page intact.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

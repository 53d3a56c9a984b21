// SPDX-License-Identifier: MIT
// The show's keys and typing, and its walk through an open menu.
#include "demo/Show.h"

#include "app/SettingsWindow.h"
#include "app/SheetOpener.h"
#include "demo/Demo.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// How long a key waits for its window to become active: long enough for a
// window manager to answer, short enough not to stall the show.
constexpr auto activation = std::chrono::milliseconds(500);
constexpr auto activationPoll = std::chrono::milliseconds(20);

constexpr double menuStep = 0.32;
constexpr double beforeChoosing = 0.3;
constexpr double afterChoosing = 0.2;

// Who takes a key now: a widget holding the keyboard, an open menu, or the
// key window's focus widget.
QWidget* keyReceiver(QWidget* window)
{
    if (QWidget* grabber = QWidget::keyboardGrabber())
        return grabber;
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (!window)
        return nullptr;
    return window->focusWidget() ? window->focusWidget() : window;
}

bool takesText(const QWidget* widget)
{
    return qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
           || qobject_cast<const QLineEdit*>(widget);
}

// An item's title as people read it, without the mnemonic's marker.
QString title(const QAction* action)
{
    QString text = action->text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&')
            text.remove(i, 1);   // "&&" keeps one "&"
    }
    return text;
}

} // namespace

QWidget* Show::keyWindow()
{
    // The settings window is in front of the sheet whenever it shows.
    if (QWidget* settings = SettingsWindow::window(); settings && settings->isVisible())
        return settings;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return SheetOpener::window();
}

Demo::Task Show::activate(QWidget* window)
{
    // A window's shortcuts only work while it is active; a window that took
    // the front meanwhile (another program's, or a change of keep-on-top)
    // would let them fall through to plain keys.
    const QPointer<QWidget> target = window;
    if (!target || target->isActiveWindow())
        co_return;
    target->activateWindow();
    const QDeadlineTimer deadline(activation);
    while (target && !target->isActiveWindow() && !deadline.hasExpired())
        co_await Demo::Pause{activationPoll};
}

void Show::send(const Input::Key& key)
{
    // Like every input of the show, sent from the event loop after what was
    // sent before it; the receiver is the one of that moment.
    QMetaObject::invokeMethod(
        qApp,
        [key] {
            const QPointer<QWidget> receiver = keyReceiver(keyWindow());
            if (!receiver)
                return;
            QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text);
            QCoreApplication::sendEvent(receiver, &press);
            if (!receiver)
                return;
            QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.text);
            QCoreApplication::sendEvent(receiver, &release);
        },
        Qt::QueuedConnection);
}

void Show::send(const QString& text)
{
    QMetaObject::invokeMethod(
        qApp,
        [text] {
            QWidget* window = keyWindow();
            QWidget* focus = window ? window->focusWidget() : nullptr;
            // Only a text field takes text; elsewhere it is dropped.
            if (!takesText(focus))
                return;
            QInputMethodEvent typed;
            typed.setCommitString(text);
            QCoreApplication::sendEvent(focus, &typed);
        },
        Qt::QueuedConnection);
}

Demo::Task Show::key(Input::Key key, int times, double gap)
{
    for (const double pause : Input::keyPauses(times, gap)) {
        co_await activate(keyWindow());
        send(key);
        co_await Demo::pause(pause);
        refreshClipboard();
    }
}

Demo::Task Show::type(QString text, double pace)
{
    for (const Input::Typed& step : Input::typing(text, pace)) {
        if (step.newLine) {
            co_await activate(keyWindow());
            send(Input::Keys::enter);
        } else {
            send(step.text);
        }
        co_await Demo::pause(step.pause);
        refreshClipboard();
    }
}

Demo::Task Show::choose(QString wanted)
{
    const QPointer<QMenu> menu = m_stage.openMenu();
    if (!menu)
        co_return;
    const QList<QAction*> items = menu->actions();
    const auto at = [&items, &wanted]() -> qsizetype {
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (title(items[i]) == wanted)
                return i;
        }
        return 0;
    };
    const qsizetype target = at();
    const auto lit = [&menu] { return menu ? menu->activeAction() : nullptr; };
    const auto litIsWanted = [&] { return lit() && title(lit()) == wanted; };
    for (qsizetype turn = 0; turn <= items.size() && menu; ++turn) {
        const Input::Walk step = Input::walk(target, items.indexOf(lit()), litIsWanted());
        if (step == Input::Walk::None)
            continue;
        send(step == Input::Walk::Down ? Input::Keys::down : Input::Keys::up);
        co_await Demo::pause(menuStep);
        Demo::log(QStringLiteral("demo: lit ") + (lit() ? title(lit()) : QStringLiteral("nothing")));
    }
    co_await Demo::pause(beforeChoosing);
    if (litIsWanted())
        send(Input::Keys::enter);
    else if (menu)
        menu->close();
    co_await Demo::pause(afterChoosing);
    refreshClipboard();
}

// SPDX-License-Identifier: MIT
#include "app/TextSizeKeys.h"

#include "app/Launch.h"
#include "model/Keys.h"
#include "model/Preferences.h"

#include <QCoreApplication>
#include <QKeyEvent>

// Catches the text-size keys ahead of the widgets: the constructor puts a filter on the
// application object, and eventFilter asks Launch::textSize about shortcut overrides and key
// presses, leaving alone whatever gives no size.
TextSizeKeys::TextSizeKeys(Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool TextSizeKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // The cast holds because both types let through above are delivered as QKeyEvent.
    auto* key = static_cast<QKeyEvent*>(event);
    const auto size = Launch::textSize(KeyRecording::isRecording(), Keys::bits(key->modifiers()), key->key());
    if (!size)
        return QObject::eventFilter(watched, event);
    // The shortcut override comes first: taking it keeps every shortcut off
    // the key; the key press itself then makes the change, once.
    key->accept();
    if (type != QEvent::KeyPress)
        return true;
    // Reached by the key press alone: the override has returned above, so one stroke moves the
    // size one step and not two.
    switch (*size) {
    case Launch::TextSize::Bigger:
        m_preferences.stepFontSize(1);
        break;
    case Launch::TextSize::Smaller:
        m_preferences.stepFontSize(-1);
        break;
    case Launch::TextSize::Default:
        m_preferences.resetFontSize();
        break;
    }
    return true;
}

// SPDX-License-Identifier: MIT
#include "model/Notifications.h"

#include <QCoreApplication>
#include <QThread>

// Turns each announcement name into a Qt signal of one shared object. post() queues a call of
// send() on the thread that object lives on, so listeners hear it once control is back in that
// thread's event loop; a direct send() emits before it returns.
QLatin1String Notifications::text(Name name)
{
    switch (name) {
    case Name::ThemeChanged:
        return QLatin1String("ReckonetteThemeChanged");
    case Name::NamingChanged:
        return QLatin1String("ReckonetteNamingChanged");
    case Name::AutoSubtotalsChanged:
        return QLatin1String("ReckonetteAutoSubtotalsChanged");
    }
    return QLatin1String();
}

Notifications& Notifications::shared()
{
    // Never destroyed: listeners may still disconnect from it while the
    // process winds down.
    static Notifications* const instance = [] {
        auto* notifications = new Notifications;
        // First use may come from another thread, and queued calls run where the object lives.
        // Without an application object there is no thread to move to.
        if (auto* app = QCoreApplication::instance(); app && notifications->thread() != app->thread())
            notifications->moveToThread(app->thread());
        return notifications;
    }();
    return *instance;
}

void Notifications::post(Name name)
{
    QMetaObject::invokeMethod(this, [this, name] { send(name); }, Qt::QueuedConnection);
}

void Notifications::send(Name name)
{
    switch (name) {
    case Name::ThemeChanged:
        emit themeChanged();
        break;
    case Name::NamingChanged:
        emit namingChanged();
        break;
    case Name::AutoSubtotalsChanged:
        emit autoSubtotalsChanged();
        break;
    }
}

// SPDX-License-Identifier: MIT
#pragma once

#include <QLatin1String>
#include <QObject>

// The process-wide announcements that the sheet model and the editor listen
// to. Posted ones arrive on a later turn of the main thread's event loop, in
// the order they were posted, interleaved in order with the other work that
// the settings queue there.
class Notifications : public QObject {
    Q_OBJECT
public:
    enum class Name { ThemeChanged, NamingChanged, AutoSubtotalsChanged };

    // "ReckonetteThemeChanged", "ReckonetteNamingChanged",
    // "ReckonetteAutoSubtotalsChanged".
    static QLatin1String text(Name name);

    // Lives on the main thread; created on first use.
    static Notifications& shared();

    // Delivers on a later turn of the main thread's event loop; safe from
    // any thread.
    void post(Name name);
    // Delivers now, on the calling thread.
    void send(Name name);

signals:
    void themeChanged();
    void namingChanged();
    void autoSubtotalsChanged();

private:
    Notifications() = default;
};

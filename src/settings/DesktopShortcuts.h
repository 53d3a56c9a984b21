// SPDX-License-Identifier: MIT
#pragma once

#include "model/Shortcut.h"
#include "settings/KeyLayout.h"

#include <QByteArray>
#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The shortcuts the desktop keeps for itself, read where it keeps them
// readably: GNOME's window-manager, shell and media-key bindings (through
// gsettings) and KDE's global shortcuts file; plus the few that every
// desktop reserves. Everything is read afresh on each question; what cannot
// be read is skipped, and nothing here fails.
class DesktopShortcuts {
public:
    // Runs gsettings with these arguments; its standard output, or none when
    // it could not run or failed (an unknown schema, say).
    using Runner = std::function<std::optional<QByteArray>(const QStringList& arguments)>;

    struct Binding {
        QKeyCombination keys;
        QString name;   // as the desktop's keyboard settings call it
        friend bool operator==(const Binding&, const Binding&) = default;
    };

    // An empty runner or file path leaves that desktop out.
    DesktopShortcuts(Runner gsettings, QString kdeFile, const KeyLayout* layout);

    // The lists of the desktop this session runs (XDG_CURRENT_DESKTOP), on
    // the X server's layout.
    static DesktopShortcuts forThisSession();

    // The name of the desktop's shortcut that holds the combination.
    std::optional<QString> systemUse(const Shortcut& shortcut) const;

    // The bindings in the output of `gsettings list-recursively <schema>`;
    // a custom binding's own output gives its one binding under its name.
    static QList<Binding> gnomeBindings(const QByteArray& output);
    // An accelerator as GNOME stores it: "<Primary><Alt>t".
    static std::optional<QKeyCombination> gnomeAccelerator(QStringView text);
    // The bindings of a kglobalshortcutsrc file.
    static QList<Binding> kdeBindings(const QByteArray& file);

private:
    QList<Binding> gnome() const;

    Runner m_gsettings;
    QString m_kdeFile;
    const KeyLayout* m_layout;
};

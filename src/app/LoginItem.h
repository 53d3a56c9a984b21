// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// Opening reckonette when the user logs in: a desktop entry in the XDG
// autostart folder ($XDG_CONFIG_HOME/autostart/reckonette.desktop), which
// desktops read at log-in. It never needs anyone's approval.
namespace LoginItem {

// Writes (true) or removes (false) the entry; none on success, else what
// went wrong, to show the user.
std::optional<QString> set(bool on);
// The entry exists and is not switched off.
bool enabled();

QString filePath();
// The entry that starts `program`.
QString entry(const QString& program);
// `program` as the first word of an Exec line. A path holding "%" goes
// through env, since the desktop refuses "%" in a program's name.
QString execLine(const QString& program);
// One argument of an Exec line, quoted where the desktop-entry rules ask.
QString quoted(const QString& argument);
// Whether an entry's text switches it off (Hidden=true or
// X-GNOME-Autostart-enabled=false).
bool disabled(const QString& entryText);

} // namespace LoginItem

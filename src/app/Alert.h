// SPDX-License-Identifier: MIT
#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>

class QWidget;

// Every alert of the application is made here, so that all of them sit
// alike: a dialog of the window it speaks for (transient for it and modal to
// it alone), in a frame of its own with no minimise or maximise button,
// whose message and explanation each keep to one line up to a comfortable
// reading width. Its text is plain text, never markup.
namespace Alert {

// The widest an alert's text runs before it wraps, in average characters.
inline constexpr int lineCharacters = 64;

// The window an alert speaks for: `preferred` when given, else the active
// window, else the sheet window while it is shown; null when there is none.
QWidget* owner(QWidget* preferred = nullptr);

// A warning over `owner(window)` with no buttons yet. The caller adds them and
// shows it with exec() or open().
std::unique_ptr<QMessageBox> make(const QString& message, const QString& informativeText, QWidget* window = nullptr);

} // namespace Alert

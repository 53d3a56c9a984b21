// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QString>

#include <optional>

class QWidget;

// What every window needs to know of the scripted demo: whether one runs,
// and the marks that let it find a control on the screen. The demo itself
// lives above the application; views below it only place marks here.
// Main thread only.
namespace Demo {

enum class Mode {
    Off,     // a normal start
    Check,   // the answers of sample sheets printed to standard output
    Show,    // the captioned show for screen recording
};

// RECKONETTE_DEMO, read once: unset is Off, exactly "check" is Check, any
// other value (the empty one too) is Show.
Mode mode();
Mode modeOf(const std::optional<QString>& variable);

// Places the mark `name` on `control`, so the show can find, reveal and
// click it. Only while a demo runs; a later mark of the same name wins.
void mark(const QString& name, QWidget* control);
// The marked control; null when there is none or it is gone.
QWidget* marked(const QString& name);
// The marked control's rectangle in global coordinates, while the control
// and its window are visible.
std::optional<QRect> markedRect(const QString& name);

} // namespace Demo

// SPDX-License-Identifier: MIT
#include "app/DemoMarks.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace {

// A control's settings page may be built again; a guarded pointer then
// reads as nothing instead of dangling.
QHash<QString, QPointer<QWidget>>& marks()
{
    static QHash<QString, QPointer<QWidget>> registry;
    return registry;
}

} // namespace

namespace Demo {

Mode modeOf(const std::optional<QString>& variable)
{
    if (!variable)
        return Mode::Off;
    return *variable == QLatin1String("check") ? Mode::Check : Mode::Show;
}

Mode mode()
{
    // The set test comes first because an unset variable and an empty one both read as an empty
    // string, yet the first means Off and the second Show.
    static const Mode read = modeOf(qEnvironmentVariableIsSet("RECKONETTE_DEMO")
                                        ? std::optional<QString>(qEnvironmentVariable("RECKONETTE_DEMO"))
                                        : std::nullopt);
    return read;
}

void mark(const QString& name, QWidget* control)
{
    // Outside a demo the registry stays empty, so marked() then gives null for every name.
    if (mode() != Mode::Off)
        marks().insert(name, control);
}

QWidget* marked(const QString& name)
{
    // A name without a mark yields a default QPointer, which is null, and adds no entry.
    return marks().value(name);
}

std::optional<QRect> markedRect(const QString& name)
{
    const QWidget* control = marked(name);
    if (!control || !control->isVisible() || !control->window()->isVisible())
        return std::nullopt;
    return QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
}

} // namespace Demo

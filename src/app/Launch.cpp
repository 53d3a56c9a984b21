// SPDX-License-Identifier: MIT
#include "app/Launch.h"

#include "model/Keys.h"
#include "model/Preferences.h"

#include <algorithm>

namespace Launch {

bool forAlfred(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--for-alfred"), Qt::CaseSensitive);
}

QList<Step> plan(const QProcessEnvironment& environment, const QStringList& arguments)
{
    QList<Step> steps;
    const QString appearance = environment.value(QStringLiteral("RECKONETTE_APPEARANCE"));
    if (appearance == u"dark")
        steps.append(Step::ForceDark);
    else if (appearance == u"light")
        steps.append(Step::ForceLight);
    // Switches that only turn something on count when present, even empty.
    if (environment.contains(QStringLiteral("RECKONETTE_SETTINGS")))
        steps.append(Step::SettingsLater);
    if (forAlfred(arguments))
        steps.append(Step::GoBackground);
    else if (environment.contains(QStringLiteral("RECKONETTE_BACKGROUND")))
        steps.append(Step::ShowQuietly);
    else
        steps.append(Step::Activate);
    steps.append({Step::StartBridge, Step::HotkeyAction, Step::WatchTextSize});
    return steps;
}

bool quitsNow(const QuitInputs& inputs)
{
    if (inputs.leaving)
        return true;
    return !inputs.forAlfred && !inputs.bridgeUsed && (!inputs.shortcutSet || !inputs.stayInBackground);
}

std::optional<double> textSize(bool recording, std::uint64_t bits, int key, double size)
{
    if (recording || (bits & Keys::maskIgnoringShift) != Keys::command)
        return std::nullopt;
    switch (key) {
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return std::min(size + 1, Preferences::largestFontSize);
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return std::max(size - 1, Preferences::smallestFontSize);
    case Qt::Key_0:
        return Preferences::defaultFontSize;
    default:
        return std::nullopt;
    }
}

} // namespace Launch

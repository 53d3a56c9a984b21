// SPDX-License-Identifier: MIT
#include "app/Launch.h"

#include "model/Keys.h"

namespace Launch {

// Decides what a start, a quit or a key press should lead to, and leaves carrying it out to the
// caller. Nothing is kept between calls, so each answer follows from the arguments alone. The
// launcher's switch is looked up here for plan(), while quitsNow() gets the same fact as a flag in
// its inputs.
bool forAlfred(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--for-alfred"), Qt::CaseSensitive);
}

// A plan holds at most one forced appearance, as other values add no step, and exactly one way of
// opening. The launcher's switch wins over RECKONETTE_BACKGROUND.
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
    // Staying needs a reason: the launcher, or a shortcut together with the wish to stay. With the
    // default inputs no shortcut is set, so the process ends.
    return !inputs.forAlfred && !inputs.bridgeUsed && (!inputs.shortcutSet || !inputs.stayInBackground);
}

std::optional<TextSize> textSize(bool recording, std::uint64_t bits, int key)
{
    if (recording || (bits & Keys::maskIgnoringShift) != Keys::command)
        return std::nullopt;
    switch (key) {
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return TextSize::Bigger;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return TextSize::Smaller;
    case Qt::Key_0:
        return TextSize::Default;
    default:
        return std::nullopt;
    }
}

} // namespace Launch

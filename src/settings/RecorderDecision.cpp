// SPDX-License-Identifier: MIT
#include "settings/RecorderDecision.h"

#include "model/Keys.h"
#include "settings/DesktopShortcuts.h"
#include "settings/MacShortcutUse.h"
#include "settings/ShortcutText.h"
#include "settings/X11Hotkey.h"

#include <QDir>

#include <array>
#include <memory>

namespace {

// Turns one key press in the shortcut recorder into a decision and leaves carrying it out to the
// caller. decide returns at the first case that fits: the bare keys that clear or stop, then
// presses that make no shortcut, then the stored shortcut, then the clashes, and last a plain
// store. The clash lookups are passed in as functions, so decide itself asks neither the desktop
// nor the X server.
constexpr std::uint32_t deleteKey = 51;
constexpr std::uint32_t escapeKey = 53;

struct CommonKey {
    std::uint32_t keyCode;
    const char* name;
};

// What Ctrl and these keys do in every application.
constexpr std::array<CommonKey, 15> commonCommandKeys = {{
    {12, "Quit"}, {13, "Close"}, {4, "Hide"}, {46, "Minimise"}, {8, "Copy"},
    {9, "Paste"}, {7, "Cut"}, {6, "Undo"}, {0, "Select All"}, {1, "Save"},
    {45, "New"}, {31, "Open"}, {35, "Print"}, {3, "Find"}, {43, "Settings"},
}};

RecorderDecision act(RecorderDecision::Action action, const Shortcut& candidate = {})
{
    RecorderDecision decision;
    decision.action = action;
    decision.candidate = candidate;
    return decision;
}

RecorderDecision warn(const Shortcut& candidate, QString title, QString detail)
{
    RecorderDecision decision = act(RecorderDecision::Action::Warn, candidate);
    decision.title = std::move(title);
    decision.detail = std::move(detail);
    return decision;
}

} // namespace

ClashLookups ClashLookups::forThisSession()
{
    ClashLookups lookups;
    lookups.layout = KeyLayout::current();
    // Shared because std::function must be copyable; the object lives as long as any copy of the
    // lookup does.
    const auto desktop = std::make_shared<DesktopShortcuts>(DesktopShortcuts::forThisSession());
    lookups.desktop = [desktop](const Shortcut& shortcut) { return desktop->systemUse(shortcut); };
    const auto launchers = std::make_shared<MacShortcutUse>(QDir::homePath());
    lookups.program = [launchers](const Shortcut& shortcut) -> std::optional<QString> {
        // The X server knows when another program has taken the keys.
        if (auto* hotkey = X11Hotkey::installed()) {
            if (hotkey->heldElsewhere(shortcut))
                return QStringLiteral("another program");
        } else if (X11Hotkey probe; probe.heldElsewhere(shortcut)) {
            return QStringLiteral("another program");
        }
        if (auto name = launchers->alfredUse(shortcut))
            return name;
        return launchers->raycastUse(shortcut);
    };
    return lookups;
}

RecorderDecision decide(std::optional<std::uint32_t> key, std::uint64_t mods, const std::optional<Shortcut>& stored,
                        const ClashLookups& lookups)
{
    using Action = RecorderDecision::Action;
    // Other bits are dropped first, or they would upset the comparisons with 0, with the stored
    // shortcut and with Ctrl alone below.
    mods &= Keys::modifierMask;
    // Only the bare key clears. With Shift held, mods is not 0, so the press falls through to
    // Listen; with Ctrl held it becomes a candidate.
    if (key == deleteKey && mods == 0)
        return act(Action::Clear);
    if (key == escapeKey && mods == 0)
        return act(Action::Stop);
    // A shortcut needs Ctrl, Alt or Super, and a key it can keep.
    if ((mods & Keys::maskIgnoringShift) == 0 || !key)
        return act(Action::Listen);

    const Shortcut candidate{*key, mods};
    // Comes before the lookups, so that pressing the stored shortcut again raises no warning about
    // its own keys.
    if (stored == candidate)
        return act(Action::Unchanged, candidate);
    const QString keys = ShortcutText::display(candidate, lookups.layout);
    // An empty lookup counts as no clash, so a caller may leave either one out.
    if (const auto name = lookups.desktop ? lookups.desktop(candidate) : std::nullopt)
        return warn(candidate, QStringLiteral("Your desktop already uses ") + keys,
                    QStringLiteral("It's the shortcut for “%1” in your desktop's keyboard settings. "
                                   "Using it here may stop that from working.").arg(*name));
    if (const auto name = lookups.program ? lookups.program(candidate) : std::nullopt) {
        // The holder's name starts the sentence.
        QString title = *name + QStringLiteral(" already uses ") + keys;
        // "another program" becomes "Another program already uses …". The title cannot be empty
        // here, since the literal is part of it.
        title[0] = title[0].toUpper();
        return warn(candidate, title,
                    QStringLiteral("With two apps on one shortcut, only one of them opens, and which one isn't up to you."));
    }
    // Ctrl must be the only modifier: key 8 with Ctrl warns about Copy, but with Ctrl and Shift it
    // goes on to Store.
    if (mods == Keys::command)
        for (const CommonKey& common : commonCommandKeys)
            if (common.keyCode == *key) {
                const QString name = QString::fromLatin1(common.name);
                return warn(candidate, keys + QStringLiteral(" is ") + name + QStringLiteral(" in every app"),
                            QStringLiteral("Taking it for reckonette means it opens reckonette instead of doing ")
                                + name + QStringLiteral(" everywhere."));
            }
    return act(Action::Store, candidate);
}

// SPDX-License-Identifier: MIT
#include "settings/RecorderDecision.h"

#include "UsLayout.h"
#include "model/Keys.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Runs decide() over a table of key presses and checks the action, texts and candidate shortcut it
// returns. Each row pairs a key code and a modifier mask with the expected result, and all rows
// share one stored shortcut and one set of lookups built from fixed maps. A second test passes
// masks with extra bits, using lookups that have a layout and no holders.
constexpr std::uint64_t command = Keys::command, option = Keys::option, control = Keys::control,
                        shift = Keys::shift;
constexpr std::uint32_t backspace = 51, escape = 53, space = 49, q = 12, t = 17, k = 40, a = 0, comma = 43;

using Action = RecorderDecision::Action;

// Holders keyed by (key code, modifiers).
using Holders = std::map<std::pair<std::uint32_t, std::uint64_t>, const char*>;

// The lambda copies the map, so the lookup stays usable after this function returns. A pair
// matches only when key code and modifiers are both equal; std::nullopt means nobody holds the
// combination.
ClashLookups::Lookup holdersLookup(Holders holders)
{
    return [holders](const Shortcut& shortcut) -> std::optional<QString> {
        const auto it = holders.find({shortcut.keyCode, shortcut.modifiers});
        if (it == holders.end())
            return std::nullopt;
        return QString::fromUtf8(it->second);
    };
}

struct Case {
    const char* what;
    // Empty for a press whose key has no code a shortcut could keep.
    std::optional<std::uint32_t> key;
    std::uint64_t mods;
    Action action;
    // Both texts default to empty, so a row without them also checks that the decision carries no
    // title or detail.
    const char* title = "";
    const char* detail = "";
};

// Quotes the holder's name from the desktop map in the test below, so the two must change
// together.
constexpr const char* desktopDetail = "It's the shortcut for “Launch terminal” in your desktop's keyboard settings. "
                                      "Using it here may stop that from working.";
constexpr const char* programDetail = "With two apps on one shortcut, only one of them opens, and which one isn't up to you.";

} // namespace

TEST(RecorderDecision, OneKeyPressAtATime)
{
    const FakeLayout us;
    ClashLookups lookups;
    lookups.layout = &us;
    // K with these modifiers is in both maps, so its row proves that the desktop's claim is
    // reported before another program's.
    lookups.desktop = holdersLookup({{{t, command | option}, "Launch terminal"}, {{k, command | option}, "Launch terminal"}});
    // Ctrl+Q is also Quit in every app, so the Raycast entry shows that a named program comes
    // first. The Alfred name starts in lower case here, while the title expected below starts with
    // a capital.
    lookups.program = holdersLookup({{{k, command | option}, "another program"},
                                     {{space, control | option}, "the Alfred workflow “Emoji”"},
                                     {{q, command}, "Raycast"}});
    const std::optional<Shortcut> stored = Shortcut{space, command | option};

    const Case cases[] = {
        {"Backspace clears", backspace, 0, Action::Clear},
        {"Shift+Backspace is no shortcut", backspace, shift, Action::Listen},
        {"Escape stops", escape, 0, Action::Stop},
        {"Alt+Escape is a combination", escape, option, Action::Store},
        {"a letter alone", a, 0, Action::Listen},
        {"a letter with Shift alone", a, shift, Action::Listen},
        {"a key a shortcut cannot keep", std::nullopt, command, Action::Listen},
        {"Backspace on a key without a code", std::nullopt, 0, Action::Listen},
        {"the stored combination again", space, command | option, Action::Unchanged},
        {"the desktop's before anyone's", k, command | option, Action::Warn, "Your desktop already uses Ctrl+Alt+K",
         desktopDetail},
        {"the desktop's", t, command | option, Action::Warn, "Your desktop already uses Ctrl+Alt+T", desktopDetail},
        {"another program's, named first in the title", space, control | option, Action::Warn,
         "The Alfred workflow “Emoji” already uses Alt+Super+Space", programDetail},
        {"another program's before every app's", q, command, Action::Warn, "Raycast already uses Ctrl+Q", programDetail},
        {"every app's Copy", 8, command, Action::Warn, "Ctrl+C is Copy in every app",
         "Taking it for reckonette means it opens reckonette instead of doing Copy everywhere."},
        {"every app's Settings", comma, command, Action::Warn, "Ctrl+, is Settings in every app",
         "Taking it for reckonette means it opens reckonette instead of doing Settings everywhere."},
        {"Ctrl+Shift is not Ctrl alone", 8, command | shift, Action::Store},
        {"Super+Space", space, control, Action::Store},
        {"Alt alone with a letter", a, option, Action::Store},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RecorderDecision decision = decide(c.key, c.mods, stored, lookups);
        EXPECT_EQ(decision.action, c.action);
        EXPECT_EQ(decision.title, QString::fromUtf8(c.title));
        EXPECT_EQ(decision.detail, QString::fromUtf8(c.detail));
        // Clear, Stop and Listen rows leave the candidate unchecked. This condition also keeps
        // *c.key away from the rows with no key code, which both expect Listen.
        if (c.action == Action::Store || c.action == Action::Warn || c.action == Action::Unchanged) {
            EXPECT_EQ(decision.candidate, (Shortcut{*c.key, c.mods}));
        }
    }
}

TEST(RecorderDecision, OnlyTheFourModifiersAreKept)
{
    const FakeLayout us;
    ClashLookups lookups;
    lookups.layout = &us;
    // The two hexadecimal bits are not among the four modifiers. They must be gone from the
    // candidate, which comes back as command | option alone.
    const RecorderDecision decision = decide(t, command | option | 0x10000 | 0x800000, std::nullopt, lookups);
    EXPECT_EQ(decision.action, Action::Store);
    EXPECT_EQ(decision.candidate, (Shortcut{t, command | option}));
    // A stored shortcut with extra bits is not the same combination.
    EXPECT_EQ(decide(t, command | option, Shortcut{t, command | option | 0x10000}, lookups).action, Action::Store);
    // Without lookups nothing is held, and Quit still warns.
    EXPECT_EQ(decide(q, command, std::nullopt, lookups).title, QStringLiteral("Ctrl+Q is Quit in every app"));
}

// SPDX-License-Identifier: MIT
#include "app/Launch.h"
#include "model/Keys.h"

#include <gtest/gtest.h>

namespace {

using Launch::Step;

// The steps that end each plan, whatever the environment and arguments say.
constexpr std::array always = {Step::StartBridge, Step::HotkeyAction, Step::WatchTextSize};

// Puts the steps of one case before the common ones: steps({Step::Activate}) is Activate,
// StartBridge, HotkeyAction, WatchTextSize.
QList<Step> steps(std::initializer_list<Step> first)
{
    QList<Step> list(first);
    list.append(QList<Step>(always.begin(), always.end()));
    return list;
}

// One row of the table: what the program is started with and the exact plan expected, order
// included.
struct PlanCase {
    const char* name;
    QStringList environment;   // NAME=value
    QStringList arguments;     // after the program
    QList<Step> plan;
};

} // namespace

TEST(Launch, PlansTheStartFromTheEnvironmentAndArguments)
{
    // Each expected plan runs in the same order: a forced appearance if there is one, then the
    // settings if asked for, then exactly one of Activate, ShowQuietly and GoBackground. Settings
    // and background go by the variable being set, even to nothing, while the appearance goes by
    // its exact value.
    const PlanCase cases[] = {
        {"plain start", {}, {}, steps({Step::Activate})},
        {"dark", {"RECKONETTE_APPEARANCE=dark"}, {}, steps({Step::ForceDark, Step::Activate})},
        {"light", {"RECKONETTE_APPEARANCE=light"}, {}, steps({Step::ForceLight, Step::Activate})},
        {"letter case counts", {"RECKONETTE_APPEARANCE=Dark"}, {}, steps({Step::Activate})},
        {"empty appearance", {"RECKONETTE_APPEARANCE="}, {}, steps({Step::Activate})},
        {"settings, even empty", {"RECKONETTE_SETTINGS="}, {}, steps({Step::SettingsLater, Step::Activate})},
        {"background, even empty", {"RECKONETTE_BACKGROUND="}, {}, steps({Step::ShowQuietly})},
        {"launcher first", {}, {"--for-alfred", "x"}, steps({Step::GoBackground})},
        {"launcher in the middle", {}, {"a", "--for-alfred", "b"}, steps({Step::GoBackground})},
        {"launcher last", {}, {"a", "--for-alfred"}, steps({Step::GoBackground})},
        {"launcher wins over background", {"RECKONETTE_BACKGROUND=1"}, {"--for-alfred"}, steps({Step::GoBackground})},
        {"only exactly the launcher's argument", {}, {"--for-alfredx", "--FOR-ALFRED", "-for-alfred"},
         steps({Step::Activate})},
        {"everything, in order", {"RECKONETTE_BACKGROUND=", "RECKONETTE_SETTINGS=yes", "RECKONETTE_APPEARANCE=dark"},
         {}, steps({Step::ForceDark, Step::SettingsLater, Step::ShowQuietly})},
    };
    for (const PlanCase& c : cases) {
        // All rows share one expectation, so the name is what tells which of them failed.
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment;
        // Splits at the first equals sign only: "A=b=c" gives the name A and the value "b=c", and
        // "A=" sets A to an empty value, which is not the same as leaving it unset.
        for (const QString& pair : c.environment)
            environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        // The first argument is the program's path, as in a real start, so the case's own
        // arguments begin at index 1.
        QStringList arguments{QStringLiteral("/usr/bin/reckonette")};
        arguments += c.arguments;
        EXPECT_EQ(Launch::plan(environment, arguments), c.plan);
    }
}

TEST(Launch, QuitsOrGoesToTheBackgroundByTheRule)
{
    struct QuitCase {
        // The braces in the table fill the fields by position. Reordering the bools in QuitInputs
        // would still compile but change what each row means.
        Launch::QuitInputs inputs;   // leaving, launcher, bridge used, shortcut set, stay in background
        bool quits;
    };
    // Leaving quits even with everything else set. Otherwise having come from the launcher or used
    // the bridge keeps the program running. Failing those, it stays only with both a shortcut and
    // the background setting; either one alone still quits.
    const QuitCase cases[] = {
        {{true, true, true, true, true}, true},
        {{false, true, false, false, false}, false},
        {{false, false, true, false, false}, false},
        {{false, false, false, false, true}, true},
        {{false, false, false, true, false}, true},
        {{false, false, false, true, true}, false},
    };
    for (const QuitCase& c : cases) {
        const auto& i = c.inputs;
        SCOPED_TRACE(testing::Message() << i.leaving << i.forAlfred << i.bridgeUsed << i.shortcutSet
                                        << i.stayInBackground);
        EXPECT_EQ(Launch::quitsNow(i), c.quits);
    }
}

TEST(Launch, TextSizeKeys)
{
    // The local names follow the keyboard: Keys::command is the bit for Ctrl here, and the rows
    // below use Keys::option for Alt and Keys::control for Super.
    constexpr std::uint64_t ctrl = Keys::command;
    constexpr std::uint64_t capsLock = 0x10000;
    constexpr std::uint64_t keypad = 0x200000;
    struct SizeCase {
        const char* name;
        bool recording;
        std::uint64_t bits;
        int key;
        std::optional<Launch::TextSize> result;   // none: the key goes on
    };
    using enum Launch::TextSize;
    // Ctrl is required, Alt or Super rules the key out, and Shift, caps lock and keypad bits are
    // ignored. A listening recorder gets the key even when it would otherwise match.
    const SizeCase cases[] = {
        {"bigger", false, ctrl, Qt::Key_Equal, Bigger},
        {"plus", false, ctrl, Qt::Key_Plus, Bigger},
        {"smaller", false, ctrl, Qt::Key_Minus, Smaller},
        {"underscore", false, ctrl, Qt::Key_Underscore, Smaller},
        {"actual size", false, ctrl, Qt::Key_0, Default},
        {"shift does not matter", false, ctrl | Keys::shift, Qt::Key_Plus, Bigger},
        {"caps lock and keypad do not count", false, ctrl | capsLock | keypad, Qt::Key_Minus, Smaller},
        {"with alt", false, ctrl | Keys::option, Qt::Key_Equal, std::nullopt},
        {"with super", false, ctrl | Keys::control, Qt::Key_Minus, std::nullopt},
        {"without ctrl", false, 0, Qt::Key_Equal, std::nullopt},
        {"another key", false, ctrl, Qt::Key_9, std::nullopt},
        {"while the recorder listens", true, ctrl, Qt::Key_Equal, std::nullopt},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Launch::textSize(c.recording, c.bits, c.key), c.result);
    }
}

// SPDX-License-Identifier: MIT
#include "settings/DesktopShortcuts.h"

#include "UsLayout.h"
#include "model/Keys.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

constexpr std::uint64_t command = Keys::command, option = Keys::option, control = Keys::control,
                        shift = Keys::shift;

// A file that cannot be opened gives empty bytes, so a missing fixture shows up as bindings
// without a holder and not as an error of its own.
QByteArray fixture(const char* name)
{
    QFile file(TestSupport::fixture(QStringLiteral("desktop/") + QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// gsettings as GNOME 43 answers, from saved output; a schema it lacks fails.
std::optional<QByteArray> stubGsettings(const QStringList& arguments)
{
    // Exactly one form of call is answered, list-recursively with one schema; anything else fails
    // as an unknown schema would.
    if (arguments.size() != 2 || arguments[0] != QLatin1String("list-recursively"))
        return std::nullopt;
    const QString& schema = arguments[1];
    if (schema == QLatin1String("org.gnome.desktop.wm.keybindings"))
        return fixture("gsettings-wm.txt");
    if (schema == QLatin1String("org.gnome.shell.keybindings"))
        return fixture("gsettings-shell.txt");
    if (schema == QLatin1String("org.gnome.settings-daemon.plugins.media-keys"))
        return fixture("gsettings-media-keys.txt");
    // Custom bindings share one relocatable schema, so the path after the colon selects the
    // binding. This matches just if the code under test has built schema and path together,
    // without a trailing space or a missing slash.
    if (schema == QLatin1String("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:"
                                "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/"))
        return fixture("gsettings-custom0.txt");
    return std::nullopt;
}

struct UseCase {
    std::uint32_t keyCode;
    std::uint64_t modifiers;
    const char* holder;   // null: nobody
};

// Asks for the holder of each key and modifier pair. The trace prints the key code in decimal and
// the modifiers in hexadecimal, so a failing row can be found in the table.
void expectUses(const DesktopShortcuts& desktop, std::initializer_list<UseCase> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keyCode << " " << std::hex << c.modifiers);
        const auto holder = desktop.systemUse(Shortcut{c.keyCode, c.modifiers});
        // The two cases stay apart because a null holder must mean no value at all; a null QString
        // inside the optional would compare unequal to nullopt.
        if (c.holder)
            EXPECT_EQ(holder, QString::fromUtf8(c.holder));
        else
            EXPECT_EQ(holder, std::nullopt);
    }
}

} // namespace

TEST(DesktopShortcuts, GnomeBindingsThroughGsettings)
{
    // The layout is passed by address, so it is declared first and outlives the object that uses
    // it.
    const FakeLayout us;
    const DesktopShortcuts gnome(stubGsettings, QString(), &us);
    // An action may hold several shortcuts and each must be found: Switch applications answers for
    // key 48 with option and with control. The null rows use keys that are bound above with other
    // modifiers, so a match on the key alone would fail them.
    expectUses(gnome, {
        {17, command | option, "Terminal"},
        {48, option, "Switch applications"},
        {48, control, "Switch applications"},
        {123, command | option, "Switch to workspace left"},
        {116, control, "Switch to workspace left"},
        {49, option, "Activate window menu"},
        {115, control | shift, "Move to workspace 1"},
        {1, control, "Toggle overview"},
        {37, control, "Screensaver"},
        {13, control, "Www"},                          // an older GNOME's single text
        {40, control | option, "Kate's notes"},        // a custom binding under its own name
        {40, command | option, nullptr},
        {118, option, "Close"},
        {1, command, nullptr},
    });
}

TEST(DesktopShortcuts, KdeGlobalShortcutsFile)
{
    const FakeLayout us;
    const QString file = TestSupport::fixture(QStringLiteral("desktop/kglobalshortcutsrc"));
    // An empty function stands in for gsettings, so these names can come from the file or the
    // reserved rows alone.
    const DesktopShortcuts kde({}, file, &us);
    // One action can again own several keys, as org.kde.krunner does with 49 and 120. Where a
    // service has no name of its own, its identifier is what the user sees.
    expectUses(kde, {
        {17, command | option, "Konsole"},
        {48, option, "Walk Through Windows"},
        {48, control, "Walk Through Windows"},
        {2, control, "Peek at Desktop"},
        {122, command, "Switch to Desktop 1"},
        {7, command | control, "Automatic Action Popup Menu"},
        {43, command, "Show Desktop Grid"},             // an escaped comma
        {18, control, "Activate Task Manager Entry 1"},
        {49, control, "org.kde.krunner"},              // a service without a name of its own
        {120, option, "org.kde.krunner"},
        {31, command | option, nullptr},
    });
}

TEST(DesktopShortcuts, ReservedEverywhereAndNothingElseWithoutADesktop)
{
    const FakeLayout us;
    const DesktopShortcuts none({}, QString(), &us);
    // With no source given, just the reserved rows are left. Adding shift to the log out shortcut
    // must lose the match, and key 17, held by a terminal in both desktops above, is free here.
    expectUses(none, {
        {48, option, "Switch between windows"},
        {117, command | option, "Log out"},
        {117, command | option | shift, nullptr},       // reserved rows compare every bit
        {51, command | option, nullptr},
        {17, command | option, nullptr},
    });
    // A missing file and a gsettings that cannot run change nothing.
    const DesktopShortcuts missing([](const QStringList&) { return std::nullopt; }, QStringLiteral("/nonexistent/x"), &us);
    // The reserved row is asked as well, to show that a failed source does not stop the lookup
    // before it gets there.
    expectUses(missing, {{17, command | option, nullptr}, {48, option, "Switch between windows"}});
}

TEST(DesktopShortcuts, GnomeAccelerators)
{
    struct Case {
        const char* text;
        std::optional<QKeyCombination> keys;
    };
    // Modifier names are read without regard to case, with Primary as Control, Mod1 as Alt and
    // Mod4 as Meta. A capital letter adds no Shift, so <Super>T is Meta and T. An unknown modifier
    // fails the whole text instead of being dropped, and so do an unclosed bracket and modifiers
    // with no key after them.
    const Case cases[] = {
        {"<Primary><Alt>t", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_T)},
        {"<Control><Shift>ISO_Left_Tab", QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Tab)},
        {"<ctrl><SUPER>Page_Down", QKeyCombination(Qt::ControlModifier | Qt::MetaModifier, Qt::Key_PageDown)},
        {"<Mod4><Mod1>F4", QKeyCombination(Qt::MetaModifier | Qt::AltModifier, Qt::Key_F4)},
        {"<Super>T", QKeyCombination(Qt::MetaModifier, Qt::Key_T)},
        {"<Alt>space", QKeyCombination(Qt::AltModifier, Qt::Key_Space)},
        {"<Super>1", QKeyCombination(Qt::MetaModifier, Qt::Key_1)},
        {"Print", std::nullopt},                    // no key we could store
        {"<Hyper>x", std::nullopt},
        {"<Super", std::nullopt},
        {"<Super>", std::nullopt},
        {"", std::nullopt},
        {"disabled", std::nullopt},
        {"XF86AudioPlay", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DesktopShortcuts::gnomeAccelerator(QString::fromUtf8(c.text)), c.keys);
    }
}

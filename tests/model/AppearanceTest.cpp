// SPDX-License-Identifier: MIT
#include "model/Appearance.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>

namespace {

// One row of the table: the variable's text and what fromEnvironment must make of it, where
// nullopt means that no scheme is read.
struct EnvironmentCase {
    const char* value;   // null: unset
    std::optional<Appearance::Scheme> scheme;
};

const EnvironmentCase environmentCases[] = {
    {"dark", Appearance::Scheme::Dark},
    {"light", Appearance::Scheme::Light},
    {"Dark", std::nullopt},   // letter case matters
    {"dark ", std::nullopt},
    {"", std::nullopt},
    {nullptr, std::nullopt},
};

} // namespace

TEST(Appearance, ReadsOnlyExactEnvironmentValues)
{
    for (const auto& c : environmentCases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // The null row has no string to hand to setenv, so it removes the variable instead. The
        // overwrite flag of 1 matters from the second row on: without it "dark" would stay set and
        // the "light" row would read Dark.
        if (c.value)
            setenv("RECKONETTE_APPEARANCE", c.value, 1);
        else
            unsetenv("RECKONETTE_APPEARANCE");
        EXPECT_EQ(Appearance::fromEnvironment(), c.scheme);
    }
    unsetenv("RECKONETTE_APPEARANCE");
}

TEST(Appearance, ReadsThePortalsColourScheme)
{
    // Zero and the unlisted 7 both give no scheme, so an unknown number is not taken for either
    // one.
    EXPECT_EQ(Appearance::fromPortal(0), std::nullopt);
    EXPECT_EQ(Appearance::fromPortal(1), Appearance::Scheme::Dark);
    EXPECT_EQ(Appearance::fromPortal(2), Appearance::Scheme::Light);
    EXPECT_EQ(Appearance::fromPortal(7), std::nullopt);
}

TEST(Appearance, TellsADarkPaletteFromALightOne)
{
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x2E));
    dark.setColor(QPalette::WindowText, QColor(0xCD, 0xD6, 0xF4));
    EXPECT_EQ(Appearance::fromPalette(light), Appearance::Scheme::Light);
    EXPECT_EQ(Appearance::fromPalette(dark), Appearance::Scheme::Dark);
}

TEST(Appearance, ForcedSchemeWinsOverTheDesktopsAndAnnouncesChanges)
{
    Appearance& appearance = Appearance::shared();
    // The shared object outlives each test, so both inputs are set here before anything is
    // expected of them.
    appearance.setForced(std::nullopt);
    appearance.setPortalScheme(Appearance::Scheme::Light);
    EXPECT_FALSE(appearance.isDark());

    int changes = 0;
    QObject receiver;
    // The receiver is declared after the counter and so destroyed first, which ends the connection
    // before the lambda's reference to the counter dangles.
    QObject::connect(&appearance, &Appearance::changed, &receiver, [&] { ++changes; });
    appearance.setForced(Appearance::Scheme::Dark);
    EXPECT_TRUE(appearance.isDark());
    appearance.setPortalScheme(Appearance::Scheme::Dark);   // hidden behind the forced one
    appearance.setForced(Appearance::Scheme::Dark);
    // Only light to dark counts. The portal's Dark and the second forced Dark leave the result as
    // it was, so the count stays 1.
    EXPECT_EQ(changes, 1);

    appearance.setForced(std::nullopt);   // follows the desktop, which is dark now
    EXPECT_TRUE(appearance.isDark());
    EXPECT_EQ(changes, 1);
    appearance.setPortalScheme(std::nullopt);
    EXPECT_EQ(appearance.system(), Appearance::fromPalette(QGuiApplication::palette()));
}

TEST(Appearance, TheThemesPaletteDoesNotReadBackAsTheDesktops)
{
    Appearance& appearance = Appearance::shared();
    appearance.setForced(std::nullopt);
    appearance.setPortalScheme(std::nullopt);
    // Read before the palette is swapped, as the answer that must survive the swap.
    const Appearance::Scheme desktop = appearance.system();

    // The windows wear the opposite scheme's colours, as after a forced mode.
    const QPalette before = QGuiApplication::palette();
    QPalette worn;
    // The opposite colours are needed: with matching ones the check below would pass even if the
    // worn palette were read back.
    const bool wornDark = desktop == Appearance::Scheme::Light;
    worn.setColor(QPalette::Window, wornDark ? QColor(0x1E, 0x1E, 0x2E) : Qt::white);
    worn.setColor(QPalette::WindowText, wornDark ? QColor(0xCD, 0xD6, 0xF4) : Qt::black);
    QGuiApplication::setPalette(worn);
    EXPECT_EQ(appearance.system(), desktop);
    // The palette belongs to the whole application, so later tests would otherwise start with the
    // worn one.
    QGuiApplication::setPalette(before);
}

// SPDX-License-Identifier: MIT
#include "EditorTestSupport.h"

#include "editor/Look.h"
#include "model/Appearance.h"
#include "model/Preferences.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>

namespace {

// Leaves the shared settings as it found them.
struct SizeGuard {
    // Runs however the test ends, also when an ASSERT returns early. It writes fixed values, not
    // remembered ones: the default size, upright comments and no forced appearance.
    ~SizeGuard()
    {
        Preferences::shared().setFontSize(Preferences::defaultFontSize);
        Preferences::shared().setItalicComments(false);
        Appearance::shared().setForced(std::nullopt);
    }
};

} // namespace

TEST(Look, RowsAreTheTextSizeTimes24Over13ToTheNearestPixel)
{
    // For example 14 × 24 / 13 = 25.85 gives 26, and 10 × 24 / 13 = 18.46 gives 18, so the
    // rounding goes both ways.
    const struct {
        qreal size;
        int height;
    } cases[] = {{13, 24}, {14, 26}, {9, 17}, {32, 59}, {10, 18}, {12.5, 23}};
    for (const auto& c : cases)
        EXPECT_EQ(Look::lineHeight(c.size), c.height) << c.size;
}

TEST(Look, FontsFollowTheTextSizeInPixelsAndInTheirWeights)
{
    SizeGuard guard;
    // A reference into the shared fonts, read only before the size changes; the set for 14 is
    // fetched anew.
    const Look::Set& at13 = Look::fonts();
    EXPECT_EQ(at13.size, 13);
    EXPECT_EQ(at13.text.pixelSize(), 13);
    // QFontInfo tells which font was really matched, whereas QFont would only repeat what was
    // asked for. A missing style therefore fails here.
    EXPECT_EQ(QFontInfo(at13.text).styleName(), QStringLiteral("Regular"));
    EXPECT_EQ(QFontInfo(at13.medium).styleName(), QStringLiteral("Medium"));
    EXPECT_EQ(QFontInfo(at13.answer).styleName(), QStringLiteral("Medium"));
    EXPECT_EQ(QFontInfo(at13.total).styleName(), QStringLiteral("SemiBold"));
    EXPECT_EQ(QFontInfo(at13.italic).styleName(), QStringLiteral("Italic"));
    // "1,000,000,000" in the answer font, rounded up, and the margins.
    const qreal wide = QFontMetricsF(at13.answer).horizontalAdvance(QStringLiteral("1,000,000,000"));
    EXPECT_EQ(at13.defaultColumn, std::ceil(wide) + 26);
    // Pins the sum as well, which means the sample number takes 102 pixels once rounded up.
    EXPECT_EQ(at13.defaultColumn, 128);
    EXPECT_EQ(Look::lineHeight(), 24);

    Preferences::shared().setFontSize(14);
    const Look::Set& at14 = Look::fonts();
    EXPECT_EQ(at14.text.pixelSize(), 14);
    EXPECT_GT(at14.defaultColumn, 128);
    EXPECT_EQ(Look::lineHeight(), 26);
}

TEST(Look, TheBaselineCentresTheGlyphsOnePixelBelowTheRowsMiddle)
{
    const QFontMetricsF metrics(Look::fonts().text);
    // Glyphs centred in the row start at (24 - ascent - descent) / 2; adding the ascent gives the
    // baseline, and the last 1 is the shift downwards.
    EXPECT_NEAR(Look::baseline(), (24 + metrics.ascent() - metrics.descent()) / 2 + 1, 1e-9);
    EXPECT_NEAR(Look::baseline(), 17.68, 0.05);
}

TEST(Look, TheAnswerColumnRule)
{
    // The wanted width is first cut to what is left after 140 for the text, then raised to the
    // least width. At size 13 that is 55.9, rounded to 56; at 120 available, 120 - 140 is
    // negative, so 56 wins. The least width also beats a smaller wanted one: 9 × 4.3 = 38.7 gives
    // 39 instead of 20.
    const struct {
        qreal size, available, wanted, width;
    } cases[] = {
        {13, 600, 150, 150},   // room enough: the wanted width
        {13, 200, 150, 60},    // 140 stay for the text
        {13, 120, 150, 56},    // never narrower than size × 4.3
        {9, 100, 20, 39},
        {32, 300, 128, 138},
        {13, 600, 56, 56},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Look::columnWidth(c.size, c.available, c.wanted), c.width) << c.available << " " << c.wanted;

    EditorTest::SheetFixture fixture;
    Sheet& sheet = *fixture.sheet;
    // A sheet without a width of its own takes the default column.
    EXPECT_EQ(Look::columnWidth(sheet, 600), Look::fonts().defaultColumn);
    sheet.setColumn(200);
    EXPECT_EQ(Look::columnWidth(sheet, 600), 200);
    // The sheet's own width is subject to the same rule: 300 - 140 = 160.
    EXPECT_EQ(Look::columnWidth(sheet, 300), 160);
    sheet.setAnswersHidden(true);
    // Hidden answers take no room at all, not even the least width.
    EXPECT_EQ(Look::columnWidth(sheet, 600), 0);
}

TEST(Look, ColoursAreTheWornThemesInTheCurrentAppearance)
{
    SizeGuard guard;
    Preferences& prefs = Preferences::shared();
    Appearance::shared().setForced(Appearance::Scheme::Light);
    // Kept as a copy, so it can still be compared after the appearance has changed.
    const Theme light = prefs.theme(false);
    EXPECT_EQ(Look::paper(), Theme::fromHex(light.base));
    EXPECT_EQ(Look::colours().band, Theme::fromHex(light.band));
    Appearance::shared().setForced(Appearance::Scheme::Dark);
    const Theme dark = prefs.theme(true);
    // Were both themes to share a base colour, the paper check below would pass without any
    // switch.
    EXPECT_NE(light.base, dark.base);
    EXPECT_EQ(Look::paper(), Theme::fromHex(dark.base));
    EXPECT_EQ(Look::ink(), Theme::fromHex(dark.text));
    EXPECT_EQ(Look::caret(), Theme::fromHex(dark.caret()));
}

TEST(Look, StylesOfTheColouringRoles)
{
    SizeGuard guard;
    const Look::Colours c = Look::colours();
    const Look::Set& fonts = Look::fonts();
    using Role = Syntax::Role;
    const struct {
        Role role;
        QColor colour;
        std::optional<QString> style;   // none: the base font stays
    } cases[] = {
        {Role::Comment, c.faint, std::nullopt},
        {Role::Label, c.title, QStringLiteral("Medium")},
        {Role::Variable, c.title, QStringLiteral("Medium")},
        {Role::Assign, c.soft, std::nullopt},
        {Role::Number, c.ink, QStringLiteral("Medium")},
        {Role::Keyword, c.soft, std::nullopt},
        {Role::Symbol, c.soft, std::nullopt},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.role));
        const QTextCharFormat format = Look::style(k.role);
        EXPECT_EQ(format.foreground().color(), k.colour);
        // Asks whether a weight is set at all, not which one. A role without its own style must
        // leave the property out, so that the base font's weight shows through.
        EXPECT_EQ(format.hasProperty(QTextFormat::FontWeight), k.style.has_value());
        if (k.style) {
            EXPECT_EQ(QFontInfo(format.font()).styleName(), *k.style);
        }
    }
    EXPECT_EQ(Look::base().font(), fonts.text);
    EXPECT_EQ(Look::base().foreground().color(), c.ink);

    // Changes the slant of comments only; their colour is checked again to show that it stays.
    Preferences::shared().setItalicComments(true);
    EXPECT_TRUE(Look::style(Role::Comment).fontItalic());
    EXPECT_EQ(Look::style(Role::Comment).foreground().color(), c.faint);
}

// SPDX-License-Identifier: MIT
#include "model/Theme.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace {

// The colour text and the channel values it has to give, each from 0 to 255.
struct HexCase {
    const char* text;
    int red, green, blue;
};

// The text is read as one hexadecimal number and its lowest 24 bits are the colour. "FFF" is
// 0x000FFF, so red is 0x00, green 0x0F and blue 0xFF. "#12 34" stops at the space and leaves 0x12,
// which is all blue. Text without a leading number counts as 0, black.
constexpr HexCase hexCases[] = {
    {"#F2F2F4", 242, 242, 244},
    {"F2F2F4", 242, 242, 244},
    {"#f2f2f4", 242, 242, 244},              // lower-case digits
    {"", 0, 0, 0},
    {"zz", 0, 0, 0},
    {"#1E1E2E#", 30, 30, 46},                // a "#" at either end goes
    {"##1E1E2E", 30, 30, 46},
    {"FFF", 0, 15, 255},                     // a number, not a short form
    {"0x1E1E2E", 30, 30, 46},
    {"0X1E1E2E", 30, 30, 46},
    {"  \t1E1E2E", 30, 30, 46},              // leading white space skipped
    {" #FFFFFF", 0, 0, 0},                   // the "#" after a space stays and stops the number
    {"#1E1E2Ezz", 30, 30, 46},               // digits as far as they go
    {"#12 34", 0, 0, 0x12},
    {"#12345678", 0x34, 0x56, 0x78},         // more than six digits keep the last six
    {"0000000000ABCDEF", 0xAB, 0xCD, 0xEF},  // sixteen digits still fit
    {"10000000000000000", 255, 255, 255},    // past sixteen digits the number holds its largest value
    {"0x", 0, 0, 0},
};

} // namespace

TEST(Theme, ReadsColourTexts)
{
    for (const auto& c : hexCases) {
        SCOPED_TRACE(c.text);
        const QColor colour = Theme::fromHex(QString::fromLatin1(c.text));
        // Unreadable text also has to give a valid, opaque RGB colour, so callers get black and
        // not an invalid QColor.
        EXPECT_EQ(colour.spec(), QColor::Rgb);
        EXPECT_EQ(colour.alpha(), 255);
        EXPECT_EQ(colour.red(), c.red);
        EXPECT_EQ(colour.green(), c.green);
        EXPECT_EQ(colour.blue(), c.blue);
    }
}

TEST(Theme, WritesColourTexts)
{
    // Half of 255 is 127.5, which has to become 128, or 80 in hexadecimal.
    EXPECT_EQ(Theme::hex(QColor::fromRgbF(1.0f, 0.5f, 0.0f)), QStringLiteral("#FF8000"));   // halves round up
    EXPECT_EQ(Theme::hex(QColor(1, 2, 3, 4)), QStringLiteral("#010203"));                  // alpha dropped
    EXPECT_EQ(Theme::hex(QColor::fromHsv(0, 255, 255)), QStringLiteral("#FF0000"));         // converted to RGB
    EXPECT_EQ(Theme::hex(QColor()), QStringLiteral("#000000"));                             // invalid
    EXPECT_EQ(Theme::hex(Theme::fromHex(u"#DE8A83")), QStringLiteral("#DE8A83"));
}

TEST(Theme, EveryBuiltInColourRoundTrips)
{
    const QList<Theme>& themes = Theme::builtIn();
    ASSERT_EQ(themes.size(), 5);
    int colours = 0;
    for (const Theme& theme : themes) {
        // Needed before the list below, which dereferences the cursor.
        ASSERT_TRUE(theme.cursor.has_value());
        for (const QString* text : {&theme.base, &theme.text, &theme.title, &theme.answer, &theme.soft,
                                    &theme.faint, &theme.rule, &theme.band, &*theme.cursor}) {
            SCOPED_TRACE(theme.name.toStdString() + " " + text->toStdString());
            // The texts are compared exactly, so built-in colours have to be stored the way hex()
            // writes them: "#" and six upper-case digits.
            EXPECT_EQ(Theme::hex(Theme::fromHex(*text)), *text);
            ++colours;
        }
    }
    // Five themes with nine colours each.
    EXPECT_EQ(colours, 45);
}

TEST(Theme, BuiltInsAreInOrderWithTheirDarkness)
{
    QStringList names;
    QList<bool> dark;
    for (const Theme& theme : Theme::builtIn()) {
        names << theme.name;
        dark << theme.isDark;
    }
    // The order matters beyond this test: others here take the first theme as the light one and
    // the last as Mocha.
    EXPECT_EQ(names, QStringList({QStringLiteral("reckonette Light"), QStringLiteral("Catppuccin Latte"),
                                  QStringLiteral(u"Catppuccin Frapp\u00e9"),   // precomposed é
                                  QStringLiteral("Catppuccin Macchiato"), QStringLiteral("Catppuccin Mocha")}));
    EXPECT_EQ(dark, QList<bool>({false, false, true, true, true}));
}

TEST(Theme, CaretFallsBackToTitleAndWritingItAddsACursor)
{
    Theme theme = Theme::builtIn().constFirst();
    // Without a cursor of its own, a theme draws its caret in the title colour.
    theme.cursor.reset();
    const Theme before = theme;
    EXPECT_EQ(theme.caret(), theme.title);

    // The cursor has to be the last role; the label check guards that before the role is used.
    const auto& caretRole = Theme::roles().back();
    EXPECT_STREQ(caretRole.label, "Cursor");
    caretRole.set(theme, theme.title);
    EXPECT_EQ(theme.cursor, before.title);
    EXPECT_FALSE(theme == before);   // same caret colour, but now stored
    // The hash has to take in whether a cursor is stored, since equality does.
    EXPECT_NE(qHash(theme), qHash(before));
}

TEST(Theme, RolesListTheEditableColoursInOrder)
{
    // These labels and the colours below are matched to the roles by index. A new role needs an
    // entry at the same place in both lists.
    const char* const labels[] = {"Paper", "Text", "Labels and names", "Answers", "Joining words",
                                  "Comments", "Lines", "Current line", "Cursor"};
    const Theme mocha = Theme::builtIn().constLast();
    const QString expected[] = {mocha.base, mocha.text, mocha.title, mocha.answer, mocha.soft,
                                mocha.faint, mocha.rule, mocha.band, *mocha.cursor};
    for (std::size_t i = 0; i < Theme::roles().size(); ++i) {
        EXPECT_STREQ(Theme::roles()[i].label, labels[i]);
        EXPECT_EQ(Theme::roles()[i].get(mocha), expected[i]);
        // A fresh copy for each role, so that mocha keeps its own colours for the comparisons
        // still to come.
        Theme edited = mocha;
        Theme::roles()[i].set(edited, QStringLiteral("#123456"));
        EXPECT_EQ(Theme::roles()[i].get(edited), QStringLiteral("#123456"));
    }
}

TEST(Theme, StoredFormRoundTripsAndNeedsEveryKeyButCursor)
{
    for (const Theme& theme : Theme::builtIn()) {
        EXPECT_EQ(Theme::fromJson(theme.toJson()), theme);
        Theme plain = theme;
        plain.cursor.reset();
        // An unset cursor leaves its key out of the stored form; no empty or null value is written
        // for it.
        EXPECT_FALSE(plain.toJson().contains(QStringLiteral("cursor")));
        EXPECT_EQ(Theme::fromJson(plain.toJson()), plain);
    }
    // This theme has a cursor, so its stored form holds every key, the optional one included.
    const QJsonObject full = Theme::builtIn().constFirst().toJson();
    for (const QString& key : full.keys()) {
        SCOPED_TRACE(key.toStdString());
        QJsonObject missing = full;
        missing.remove(key);
        // Each key is taken out in turn, and only a missing cursor is accepted.
        EXPECT_EQ(Theme::fromJson(missing).has_value(), key == QLatin1String("cursor"));
        QJsonObject wrong = full;
        // A number is the wrong type for every key. This goes for the cursor too: it may be
        // missing, but if it is there with a wrong value, the whole theme is refused.
        wrong.insert(key, 7);
        EXPECT_FALSE(Theme::fromJson(wrong).has_value());
    }
    QJsonObject extra = full;
    // Unknown keys are ignored, so a stored theme with additional entries can still be read.
    extra.insert(QStringLiteral("shade"), QStringLiteral("#000000"));
    EXPECT_TRUE(Theme::fromJson(extra).has_value());
}

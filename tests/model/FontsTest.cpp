// SPDX-License-Identifier: MIT
#include "model/Fonts.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>

namespace {

// Answers line up only when every digit advances by the same width.
void expectEqualDigits(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    // A font with no width for its digits would pass every equality below, so zero is ruled out
    // first.
    EXPECT_GT(zero, 0);
    for (char digit = '1'; digit <= '9'; ++digit)
        EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), zero) << "digit " << digit;
    // Both strings have twelve characters with the commas and the point in the same places, so
    // only the digits differ. This measures them as a run, where single digits could not show an
    // effect of their neighbours.
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("1,111,111.11")),
              metrics.horizontalAdvance(QStringLiteral("8,888,888.88")));
}

// The first three fields are what is asked for, the rest what must come back. The pixel size holds
// for the bundled family and the fallback alike, while madeWeight and style are checked only with
// the bundled family.
struct FontCase {
    qreal size;
    QFont::Weight weight;
    bool italic;
    QFont::Weight madeWeight;
    int pixels;
    const char* style;   // the face that really draws it
};

constexpr FontCase fontCases[] = {
    {13, QFont::Normal, false, QFont::Normal, 13, "Regular"},
    {13, QFont::Normal, true, QFont::Normal, 13, "Italic"},
    {12, QFont::DemiBold, false, QFont::DemiBold, 12, "SemiBold"},
    {13, QFont::Medium, false, QFont::Medium, 13, "Medium"},
    {32, QFont::Bold, false, QFont::Bold, 32, "Bold"},
    {9, QFont::Light, false, QFont::Normal, 9, "Regular"},   // not in the table: regular
    {14.5, QFont::Light, true, QFont::Normal, 15, "Italic"},   // whole pixels, halves up
};

} // namespace

TEST(Fonts, RegistersTheBundledFamilyAndMakesItAtAnySizeWeightAndSlant)
{
    // Checked first, so that a missing folder stops the test with its path instead of a row of
    // font mismatches.
    ASSERT_TRUE(Fonts::url(QString::fromLatin1(Fonts::files[0])).has_value()) << Fonts::folder().toStdString();
    ASSERT_TRUE(Fonts::registerFiles());
    EXPECT_TRUE(Fonts::isRegistered());
    for (const auto& c : fontCases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.weight << " " << c.italic);
        const QFont font = Fonts::font(c.size, c.weight, c.italic);
        EXPECT_EQ(font.pixelSize(), c.pixels);
        EXPECT_EQ(font.weight(), c.madeWeight);
        // QFont holds the request, QFontInfo the font that was matched to it. Family, style and
        // slant are checked on the latter, as a substituted font would still repeat the request.
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), QLatin1String(Fonts::family));
        EXPECT_EQ(info.styleName(), QLatin1String(c.style));
        EXPECT_EQ(info.pixelSize(), c.pixels);
        EXPECT_TRUE(info.fixedPitch());
        EXPECT_EQ(info.italic(), c.italic);
        expectEqualDigits(font);
    }
}

TEST(Fonts, WithoutTheFilesFallsBackToTheSystemFixedPitchFont)
{
    QTemporaryDir empty;
    EXPECT_FALSE(Fonts::url(QString::fromLatin1(Fonts::files[0]), empty.path()).has_value());
    EXPECT_FALSE(Fonts::registerFiles(empty.path()));
    // The test before may have left the family registered, so a failed registration must also
    // clear that state.
    EXPECT_FALSE(Fonts::isRegistered());

    // The system font may carry an alias for its name, so the family is resolved through
    // QFontInfo, as it is for each row below.
    const QString systemFixed = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    for (const auto& c : fontCases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.weight << " " << c.italic);
        const QFont font = Fonts::font(c.size, c.weight, c.italic);
        EXPECT_EQ(font.pixelSize(), c.pixels);
        EXPECT_EQ(font.weight(), c.weight);   // the asked weight, whatever it is
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), systemFixed);
        EXPECT_TRUE(info.fixedPitch());
        // The fallback stays upright even for the rows that ask for italic, unlike the bundled
        // family.
        EXPECT_FALSE(info.italic());
        expectEqualDigits(font);
    }

    // Registering again from the real folder brings the family back.
    EXPECT_TRUE(Fonts::registerFiles());
    // This also leaves the bundled family registered for tests that run later in the same process.
    EXPECT_EQ(QFontInfo(Fonts::font(13)).family(), QLatin1String(Fonts::family));
}

TEST(Fonts, TheLicenceTravelsWithTheFiles)
{
    const auto licence = Fonts::url(QStringLiteral("OFL.txt"));
    // This has to stop the test on failure, as the next line dereferences the optional.
    ASSERT_TRUE(licence.has_value());
    QFile file(*licence);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("Copyright 2020 The JetBrains Mono Project Authors"));
    EXPECT_TRUE(text.contains("SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007"));
}

// SPDX-License-Identifier: MIT
#include "app/FlatWindow.h"
#include "app/SettingsWindow.h"
#include "app/WindowButtons.h"
#include "editor/Look.h"
#include "model/Appearance.h"
#include "model/Preferences.h"
#include "model/Theme.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace {

// Sums the differences over the channels, so 2 + 2 + 2 = 6 is near while 7 in a single channel is
// not.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 6;
}

int count(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += near(image.pixelColor(x, y), colour);
    return n;
}

} // namespace

TEST(FlatWindow, StripButtonsTitleAndContent)
{
    // Created without a parent; the frame makes it a child and so deletes it when it goes out of
    // scope.
    auto* content = new QLabel(QStringLiteral("page"));
    FlatWindow frame(QStringLiteral("settings"), false, content);
    frame.resize(420, 363);
    frame.show();
    EXPECT_EQ(content->parentWidget(), &frame);
    // The top 34 pixels belong to the frame and the content fills the rest: 363 - 34 = 329 pixels
    // at full width.
    EXPECT_EQ(content->geometry(), QRect(0, 34, 420, 363 - 34));
    const QRect buttons = frame.buttons().geometry();
    EXPECT_EQ(buttons.left(), 13);
    EXPECT_EQ(buttons.center().y(), 14);
    EXPECT_FALSE(frame.buttons().enabled(WindowButtons::Minimise));

    const QImage strip = frame.grab(QRect(0, 0, 420, 30)).toImage();
    EXPECT_TRUE(near(strip.pixelColor(400, 4), Look::paper()));
    // The title, centred, in the soft colour.
    EXPECT_GT(count(strip.copy(160, 0, 100, 30), Look::soft()), 0);
    // The crop above spans columns 160 to 259, around the frame's middle at 210. Columns 300 to
    // 399 must be free of the title's colour, which shows that it doesn't reach that far.
    EXPECT_EQ(count(strip.copy(300, 0, 100, 30), Look::soft()), 0);
}

TEST(FlatWindow, FollowsTheThemeAtEverySettingsChange)
{
    Preferences& preferences = Preferences::shared();
    FlatWindow frame(QStringLiteral("settings"), false);
    frame.resize(360, 320);
    frame.show();
    preferences.setMode(Preferences::Mode::Dark);
    // Appearance is waited for with the event loop running, since the new mode need not have
    // arrived when setMode returns.
    ASSERT_TRUE(QTest::qWaitFor([] { return Appearance::shared().isDark(); }, TestSupport::hangMs));
    const QColor dark = Theme::fromHex(preferences.theme(true).base);
    // Row 100 is below the title strip and this frame has no content, so the pixel is the frame's
    // own background.
    EXPECT_TRUE(near(frame.grab(QRect(300, 100, 1, 1)).toImage().pixelColor(0, 0), dark));
    preferences.setMode(Preferences::Mode::Light);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Appearance::shared().isDark(); }, TestSupport::hangMs));
    EXPECT_TRUE(near(frame.grab(QRect(300, 100, 1, 1)).toImage().pixelColor(0, 0),
                     Theme::fromHex(preferences.theme(false).base)));
    // The preferences are shared by the whole process, so the forced mode is not left behind for
    // later tests.
    preferences.setMode(Preferences::Mode::System);
}

TEST(FlatWindow, TheSettingsWindowClosesByItsOwnButton)
{
    SettingsWindow::show(false);
    auto* panel = qobject_cast<SettingsPanel*>(SettingsWindow::window());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, TestSupport::hangMs));
    EXPECT_EQ(panel->frame().title(), QStringLiteral("settings"));
    WindowButtons& buttons = panel->frame().buttons();
    // The circle is given in the buttons widget's own coordinates, the same that mouseClick
    // expects.
    QTest::mouseClick(&buttons, Qt::LeftButton, {}, buttons.circle(WindowButtons::Close).center().toPoint());
    EXPECT_FALSE(panel->isVisible());
    // Closing only hides the window: the same object is still there to be shown again.
    EXPECT_EQ(SettingsWindow::window(), panel);
}

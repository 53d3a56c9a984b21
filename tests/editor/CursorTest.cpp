// SPDX-License-Identifier: MIT
// The caret: when it shows, how it blinks and how it hops.
#include "EditorTestSupport.h"

#include "editor/Cursor.h"
#include "editor/Motion.h"
#include "editor/SheetTextView.h"
#include "model/Preferences.h"

#include "support/TestSupport.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Records where the view is painted.
class Paints : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            areas.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
    std::vector<QRect> areas;
};

class CursorTest : public ::testing::Test {
protected:
    CursorTest()
    {
        view.resize(600, 300);
        view.loadPlainText(q("alpha\nbeta"));
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view, TestSupport::hangMs));
        view.setFocus();
        settle();
    }
    ~CursorTest() override
    {
        Motion::setScale(0);
        Preferences::shared().setCursorHops(true);
    }

    // The caret follows selections and focus on the next turn.
    static void settle() { QCoreApplication::processEvents(); }
    void select(int from, int to)
    {
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        settle();
    }
    // Moves the caret and places it at once: no timer runs meanwhile,
    // however busy the machine.
    void moveNow(int to)
    {
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(to);
        view.setTextCursor(cursor);
        view.updateCursor(true);
    }
    SheetTextView::Cursor& cursor() { return view.cursor(); }

    SheetTextView view;
};

} // namespace

TEST_F(CursorTest, ShowsWithTheKeyboardInTheActiveWindowAndNothingSelected)
{
    Motion::setScale(1);
    select(8, 8);
    ASSERT_TRUE(cursor().at().has_value());
    EXPECT_EQ(*cursor().at(), *view.caretRect());
    EXPECT_EQ(cursor().at()->size(), QSizeF(2, 20));
    EXPECT_EQ(cursor().at()->top(), 8 + 24 + 2);
    EXPECT_EQ(cursor().colour(), Look::caret());

    select(8, 9);
    EXPECT_FALSE(cursor().at().has_value());
    EXPECT_FALSE(cursor().idleArmed());
    EXPECT_NE(cursor().blinkAnimation().state(), QAbstractAnimation::Running);
    EXPECT_FALSE(cursor().blinking());

    // Back, fully shown, blinking from the start.
    select(9, 9);
    ASSERT_TRUE(cursor().at().has_value());
    EXPECT_EQ(cursor().opacity(), 1);
    EXPECT_TRUE(cursor().blinking());
    EXPECT_EQ(cursor().blinkAnimation().currentTime(), 0);
    EXPECT_TRUE(cursor().idleArmed());

    // Another window takes the keys: gone, unless asked to stay.
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, TestSupport::hangMs));
    settle();
    EXPECT_FALSE(cursor().at().has_value());
    setenv("RECKONETTE_CURSOR", "", 1);
    view.updateCursor(true);
    EXPECT_TRUE(cursor().at().has_value());
    unsetenv("RECKONETTE_CURSOR");
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view, TestSupport::hangMs));
    settle();
    EXPECT_TRUE(cursor().at().has_value());

    // Another widget of the window takes the keys.
    view.clearFocus();
    settle();
    EXPECT_FALSE(cursor().at().has_value());
}

TEST_F(CursorTest, BlinksWithASoftFade)
{
    Motion::setScale(1);
    select(2, 2);
    QVariantAnimation& blink = cursor().blinkAnimation();
    blink.pause();
    const struct {
        int ms;
        qreal opacity;
    } cases[] = {
        {0, 1}, {600, 1}, {700, 0.723}, {800, 0}, {1050, 0}, {1100, 0.744}, {1129, 1},
    };
    for (const auto& c : cases) {
        blink.setCurrentTime(c.ms);
        EXPECT_NEAR(cursor().opacity(), c.opacity, 0.002) << c.ms;
    }
}

TEST_F(CursorTest, RunsFramesOnlyThroughTheFadesAndTheHop)
{
    // The blink's clock driven by hand: a frame is a time set on the running
    // blink, the end of a rest is what its timer would do.
    const int hang = TestSupport::hangMs;
    Motion::setScale(1);
    select(2, 2);
    QVariantAnimation& blink = cursor().blinkAnimation();
    const auto rests = [&](qreal opacity) {
        return cursor().resting() && !cursor().animating() && cursor().blinking() && cursor().opacity() == opacity;
    };
    const auto fades = [&](int ms, qreal opacity) {
        blink.setCurrentTime(ms);
        return !cursor().resting() && cursor().animating() && std::abs(cursor().opacity() - opacity) < 0.002;
    };
    // Shown and still until the fade: no frames.
    EXPECT_TRUE(rests(1));
    cursor().endRest();
    EXPECT_EQ(blink.currentTime(), 622);
    EXPECT_TRUE(fades(700, 0.723));
    // A frame past the fade: gone and still until the fade back.
    blink.setCurrentTime(800);
    EXPECT_TRUE(rests(0));
    cursor().endRest();
    EXPECT_EQ(blink.currentTime(), 1063);
    EXPECT_TRUE(fades(1100, 0.744));
    // Round into the next blink: shown and still again.
    blink.setCurrentTime(1140);
    EXPECT_TRUE(rests(1));
    cursor().endRest();
    EXPECT_EQ(blink.currentTime(), 1130 + 622);

    // The hop runs its frames, with the blink at rest.
    bool hopFrames = false;
    bool restDuringHop = true;
    QObject::connect(&cursor().hopAnimation(), &QAbstractAnimation::stateChanged, &blink,
                     [&](QAbstractAnimation::State state) {
                         if (state != QAbstractAnimation::Running)
                             return;
                         hopFrames = cursor().animating();
                         restDuringHop = cursor().resting();
                     });
    // 12 seconds are 240 milliseconds here.
    Motion::setScale(0.02);
    moveNow(3);
    ASSERT_TRUE(QTest::qWaitFor([this] { return cursor().hopped() && !cursor().hopping(); }, hang));
    EXPECT_TRUE(hopFrames);
    EXPECT_FALSE(restDuringHop);
    EXPECT_TRUE(cursor().blinking());

    // Left alone, the blink goes round by itself: it rests gone, then shown
    // again. A blink is 226 milliseconds here, its fades a few frames each.
    std::vector<qreal> restedAt;
    QObject::connect(&blink, &QAbstractAnimation::stateChanged, &blink, [&](QAbstractAnimation::State state) {
        if (state == QAbstractAnimation::Paused)
            restedAt.push_back(cursor().opacity());
    });
    Preferences::shared().setCursorHops(false);
    Motion::setScale(0.2);
    moveNow(2);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto gone = std::find(restedAt.begin(), restedAt.end(), 0.0);
        return gone != restedAt.end() && std::find(gone, restedAt.end(), 1.0) != restedAt.end();
    }, hang));

    view.clearFocus();
    settle();
    EXPECT_FALSE(cursor().blinking());
    EXPECT_FALSE(cursor().resting());
    EXPECT_FALSE(cursor().animating());
}

TEST_F(CursorTest, ABlinkPaintsOnlyTheCaretsBox)
{
    Motion::setScale(1);
    select(2, 2);
    QVariantAnimation& blink = cursor().blinkAnimation();
    blink.pause();
    settle();
    Paints paints;
    view.viewport()->installEventFilter(&paints);
    for (int ms = 0; ms < 1130; ms += 16) {
        blink.setCurrentTime(ms);
        settle();
    }
    view.viewport()->removeEventFilter(&paints);
    // Only the fades change what shows: about a third of the frames.
    EXPECT_GT(paints.areas.size(), 10u);
    EXPECT_LT(paints.areas.size(), 40u);
    const QRect box = cursor().at()->adjusted(-2, -2, 2, 2).toAlignedRect();
    for (const QRect& area : paints.areas)
        EXPECT_TRUE(box.contains(area)) << area.x() << "," << area.y() << " " << area.width() << "×" << area.height();
}

TEST_F(CursorTest, HopsOncePerStillPeriod)
{
    // 12 seconds are 60 milliseconds here.
    Motion::setScale(0.005);
    moveNow(2);
    EXPECT_TRUE(cursor().idleArmed());
    EXPECT_FALSE(cursor().hopped());
    ASSERT_TRUE(QTest::qWaitFor([this] { return cursor().hopped() && !cursor().hopping(); }, TestSupport::hangMs));
    // Blinking again, and nothing waits to hop anew.
    EXPECT_TRUE(cursor().blinking());
    EXPECT_FALSE(cursor().idleArmed());

    // A layout pass or an update that leaves the caret where it is keeps it so.
    view.updateCursor(false);
    EXPECT_FALSE(cursor().idleArmed());
    EXPECT_TRUE(cursor().hopped());

    // A move does not.
    moveNow(3);
    EXPECT_TRUE(cursor().idleArmed());
    EXPECT_FALSE(cursor().hopped());

    // Without hops nothing waits.
    Preferences::shared().setCursorHops(false);
    moveNow(2);
    EXPECT_FALSE(cursor().idleArmed());
}

TEST_F(CursorTest, TheHopSquashesRisesTurnsAndLands)
{
    // A short wait for the hop, held as it starts and then stretched to
    // its real length.
    QVariantAnimation& hop = cursor().hopAnimation();
    QObject::connect(&hop, &QAbstractAnimation::stateChanged, &hop, [&hop](QAbstractAnimation::State state) {
        if (state == QAbstractAnimation::Running)
            hop.pause();
    });
    Motion::setScale(0.005);
    moveNow(2);
    ASSERT_TRUE(QTest::qWaitFor([this] { return cursor().hopping(); }, TestSupport::hangMs));
    hop.setDuration(1850);
    const QRectF bar = *cursor().at();
    const QPointF foot(bar.center().x(), bar.bottom());
    const struct {
        int ms;
        QPointF top;   // where the middle of the bar's top goes
    } cases[] = {
        {0, foot + QPointF(0, -20)},
        {300, foot + QPointF(0, -6)},        // squashed to 0.3 of its height
        {950, {}},                           // risen by one and a half heights...
        {1500, foot + QPointF(0, -20 * (1 - 0.32 / 3))},   // landed, squashing again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        hop.setCurrentTime(c.ms);
        const QPointF top = cursor().transform().map(QPointF(0, -20));
        if (c.ms == 950) {
            // ...and turning about its foot: the top keeps its distance.
            const QPointF risen = cursor().transform().map(QPointF(0, 0));
            EXPECT_NEAR(risen.y(), foot.y() - 30, 0.01);
            EXPECT_NEAR(QLineF(risen, top).length(), 20, 0.01);
            EXPECT_GT(std::abs(top.x() - foot.x()), 1);
            continue;
        }
        EXPECT_NEAR(top.x(), c.top.x(), 0.01);
        EXPECT_NEAR(top.y(), c.top.y(), 0.01);
    }
    // The bar stays inside the box that is painted for it.
    for (int ms = 0; ms <= 1850; ms += 10) {
        hop.setCurrentTime(ms);
        const QRectF shape = cursor().transform().mapRect(QRectF(-1, -20, 2, 20));
        EXPECT_TRUE(cursor().box().contains(shape)) << ms;
    }
}

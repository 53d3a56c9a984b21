// SPDX-License-Identifier: MIT
// The demo's rules as tables: its mode, its time scale, the stage's frame
// and file, the glide, the activation lines; its task's pauses and the
// marks, offscreen.
#include "demo/Demo.h"
#include "demo/Pointer.h"
#include "demo/Stage.h"
#include "demo/Task.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLineF>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <memory>

namespace Demo {

// Readable modes in failures.
void PrintTo(Mode mode, std::ostream* out)
{
    *out << int(mode);
}

} // namespace Demo

TEST(Demo, ModeFollowsTheVariable)
{
    struct ModeCase {
        std::optional<QString> variable;
        Demo::Mode mode;
    };
    // Only the exact word selects the check: a capital letter or a space after it already makes it
    // the show.
    const ModeCase cases[] = {
        {std::nullopt, Demo::Mode::Off},
        {QStringLiteral("check"), Demo::Mode::Check},
        {QString(), Demo::Mode::Show},   // set, even empty, runs the show
        {QStringLiteral("1"), Demo::Mode::Show},
        {QStringLiteral("Check"), Demo::Mode::Show},
        {QStringLiteral("check "), Demo::Mode::Show},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.variable.value_or(QStringLiteral("(unset)")).toStdString());
        EXPECT_EQ(Demo::modeOf(c.variable), c.mode);
    }
}

TEST(Demo, ScaleIsANumberOfAtLeastZero)
{
    struct ScaleCase {
        const char* variable;
        std::optional<double> factor;
    };
    // Spaces around a number are accepted. An empty value, words, negative numbers, infinity and
    // NaN give no factor, which is not the same as the valid factor 0.
    const ScaleCase cases[] = {
        {"1", 1.0}, {"0.05", 0.05}, {"0", 0.0}, {" 2 ", 2.0},
        {"", std::nullopt}, {"fast", std::nullopt}, {"-1", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.variable);
        EXPECT_EQ(Demo::scaleOf(QString::fromLatin1(c.variable)), c.factor);
    }
    // Seconds times the factor, in whole milliseconds: 1.5 s at 1.0 is 1500.
    EXPECT_EQ(Demo::scaled(1.5, 1.0), std::chrono::milliseconds(1500));
    // 0.016 s × 0.05 is 0.8 ms, which becomes 1 and is not cut down to 0.
    EXPECT_EQ(Demo::scaled(0.016, 0.05), std::chrono::milliseconds(1));
    EXPECT_EQ(Demo::scaled(0.6, 0.0), std::chrono::milliseconds(0));
}

TEST(Demo, ActivationLines)
{
    EXPECT_EQ(Demo::activationLine(true, QStringLiteral("reckonette")),
              QStringLiteral("demo: became active (front reckonette)"));
    // With no name for the front application, a question mark stands in its place.
    EXPECT_EQ(Demo::activationLine(false, QString()), QStringLiteral("demo: resigned (front ?)"));
}

TEST(Stage, FrameSheetAndCaptionInTheAvailableArea)
{
    struct FrameCase {
        QRect available;
        QRect stage;
    };
    // The stage is 620 × 410 and keeps 16 pixels from the right and bottom edges of the area: 1440
    // - 620 - 16 = 804 and 900 - 410 - 16 = 474. The area's own origin counts too: on the second
    // screen 1920 + 804 = 2724.
    const FrameCase cases[] = {
        {QRect(0, 0, 1440, 900), QRect(804, 474, 620, 410)},
        {QRect(0, 25, 1440, 875), QRect(804, 474, 620, 410)},    // a panel at the top
        {QRect(0, 0, 1280, 800), QRect(644, 374, 620, 410)},
        {QRect(1920, 0, 1440, 852), QRect(2724, 426, 620, 410)},   // a second screen on the right
    };
    for (const FrameCase& c : cases) {
        EXPECT_EQ(Stage::frameIn(c.available), c.stage);
        const QRect sheet = Stage::sheetFrame(c.stage);
        // The sheet is centred across the stage, (620 - 480) / 2 = 70, and ends at 36 + 300 = 336,
        // which leaves 20 pixels above the caption at 356.
        EXPECT_EQ(sheet, QRect(c.stage.x() + 70, c.stage.y() + 36, 480, 300));
        EXPECT_EQ(sheet.center().x(), c.stage.center().x());
        EXPECT_EQ(Stage::captionFrame(c.stage), QRect(c.stage.x(), c.stage.y() + 356, 620, 40));
    }
}

TEST(Stage, NumbersReadBackTheSame)
{
    struct NumberCase {
        double value;
        const char* text;
    };
    // Whole numbers keep a ".0", and fractions get as many digits as it takes to read back the
    // same double: 400 × -0.55 is not exactly -220, and the text says so.
    const NumberCase cases[] = {
        {804, "804.0"}, {804.5, "804.5"}, {0, "0.0"}, {-264, "-264.0"},
        {400 * -0.55, "-220.00000000000003"}, {1e21, "1e+21"}, {0.1, "0.1"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(Stage::number(c.value), QString::fromLatin1(c.text));
}

TEST(Stage, TheStageFile)
{
    const QRect stage(804, 474, 620, 410);
    // The number at the end is optional, and without it the line has no trailing space. The show's
    // test finds the companion's process id there.
    EXPECT_EQ(Stage::stageLine(stage, 0, 512), QStringLiteral("804.0 474.0 620.0 410.0 512"));
    EXPECT_EQ(Stage::stageLine(stage, 0, std::nullopt), QStringLiteral("804.0 474.0 620.0 410.0"));
    // Measured from the top of the first screen.
    EXPECT_EQ(Stage::stageLine(QRect(804, 574, 620, 410), 100, std::nullopt),
              QStringLiteral("804.0 474.0 620.0 410.0"));
}

TEST(Pointer, GlideSteps)
{
    struct StepCase {
        double distance;
        int steps;
    };
    // The values fit 0.15 steps for each pixel, held between 21 and 48: 200 gives 30 and 320 gives
    // 48, while hypot(90, 70), about 114, would give 17 and gets 21.
    const StepCase cases[] = {
        {0, 21}, {100, 21}, {140, 21}, {std::hypot(90, 70), 21},
        {200, 30}, {320, 48}, {1000, 48},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(Pointer::steps(c.distance), c.steps);
    }
    // Fast at first, exactly there at the end.
    EXPECT_DOUBLE_EQ(Pointer::eased(21, 21), 1.0);
    // A cubic ease-out: the first of 21 steps covers 1 - (20/21)³, about 0.136 of the way, where
    // an even pace would cover 0.048.
    EXPECT_NEAR(Pointer::eased(1, 21), 1 - std::pow(20.0 / 21, 3), 1e-12);
    EXPECT_GT(Pointer::eased(1, 21), 1.0 / 21);
    // A pointer not yet shown starts 90 right of and 70 below its target, whatever its old
    // position; one that is shown goes on from where it is.
    EXPECT_EQ(Pointer::start(false, QPointF(5, 5), QPointF(100, 200)), QPointF(190, 270));
    EXPECT_EQ(Pointer::start(true, QPointF(5, 5), QPointF(100, 200)), QPointF(5, 5));
}

TEST(Pointer, BundledImagesAreThere)
{
    for (const Pointer::Look look : {Pointer::Look::Arrow, Pointer::Look::PointingHand, Pointer::Look::Resize}) {
        for (const qreal ratio : {1.0, 2.0}) {
            const Pointer::Image image = Pointer::bundled(look, ratio);
            // Ends the test here on a missing image, since the size and pixel checks below need a
            // real one.
            ASSERT_FALSE(image.image.isNull());
            EXPECT_EQ(image.image.size() / image.image.devicePixelRatio(), QSize(24, 24));
            // The hot spot lies on the drawing.
            EXPECT_GT(qAlpha(image.image.pixel(image.hotSpot)), 0) << int(look) << " " << ratio;
        }
    }
}

TEST(Pointer, GlidesToItsTargetAndTakesTheLookThere)
{
    Pointer pointer(false);
    const QPointF target(300, 200);
    bool done = false;
    // Kept in a named variable because a coroutine lambda reaches its captures through the closure
    // object, which must still exist whenever the coroutine resumes.
    auto glide = [&]() -> Demo::Task {
        co_await pointer.move(target, Pointer::Look::PointingHand);
        done = true;
    };
    // Where the pointer is between steps, and how it looks there.
    QList<std::pair<QPointF, Pointer::Look>> seen;
    // With an interval of 0 it fires on each turn of the event loop, so it samples the pointer
    // between the steps of the glide.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] { seen.append({pointer.at(), pointer.look()}); });
    watch.start();
    Demo::spawn(glide());
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, TestSupport::hangMs));
    watch.stop();
    EXPECT_EQ(pointer.at(), target);
    EXPECT_EQ(pointer.look(), Pointer::Look::PointingHand);
    EXPECT_TRUE(pointer.shown());
    const Pointer::Image& shown = pointer.image(Pointer::Look::PointingHand);
    // The window is placed so that the hot spot, not the corner, lies on the target. The hot spot
    // is in image pixels and is divided by the device pixel ratio to get the window's units.
    EXPECT_EQ(pointer.window()->pos(), (target - QPointF(shown.hotSpot) / shown.image.devicePixelRatio()).toPoint());
    // Shown from near the target, the look changing on arrival only.
    ASSERT_GE(seen.size(), 2);
    // The first sample is already nearer than the offset of a fresh start, so the pointer did not
    // cross the screen from elsewhere.
    EXPECT_LT(QLineF(seen.first().first, target).length(), QLineF(QPointF(0, 0), Pointer::freshOffset).length());
    for (const auto& [at, look] : seen) {
        // Samples at the target itself are left out, as either look may be seen there at the
        // moment of arrival.
        if (at != target) {
            EXPECT_EQ(look, Pointer::Look::Arrow);
        }
    }

    pointer.hide();
    EXPECT_FALSE(pointer.shown());
    EXPECT_FALSE(pointer.window()->isVisible());
}

TEST(Task, PausesYieldTheThreadAndKeepTheirOrder)
{
    QStringList steps;
    bool done = false;
    // The name is taken by value, so the coroutine's frame holds its own copy for use after the
    // pause.
    auto inner = [&](QString name) -> Demo::Task {
        steps << name + QStringLiteral(" starts");
        // The scale is 0 unless the session gives one, but a pause of no length must still return
        // to the event loop, or "event" could not come before "a ends".
        co_await Demo::pause(0.01);
        steps << name + QStringLiteral(" ends");
    };
    auto outer = [&]() -> Demo::Task {
        co_await inner(QStringLiteral("a"));
        co_await inner(QStringLiteral("b"));
        done = true;
    };
    // Something else the event loop runs meanwhile.
    QTimer::singleShot(0, [&] { steps << QStringLiteral("event"); });
    Demo::spawn(outer());
    // spawn runs the task at once, up to its first pause, and then returns: one step is done and
    // the timer's event has not run yet.
    EXPECT_EQ(steps, QStringList{QStringLiteral("a starts")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, TestSupport::hangMs));
    EXPECT_EQ(steps, (QStringList{QStringLiteral("a starts"), QStringLiteral("event"), QStringLiteral("a ends"),
                                  QStringLiteral("b starts"), QStringLiteral("b ends")}));
}

TEST(Marks, TheLaterMarkWinsAndAGoneControlReadsAsNothing)
{
    // The window owns both children. Deleting one of them by hand is fine, as a QWidget takes
    // itself off its parent's list.
    auto window = std::make_unique<QWidget>();
    window->resize(200, 100);
    auto* first = new QWidget(window.get());
    auto* second = new QWidget(window.get());
    second->setGeometry(20, 30, 40, 16);
    Demo::mark(QStringLiteral("on top"), first);
    Demo::mark(QStringLiteral("on top"), second);
    EXPECT_EQ(Demo::marked(QStringLiteral("on top")), second);
    // No rectangle while its window is hidden.
    EXPECT_EQ(Demo::markedRect(QStringLiteral("on top")), std::nullopt);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), TestSupport::hangMs));
    // The rectangle is in global screen coordinates, with the control's own size.
    EXPECT_EQ(Demo::markedRect(QStringLiteral("on top")), QRect(second->mapToGlobal(QPoint(0, 0)), QSize(40, 16)));
    delete second;
    // The first control still exists under the same name, but the mark does not fall back to it.
    EXPECT_EQ(Demo::marked(QStringLiteral("on top")), nullptr);
    EXPECT_EQ(Demo::markedRect(QStringLiteral("on top")), std::nullopt);
    // A name that was not marked reads the same as one whose control is gone.
    EXPECT_EQ(Demo::marked(QStringLiteral("nothing")), nullptr);
}

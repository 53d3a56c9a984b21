// SPDX-License-Identifier: MIT
// The stage on a real X server (with a window manager and without): where
// its windows are, what a recording of it shows, and the caption and the
// pointer staying above what comes after them.
#include "demo/Backdrop.h"
#include "demo/Stage.h"
#include "engine/Home.h"

#include "support/TestSupport.h"
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Only a hang reaches it: a busy machine is slow to map and paint windows.
constexpr int deadline = TestSupport::hangMs;

// The colour of one pixel of the screen, as windows show it.
QColor onScreen(QPoint p)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, p.x(), p.y(), 1, 1).toImage().pixelColor(0, 0);
}

bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The backdrop's colour at a point of the stage: blended along the
// diagonal of the stage's own box.
QColor backdropAt(const QRect& stage, QPoint p)
{
    const double t = (double(p.x() - stage.x()) / stage.width() + double(p.y() - stage.y()) / stage.height()) / 2;
    const auto mix = [t](int from, int to) { return int(std::lround(from + (to - from) * t)); };
    const QColor& a = Backdrop::topLeft;
    const QColor& b = Backdrop::bottomRight;
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// Waits until the pixel at `p` is near `colour`; the last colour seen on failure.
::testing::AssertionResult shows(QPoint p, const QColor& colour)
{
    QColor seen;
    const bool ok = QTest::qWaitFor([&] { return near(seen = onScreen(p), colour); }, deadline);
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << p.x() << "," << p.y() << " expected "
                                         << colour.name().toStdString() << ", seen " << seen.name().toStdString();
}

// A window of one colour.
std::unique_ptr<QWidget> plainWindow(const QColor& colour, const QString& title)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(title);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    return window;
}

const QColor paper(0xF2, 0xF2, 0xF4);

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(TestSupport::hangMs);
    return process.readAllStandardOutput();
}

bool windowManaged()
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains("window id");
}

} // namespace

TEST(StageWindows, StandInTheCornerAndShowTheBackdrop)
{
    auto sheet = plainWindow(paper, QStringLiteral("sheet"));
    sheet->resize(400, 400);
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get(), deadline));

    Stage stage(sheet.get());
    const QRect frame = stage.frame();
    EXPECT_EQ(frame, Stage::frameIn(QGuiApplication::primaryScreen()->availableGeometry()));
    stage.show(512);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stage.backdrop(), deadline));

    EXPECT_EQ(stage.backdrop()->geometry(), frame);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->frameGeometry() == Stage::sheetFrame(frame); }, deadline))
        << sheet->frameGeometry().x() << "," << sheet->frameGeometry().y() << " "
        << sheet->frameGeometry().width() << "x" << sheet->frameGeometry().height();
    EXPECT_EQ(stage.captionWindow()->geometry(), Stage::captionFrame(frame));
    // No caption yet: nothing of it shows.
    EXPECT_FALSE(stage.captionWindow()->isVisible());

    QFile published(QDir(Home::url()).filePath(QStringLiteral("demo-stage")));
    ASSERT_TRUE(published.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(published.readAll()),
              QStringLiteral("%1.0 %2.0 620.0 410.0 512")
                  .arg(frame.x())
                  .arg(frame.y() - QGuiApplication::primaryScreen()->geometry().y()));

    // The corners a recording shows, and the sheet window above the backdrop.
    const QPoint topLeft = frame.topLeft();
    const QPoint bottomRight = frame.bottomRight();
    EXPECT_TRUE(shows(topLeft, Backdrop::topLeft));
    EXPECT_TRUE(shows(bottomRight, Backdrop::bottomRight));
    EXPECT_TRUE(shows(frame.topRight(), backdropAt(frame, frame.topRight())));
    EXPECT_TRUE(shows(frame.bottomLeft(), backdropAt(frame, frame.bottomLeft())));
    EXPECT_TRUE(shows(sheet->geometry().center(), paper));
}

TEST(StageWindows, TheCaptionAndThePointerStayOnTop)
{
    auto sheet = plainWindow(paper, QStringLiteral("sheet"));
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get(), deadline));
    Stage stage(sheet.get());
    const QRect frame = stage.frame();
    stage.show(std::nullopt);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stage.backdrop(), deadline));

    stage.caption().say(QStringLiteral("\u2318C"), QStringLiteral("Copy the line's answer"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stage.captionWindow()->isVisible(); }, deadline));
    auto* view = static_cast<CaptionView*>(stage.captionWindow());
    const QRect capsule = view->capsule(view->shown()).translated(Stage::captionFrame(frame).topLeft());
    // Dark inside the capsule; beside it the backdrop, not a band of the window.
    const QPoint inside(capsule.left() + 4, capsule.center().y());
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(inside).lightness() < 70; }, deadline))
        << onScreen(inside).name().toStdString();
    const QPoint beside(frame.left() + 6, capsule.center().y());
    EXPECT_TRUE(shows(beside, backdropAt(frame, beside)));

    // The pointer shows its own image; around it the backdrop shows.
    const QPoint at(frame.left() + 40, frame.top() + 200);
    stage.pointer().place(at);
    const Pointer::Image& image = stage.pointer().image(Pointer::Look::Arrow);
    const QPoint origin = at - image.hotSpot / image.image.devicePixelRatio();
    QPoint clear(-1, -1);
    QPoint solid(-1, -1);
    for (int y = 0; y < image.image.height(); ++y) {
        for (int x = 0; x < image.image.width(); ++x) {
            const int alpha = qAlpha(image.image.pixel(x, y));
            if (alpha == 0 && clear.x() < 0 && x > image.image.width() / 2)
                clear = QPoint(x, y);
            if (alpha == 255 && qGray(image.image.pixel(x, y)) < 60 && solid.x() < 0)
                solid = QPoint(x, y);
        }
    }
    ASSERT_GE(clear.x(), 0);
    ASSERT_GE(solid.x(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen(origin + solid).lightness() < 70; }, deadline));
    EXPECT_TRUE(shows(origin + clear, backdropAt(frame, origin + clear)));

    // Another window over both, then a menu under the pointer: the caption
    // and the pointer come back on top by themselves.
    auto other = plainWindow(QColor(0xD0, 0x40, 0x40), QStringLiteral("other"));
    other->setGeometry(frame.left(), frame.top() + 150, frame.width(), frame.height() - 150);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get(), deadline));
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(inside).lightness() < 70; }, deadline))
        << onScreen(inside).name().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(origin + solid).lightness() < 70; }, deadline));

    QMenu menu;
    for (int i = 0; i < 6; ++i)
        menu.addAction(QStringLiteral("Copy Line with Answer"));
    menu.popup(at - QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu, deadline));
    EXPECT_EQ(stage.openMenu(), &menu);
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(origin + solid).lightness() < 70; }, deadline));
    menu.hide();
}

TEST(StageWindows, TheCaptionStaysAboveAWindowThatTurnsFloating)
{
    if (!windowManaged())
        GTEST_SKIP() << "needs a window manager: without one no window floats";
    const int hang = TestSupport::hangMs;
    auto sheet = plainWindow(paper, QStringLiteral("sheet"));
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get(), hang));
    Stage stage(sheet.get());
    const QRect frame = stage.frame();
    stage.show(std::nullopt);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stage.backdrop(), hang));
    stage.caption().say(std::nullopt, QStringLiteral("Keep it on top of every other app"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stage.captionWindow()->isVisible(); }, hang));
    auto* view = static_cast<CaptionView*>(stage.captionWindow());
    const QRect capsule = view->capsule(view->shown()).translated(Stage::captionFrame(frame).topLeft());
    const QPoint inside(capsule.left() + 4, capsule.center().y());

    // A window of ours over the caption, as the settings window lies over
    // it in the show, turns floating as keep-on-top makes it.
    auto settings = plainWindow(QColor(0x40, 0x90, 0xD0), QStringLiteral("settings"));
    settings->setGeometry(frame.left(), frame.top() + 150, frame.width(), frame.height() - 150);
    settings->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings.get(), hang));
    ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen(inside).lightness() < 70; }, hang))
        << onScreen(inside).name().toStdString();
    settings->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, true);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(settings->winId()),
                                             QStringLiteral("_NET_WM_STATE")})
            .contains("_NET_WM_STATE_ABOVE");
    }, hang));
    // The window manager takes requests in order: once it has moved the
    // sheet window, it has stacked the floating window too.
    const QPoint from = sheet->pos();
    run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(sheet->winId()),
                                    QString::number(from.x() + 1), QString::number(from.y())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->pos() != from; }, hang));
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(inside).lightness() < 70; }, hang))
        << onScreen(inside).name().toStdString();
}

// The window manager's frame around a window it is still taking in can be
// a single pixel for a moment, which Qt reads as edges of minus the
// window's size. Where no manager runs, the test plays one that has put
// the window in such a frame: the stage still moves the window itself into
// place, the size it asks for.
TEST(StageWindows, PlaceTheSheetWindowWhileItsFrameIsNotSizedYet)
{
    if (windowManaged())
        GTEST_SKIP() << "plays the window manager itself";
    auto sheet = plainWindow(paper, QStringLiteral("sheet"));
    sheet->setWindowFlag(Qt::FramelessWindowHint);
    sheet->resize(412, 296);
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get(), TestSupport::hangMs));

    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11 && x11->connection());
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto window = xcb_window_t(sheet->winId());
    const xcb_window_t frame = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, frame, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_reparent_window(c, window, frame, 0, 0);
    // Qt reads the frame anew after the window's next configure notice.
    const uint32_t inFrame[] = {1, 1};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, inFrame);
    xcb_flush(c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->geometry().topLeft() == QPoint(1, 1); }, TestSupport::hangMs));

    Stage stage(sheet.get());
    const QRect wanted = Stage::sheetFrame(stage.frame());
    EXPECT_EQ(sheet->geometry(), wanted);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stage.sheetWindowFrame() == wanted; }, TestSupport::hangMs));

    xcb_reparent_window(c, window, root, int16_t(wanted.x()), int16_t(wanted.y()));
    xcb_destroy_window(c, frame);
    xcb_flush(c);
}

// A window handed to the stage the moment it is shown, before the window
// manager has framed it: once settled, its frame, as the X server has it,
// is where the stage puts it, decorations and all.
TEST(StageWindows, SettleTheSheetWindowByTheFrameTheManagerGaveIt)
{
    auto sheet = plainWindow(paper, QStringLiteral("sheet"));
    sheet->resize(412, 296);
    sheet->show();
    Stage stage(sheet.get());
    bool settled = false;
    auto settle = [&]() -> Demo::Task {
        co_await stage.settleSheet();
        settled = true;
    };
    Demo::spawn(settle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }, TestSupport::hangMs));
    const QRect wanted = Stage::sheetFrame(stage.frame());
    EXPECT_EQ(stage.sheetWindowFrame(), wanted);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->frameGeometry() == wanted; }, TestSupport::hangMs))
        << sheet->frameGeometry().x() << "," << sheet->frameGeometry().y() << " "
        << sheet->frameGeometry().width() << "x" << sheet->frameGeometry().height();
}

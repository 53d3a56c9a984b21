// SPDX-License-Identifier: MIT
// The sheet window on a real X server with a window manager: moved by its
// strip, resized by an edge, minimised and zoomed by its own buttons, back
// where it was left after it was put away, and drawn in the theme's colours
// in light and in dark. Input goes through the X server (xdotool).
#include "SheetWindowFixture.h"

#include "app/SettingsWindow.h"
#include "app/SheetOpener.h"
#include "app/SheetWindow.h"
#include "app/TitleBar.h"
#include "app/WindowButtons.h"
#include "editor/Editor.h"
#include "editor/Look.h"
#include "model/Appearance.h"
#include "model/Preferences.h"
#include "model/Theme.h"

#include "support/ManagedFrame.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <optional>

using WindowTest::SheetFixture;

namespace {

constexpr int deadline = TestSupport::hangMs;

void xdotool(const QStringList& arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

void pointerTo(const QPoint& global)
{
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// The window's frame on the screen as the X server has it: the window
// manager tells the window where it went only once a move is over.
QRect onScreen(const QWidget& window)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(window.winId())});
    xdotool.waitForFinished(TestSupport::hangMs);
    const QString out = QString::fromUtf8(xdotool.readAllStandardOutput());
    static const QRegularExpression numbers(QStringLiteral("Position: (\\d+),(\\d+).*\\n.*Geometry: (\\d+)x(\\d+)"));
    const QRegularExpressionMatch m = numbers.match(out);
    if (!m.hasMatch())
        return {};
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

void button(bool down)
{
    xdotool({down ? QStringLiteral("mousedown") : QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Moves the pointer to `target` until `arrived` holds, nudging it by a pixel
// and back every half second in case the window manager took the pointer
// after a move; only a hang reaches the limit.
bool dragTo(const QPoint& target, const std::function<bool()>& arrived)
{
    const QDeadlineTimer limit(TestSupport::hangLimit);
    for (int attempt = 0; !limit.hasExpired(); ++attempt) {
        pointerTo(target + QPoint(attempt % 2, 0));
        pointerTo(target);
        if (QTest::qWaitFor(arrived, 500))
            return true;
    }
    return false;
}

// Counts the mouse events a widget gets.
class MouseCount : public QObject {
public:
    explicit MouseCount(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        if (event->type() == QEvent::MouseMove)
            ++moves;
        return false;
    }
    int presses = 0;
    int moves = 0;
};

struct ShownWindow {
    explicit ShownWindow(SheetFixture& f) : window(*f.sheet, Preferences::shared())
    {
        window.resize(412, 296);
        window.show();
    }
    bool ready()
    {
        // Placed by the window manager and stable there.
        return QTest::qWaitForWindowActive(&window, deadline)
            && QTest::qWaitFor([this] {
                   const QPoint at = window.pos();
                   QTest::qWait(50);
                   return window.pos() == at && window.isActiveWindow();
               }, deadline);
    }
    SheetWindow window;
};

// Has the window manager move a window's frame to `place`, and waits until
// the window knows it is there.
bool moveFrame(QWidget& window, QPoint place)
{
    xdotool({QStringLiteral("windowmove"), QString::number(window.winId()), QString::number(place.x()),
             QString::number(place.y())});
    return QTest::qWaitFor([&] {
        return TestSupport::managedFrame(window.winId()).topLeft() == place && window.frameGeometry().topLeft() == place;
    }, deadline);
}

// The frame of a window once the window manager has it on the screen again;
// it places a window before it maps it.
QRect frameWhenBack(const QWidget& window)
{
    QRect frame;
    const bool back = QTest::qWaitFor([&] { return !(frame = TestSupport::managedFrame(window.winId())).isEmpty(); },
                                      deadline);
    return back ? frame : QRect();
}

bool offScreen(const QWidget& window)
{
    return QTest::qWaitFor([&] { return TestSupport::managedFrame(window.winId()).isEmpty(); }, deadline);
}

bool needsX11()
{
    return qgetenv("QT_QPA_PLATFORM") == "xcb";
}

bool windowManaged()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    xprop.waitForFinished(TestSupport::hangMs);
    return xprop.readAllStandardOutput().contains("window id");
}

} // namespace

TEST(SheetWindowX11, MovesByItsStrip)
{
    if (!needsX11() || !windowManaged())
        GTEST_SKIP() << "needs an X server with a window manager";
    SheetFixture f(QStringLiteral("12\n30"));
    ShownWindow shown(f);
    ASSERT_TRUE(shown.ready());
    SheetWindow& window = shown.window;
    const QPoint start = window.pos();
    MouseCount strip(&window.titleBar());

    // Free strip space: the title lets the press through to the strip.
    const QPoint grip = window.mapToGlobal(QPoint(160, 15));
    pointerTo(grip);
    button(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip.presses == 1; }, deadline));
    // The move starts once the pointer has gone a little way.
    const QPoint anchor = grip + QPoint(12, 0);
    pointerTo(anchor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip.moves >= 1; }, deadline));
    const QPoint target = anchor + QPoint(100, 60);
    const QPoint end = start + QPoint(100, 60);
    const bool moved = dragTo(target, [&] { return onScreen(window).topLeft() == end; });
    button(false);
    EXPECT_TRUE(moved) << onScreen(window).x() << "," << onScreen(window).y();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.pos() == end; }, deadline));
    EXPECT_EQ(window.size(), QSize(412, 296));
}

TEST(SheetWindowX11, MovesByHandWithoutAWindowManager)
{
    if (!needsX11() || windowManaged())
        GTEST_SKIP() << "needs an X server without a window manager";
    SheetFixture f(QStringLiteral("12\n30"));
    SheetWindow window(*f.sheet, Preferences::shared());
    window.resize(412, 296);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestSupport::hangMs));
    const QPoint start = window.pos();
    MouseCount strip(&window.titleBar());

    const QPoint grip = window.mapToGlobal(QPoint(160, 15));
    pointerTo(grip);
    button(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip.presses == 1; }, deadline));
    pointerTo(grip + QPoint(12, 0));
    pointerTo(grip + QPoint(100, 60));
    // By hand the window follows the pointer from the press on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(window).topLeft() == start + QPoint(100, 60); }, deadline))
        << onScreen(window).x() << "," << onScreen(window).y();
    button(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.pos() == start + QPoint(100, 60); }, deadline));
}

TEST(SheetWindowX11, ResizesByAnEdge)
{
    if (!needsX11() || !windowManaged())
        GTEST_SKIP() << "needs an X server with a window manager";
    SheetFixture f(QStringLiteral("12\n30"));
    ShownWindow shown(f);
    ASSERT_TRUE(shown.ready());
    SheetWindow& window = shown.window;
    const QRect before = window.geometry();

    const QPoint grip = window.mapToGlobal(QPoint(window.width() - 2, window.height() / 2));
    pointerTo(grip);
    ASSERT_TRUE(QTest::qWaitFor([] {
        return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::SizeHorCursor;
    }, deadline));
    button(true);
    // The press hands the resize to the window manager and gives the
    // pointer's shape back.
    ASSERT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::overrideCursor(); }, deadline));
    const bool resized = dragTo(grip + QPoint(80, 0), [&] { return onScreen(window).width() == before.width() + 80; });
    button(false);
    EXPECT_TRUE(resized) << onScreen(window).width();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.width() == before.width() + 80; }, deadline));
    EXPECT_EQ(window.pos(), before.topLeft());
    EXPECT_EQ(window.height(), before.height());
    // Its parts follow the new width.
    EXPECT_EQ(window.titleBar().width(), window.width());
    EXPECT_EQ(window.editor().width(), window.width());
}

TEST(SheetWindowX11, MinimisesAndZoomsByItsButtons)
{
    if (!needsX11() || !windowManaged())
        GTEST_SKIP() << "needs an X server with a window manager";
    SheetFixture f(QStringLiteral("12\n30"));
    ShownWindow shown(f);
    ASSERT_TRUE(shown.ready());
    SheetWindow& window = shown.window;
    WindowButtons* buttons = window.titleBar().windowButtons();
    const auto click = [&](WindowButtons::Button which) {
        pointerTo(buttons->mapToGlobal(buttons->circle(which).center().toPoint()));
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    };
    const QRect normal = window.geometry();

    click(WindowButtons::Zoom);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }, deadline));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.width() > normal.width(); }, deadline));
    click(WindowButtons::Zoom);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized() && window.geometry() == normal; }, deadline));

    click(WindowButtons::Minimise);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMinimized(); }, deadline));
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isMinimized() && window.isActiveWindow(); }, deadline));
}

TEST(SheetWindowX11, ComesBackWhereItWasLeft)
{
    if (!needsX11() || !windowManaged())
        GTEST_SKIP() << "needs an X server with a window manager";
    struct Return {
        const char* way;
        void (*away)(QWidget&);
        std::optional<QPoint> placed;   // where the program moves it while it is away
    };
    const Return returns[] = {
        {"hidden", [](QWidget& w) { w.hide(); }, std::nullopt},
        // Closing ends the native window; the window gets a new one.
        {"closed", [](QWidget& w) { w.close(); }, std::nullopt},
        {"hidden, then placed by the program", [](QWidget& w) { w.hide(); }, QPoint(500, 300)},
    };
    SheetFixture f(QStringLiteral("12\n30"));
    ShownWindow shown(f);
    ASSERT_TRUE(shown.ready());
    SheetWindow& window = shown.window;
    int round = 0;
    for (const Return& r : returns) {
        SCOPED_TRACE(r.way);
        // Away from where the window manager puts a new window (the middle).
        const QPoint place(40 + 90 * round, 60 + 50 * round);
        ++round;
        ASSERT_TRUE(moveFrame(window, place));
        const QRect left = TestSupport::managedFrame(window.winId());
        r.away(window);
        ASSERT_TRUE(offScreen(window));
        if (r.placed)
            window.move(*r.placed);
        window.show();
        EXPECT_EQ(frameWhenBack(window), r.placed ? QRect(*r.placed, left.size()) : left);
    }
}

TEST(SheetWindowX11, TheHotKeyBringsBothWindowsBackWhereTheyWereLeft)
{
    if (!needsX11() || !windowManaged())
        GTEST_SKIP() << "needs an X server with a window manager";
    SheetFixture f(QStringLiteral("12\n30"));
    ShownWindow shown(f);
    ASSERT_TRUE(shown.ready());
    SheetWindow& sheet = shown.window;
    SheetOpener::setWindow(&sheet);
    SettingsWindow::show(true);
    QWidget* settings = SettingsWindow::window();
    ASSERT_TRUE(settings);
    ASSERT_FALSE(frameWhenBack(*settings).isEmpty());
    ASSERT_TRUE(moveFrame(sheet, QPoint(50, 70)));
    ASSERT_TRUE(moveFrame(*settings, QPoint(700, 120)));
    const QRect sheetLeft = TestSupport::managedFrame(sheet.winId());
    const QRect settingsLeft = TestSupport::managedFrame(settings->winId());

    SheetOpener::activate(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isActiveWindow(); }, deadline));
    SheetOpener::toggle();
    ASSERT_TRUE(offScreen(sheet));
    ASSERT_TRUE(offScreen(*settings));
    SheetOpener::toggle();
    EXPECT_EQ(frameWhenBack(sheet), sheetLeft);
    EXPECT_EQ(frameWhenBack(*settings), settingsLeft);

    delete settings;
    SheetOpener::setWindow(nullptr);
}

TEST(SheetWindowX11, WearsTheThemesColoursInLightAndDark)
{
    if (!needsX11())
        GTEST_SKIP() << "needs an X server";
    SheetFixture f(QStringLiteral("12\n30"));
    ShownWindow shown(f);
    ASSERT_TRUE(shown.ready());
    SheetWindow& window = shown.window;
    Preferences& prefs = Preferences::shared();

    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        prefs.setMode(dark ? Preferences::Mode::Dark : Preferences::Mode::Light);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Appearance::shared().isDark() == dark; }, deadline));
        const Theme theme = prefs.theme(dark);
        const QColor paper = Theme::fromHex(theme.base);
        // Free strip space, the paper under the text, and the lit close button.
        const QPoint strip(90, 4);
        const QPoint sheet(window.width() / 2, window.height() - 60);
        // Below the glyph that a pointer over the buttons would show.
        const QPoint close = window.titleBar().windowButtons()->mapTo(
            &window, window.titleBar().windowButtons()->circle(WindowButtons::Close).center().toPoint() + QPoint(0, 4));
        QImage grab;
        const auto pixel = [&](const QPoint& at) { return grab.pixelColor(at * grab.devicePixelRatio()).rgb(); };
        const bool painted = QTest::qWaitFor([&] {
            grab = window.screen()->grabWindow(window.winId()).toImage();
            return !grab.isNull() && pixel(strip) == paper.rgb() && pixel(sheet) == paper.rgb();
        }, deadline);
        EXPECT_TRUE(painted) << QColor(pixel(strip)).name().toStdString() << " "
                             << QColor(pixel(sheet)).name().toStdString() << " want "
                             << paper.name().toStdString();
        EXPECT_EQ(QColor(pixel(close)).name(), QStringLiteral("#ec6a5e"));
    }
}

TEST(SheetWindowX11, TheWindowButtonsGreyWhileAnotherProgramIsActive)
{
    if (!needsX11() || !windowManaged())
        GTEST_SKIP() << "needs an X server with a window manager";
    const int hang = TestSupport::hangMs;
    SheetFixture f(QStringLiteral("12\n30"));
    ShownWindow shown(f);
    ASSERT_TRUE(shown.ready());
    SheetWindow& window = shown.window;
    WindowButtons* buttons = window.titleBar().windowButtons();
    // The pointer away from the row: only the window's state lights them.
    pointerTo(window.mapToGlobal(QPoint(window.width() / 2, window.height() - 40)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !buttons->underMouse(); }, hang));

    const auto circles = [&] {
        const QImage grab = window.screen()->grabWindow(window.winId()).toImage();
        QStringList colours;
        for (const WindowButtons::Button b : {WindowButtons::Close, WindowButtons::Minimise, WindowButtons::Zoom}) {
            const QPoint at = buttons->mapTo(&window, buttons->circle(b).center().toPoint());
            colours.append(grab.isNull() ? QString() : grab.pixelColor(at * grab.devicePixelRatio()).name());
        }
        return colours;
    };
    const QStringList lit = {QStringLiteral("#ec6a5e"), QStringLiteral("#f4bf4f"), QStringLiteral("#62c654")};
    const QString rule = Look::rule().name();
    const QStringList grey = {rule, rule, rule};
    QStringList seen;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (seen = circles()) == lit; }, hang)) << seen.join(u' ').toStdString();

    // Another program comes forward (away from the window, so nothing of it
    // covers the buttons).
    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("other"), QStringLiteral("-geometry"),
                                             QStringLiteral("+0+0"), QStringLiteral("another program")});
    QString foreign;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^other$")});
        search.waitForFinished(TestSupport::hangMs);
        foreign = QString::fromUtf8(search.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
        return !foreign.isEmpty();
    }, hang));
    xdotool({QStringLiteral("windowactivate"), foreign});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isActiveWindow(); }, hang));
    EXPECT_TRUE(QTest::qWaitFor([&] { return (seen = circles()) == grey; }, hang)) << seen.join(u' ').toStdString();

    // Ours again: lit again.
    xdotool({QStringLiteral("windowactivate"), QString::number(window.winId())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }, hang));
    EXPECT_TRUE(QTest::qWaitFor([&] { return (seen = circles()) == lit; }, hang)) << seen.join(u' ').toStdString();
    other.kill();
    other.waitForFinished();
}

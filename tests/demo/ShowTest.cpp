// SPDX-License-Identifier: MIT
// The show's rules as tables: the companion program's arguments, the
// timing of keys and typing, the walk through a menu, where clicks and
// drags go, how far a control scrolls into view, and the caption's line.
#include "app/DemoMarks.h"
#include "demo/Companion.h"
#include "demo/Input.h"
#include "demo/Show.h"
#include "model/Defaults.h"
#include "model/Sheet.h"
#include "model/SheetEngine.h"

#include "support/TestSupport.h"
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>

namespace {

// Six significant digits drop the tail of binary arithmetic, so 0.1 × 0.7 reads "0.07" and the
// tables can hold short text. An empty list gives an empty string, which is what the cases without
// pauses expect.
QString joined(const QList<double>& values)
{
    QStringList texts;
    for (const double value : values)
        texts.append(QString::number(value, 'g', 6));
    return texts.join(u' ');
}

// A sheet that answers nothing: the gestures here need no answers.
class SilentEngine : public SheetEngine {
public:
    // The completion runs before evaluate returns, so a caller gets its result within the call and
    // no event loop has to turn for it.
    void evaluate(QStringList lines, Syntax::Sign sign, bool autoSubtotals,
                  std::function<void(SheetEvaluation)> completion) override
    {
        completion(evaluateNow(lines, sign, autoSubtotals));
    }
    SheetEvaluation evaluateNow(const QStringList& lines, Syntax::Sign, bool) override
    {
        SheetEvaluation evaluation;
        // One default entry for each input line keeps the result index for index with the text,
        // though no entry carries an answer.
        evaluation.lines.resize(lines.size());
        return evaluation;
    }
    void setOnRatesChanged(std::function<void()>) override {}
};

// Moves a window along before each queued call the application runs, as a
// window still being placed moves under a gesture on its way to it.
class Sliding : public QObject {
public:
    // A filter on the application object sees events bound for every object in the main thread,
    // not just those of the window being moved.
    explicit Sliding(QWidget& window) : m_window(window) { qApp->installEventFilter(this); }
    ~Sliding() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt delivers a queued call as a MetaCall event. The filter runs before the delivery, so
        // the window has already moved when the call starts. One move of 150 is wider than the 120
        // of the test's check box: a point taken earlier from its middle no longer lies on it.
        if (event->type() == QEvent::MetaCall)
            m_window.move(m_window.pos() + QPoint(150, 0));
        // False lets the event go on to its receiver; true would swallow the queued call and the
        // gesture would never finish.
        return false;
    }

private:
    QWidget& m_window;
};

} // namespace

TEST(ShowGestures, AClickOnAMarkLandsWhereTheControlIsWhenItArrives)
{
    QTemporaryDir folder;
    // Declared before the sheet, which is given its address, so it is destroyed after the sheet.
    // The temporary folder outlives both in the same way.
    Defaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    Sheet::Setup setup;
    setup.dataFolder = folder.filePath(QStringLiteral("data"));
    setup.defaults = &defaults;
    setup.engine = [] { return std::make_unique<SilentEngine>(); };
    Sheet sheet(std::move(setup));
    Show show(sheet);

    QWidget window;
    window.setGeometry(100, 100, 300, 120);
    auto* toggle = new QCheckBox(QStringLiteral("Keep on top"), &window);
    toggle->setGeometry(20, 40, 120, 24);
    // The click below names this mark, not the widget or a position, so where to press has to be
    // worked out from the control itself.
    Demo::mark(QStringLiteral("on top"), toggle);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestSupport::hangMs));

    bool done = false;
    // The coroutine reaches its captures through this closure and doesn't copy them. The closure
    // therefore has a name and lives to the end of the test; a temporary would be gone by the
    // first resumption.
    auto click = [&]() -> Demo::Task {
        co_await show.click(QStringLiteral("on top"));
        done = true;
    };
    {
        // The block limits the sliding to the gesture: the filter is removed before the result is
        // checked.
        Sliding sliding(window);
        Demo::spawn(click());
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, TestSupport::hangMs));
    }
    // Completion alone proves little, since a click beside the box would finish too. Only a press
    // that landed on the moved box leaves it checked.
    EXPECT_TRUE(toggle->isChecked());
}

TEST(Companion, ArgumentsFromTheSheetWindow)
{
    struct ArgumentCase {
        const char* name;
        QRect sheet;
        QRect screen;
        const char* arguments;
    };
    // Left edge, bottom edge counted up from the first screen's bottom,
    // width, height, slide; every digit the double needs, and a point.
    const ArgumentCase cases[] = {
        {"the stage on 1440x900", {874, 510, 480, 300}, {0, 0, 1440, 900}, "1104.0 68.0 280.0 196.0 -264.0"},
        {"bottom at 200 from below", {100, 400, 480, 300}, {0, 0, 1440, 900}, "330.0 178.0 280.0 196.0 -264.0"},
        {"400 wide", {100, 400, 400, 300}, {0, 0, 1440, 900}, "290.0 178.0 280.0 196.0 -220.00000000000003"},
        {"odd width", {0, 0, 481, 300}, {0, 0, 1440, 900}, "230.5 578.0 280.0 196.0 -264.55"},
        {"below the screen", {0, 880, 480, 300}, {0, 0, 1440, 900}, "230.0 -302.0 280.0 196.0 -264.0"},
        {"screen not at the top", {874, 560, 480, 300}, {0, 50, 1440, 900}, "1104.0 68.0 280.0 196.0 -264.0"},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Companion::arguments(c.sheet, c.screen).join(u' '), QLatin1String(c.arguments));
    }
}

TEST(Companion, TheProgramIsFoundFromTheCurrentFolderNotThePath)
{
    // A bare name handed to QProcess may be looked up in PATH; a full path leaves nothing to look
    // up. Relative names are joined to the current folder with ".." resolved, and an absolute path
    // stays as it is.
    const QString here = QDir::currentPath();
    EXPECT_EQ(Companion::program(QStringLiteral("other")), QDir(here).filePath(QStringLiteral("other")));
    EXPECT_EQ(Companion::program(QStringLiteral("tools/../other")), QDir(here).filePath(QStringLiteral("other")));
    EXPECT_EQ(Companion::program(QStringLiteral("/opt/other")), QStringLiteral("/opt/other"));
}

TEST(ShowInput, KeyPauses)
{
    struct KeyCase {
        int times;
        double gap;
        const char* pauses;
        double total;
    };
    // The gap stands between presses and 0.15 follows the last: six presses make 5 × 0.12 + 0.15 =
    // 0.75. Zero or a negative count gives no pauses at all, not even the closing one.
    const KeyCase cases[] = {
        {6, 0.12, "0.12 0.12 0.12 0.12 0.12 0.15", 0.75},
        {1, 2.0, "0.15", 0.15},   // one press waits 0.15 s whatever the gap
        {2, 0.35, "0.35 0.15", 0.5},
        {0, 0.25, "", 0},
        {-1, 0.25, "", 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.times);
        const QList<double> pauses = Input::keyPauses(c.times, c.gap);
        EXPECT_EQ(joined(pauses), QLatin1String(c.pauses));
        // The sum is compared with a tolerance because 0.12 has no exact binary form and the error
        // adds up.
        EXPECT_NEAR(std::accumulate(pauses.cbegin(), pauses.cend(), 0.0), c.total, 1e-9);
    }
}

TEST(ShowInput, TypingRhythm)
{
    struct TypingCase {
        QString text;
        double pace;
        QStringList typed;   // "⏎" for a Return press
        const char* pauses;
    };
    const QString enter = QStringLiteral("⏎");
    // The pace is multiplied by 1, 0.7, 1.3, 0.9, 1.6 and 0.8 in turn. A line feed has its own
    // pause, 0.15 + 3 × pace, yet uses up a place in the turn: in the first row it stands at index
    // 2, so "c" takes 0.9 and not 1.3.
    const TypingCase cases[] = {
        {QStringLiteral("ab\ncd"), 0.1, {"a", "b", enter, "c", "d"}, "0.1 0.07 0.45 0.09 0.16"},
        // The line feed at index 3 takes 0.15 + 3 × 0.065; the next, at
        // index 4, 1.6 × 0.065.
        {QStringLiteral("abc\nd"), 0.065, {"a", "b", "c", enter, "d"}, "0.065 0.0455 0.0845 0.345 0.104"},
        // The rhythm starts over after six.
        {QStringLiteral("1234567"), 1.0, {"1", "2", "3", "4", "5", "6", "7"}, "1 0.7 1.3 0.9 1.6 0.8 1"},
        // A character is what a reader sees as one: an accent with its
        // letter, a flag, a family, the multiplication sign.
        {QStringLiteral("e\u0301🇵🇹👩‍👧×"), 0.1, {"e\u0301", "🇵🇹", "👩‍👧", "×"}, "0.1 0.07 0.13 0.09"},
        {QString(), 0.1, {}, ""},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStringList typed;
        QList<double> pauses;
        for (const Input::Typed& step : Input::typing(c.text, c.pace)) {
            EXPECT_EQ(step.newLine, step.text == QLatin1String("\n"));
            typed.append(step.newLine ? enter : step.text);
            pauses.append(step.pause);
        }
        EXPECT_EQ(typed, c.typed);
        EXPECT_EQ(joined(pauses), QLatin1String(c.pauses));
    }
}

TEST(ShowInput, WalkingAMenu)
{
    struct WalkCase {
        const char* name;
        qsizetype target;
        qsizetype lit;
        // Kept apart from the index because places can match while titles differ; only this flag
        // ends the walk.
        bool litIsWanted;
        Input::Walk walk;
    };
    // Up is expected only where the lit index is past the target. Equal indexes with the wrong
    // title still step down, and -1 stands for nothing lit.
    const WalkCase cases[] = {
        {"nothing lit", 2, -1, false, Input::Walk::Down},
        {"nothing lit, the first wanted", 0, -1, false, Input::Walk::Down},
        {"lit above the target", 3, 1, false, Input::Walk::Down},
        {"lit below the target", 1, 3, false, Input::Walk::Up},
        {"lit on the target's place, another title", 2, 2, false, Input::Walk::Down},
        {"already lit", 2, 2, true, Input::Walk::None},
        {"a title no item bears walks down from the top", 0, 4, false, Input::Walk::Up},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Input::walk(c.target, c.lit, c.litIsWanted), c.walk);
    }
}

TEST(ShowInput, DragEasesInAndOutAndEndsExactly)
{
    const QPointF start(300.5, 120);
    struct DragCase {
        double dx;
        double first;   // the first step's move
    };
    // Both directions are run, so that the easing scales with the sign: the first step of -70
    // moves by -0.0875, that of 70 by 0.0875.
    for (const DragCase c : {DragCase{-70, -70 * 0.00125}, DragCase{70, 70 * 0.00125}}) {
        SCOPED_TRACE(c.dx);
        EXPECT_NEAR(Input::dragPoint(start, c.dx, 1).x() - start.x(), c.first, 1e-9);
        EXPECT_EQ(Input::dragPoint(start, c.dx, Input::dragSteps), QPointF(start.x() + c.dx, start.y()));
        // The integer division names the true middle only while dragSteps is even.
        EXPECT_DOUBLE_EQ(Input::dragPoint(start, c.dx, Input::dragSteps / 2).x(), start.x() + c.dx / 2);
        // Growing steps, then shrinking ones, never back, at one height.
        double before = 0;
        for (int k = 1; k <= Input::dragSteps; ++k) {
            const QPointF at = Input::dragPoint(start, c.dx, k);
            const double step = std::abs(at.x() - Input::dragPoint(start, c.dx, k - 1).x());
            EXPECT_EQ(at.y(), start.y());
            EXPECT_GT(step, 0);
            // The steps on either side of the middle may be equal, and rounding can tip such a
            // pair either way, hence the small allowance.
            if (k <= Input::dragSteps / 2)
                EXPECT_GE(step, before - 1e-12) << k;
            else
                EXPECT_LE(step, before + 1e-12) << k;
            before = step;
        }
    }
}

TEST(ShowInput, WhereClicksAndDragsGo)
{
    const QRectF line(0, 40, 480, 18);
    // The answer is clicked 44 in from the view's right edge, 480 - 44 = 436, at half the line's
    // height, 40 + 18 / 2 = 49.
    EXPECT_EQ(Input::answerPoint(line, 480), QPointF(436, 49));
    struct EdgeCase {
        const char* name;
        qreal column;
        std::optional<QRectF> current;
        QPointF start;
    };
    // The edge lies at the view's width less the column's, 480 - 120 = 360, and the drag starts
    // one below the line's top. Without a current line the height falls back to 52.
    const EdgeCase cases[] = {
        {"on the column's edge", 120, line, {360, 41}},
        {"answers hidden: the view's right edge", 0, line, {480, 41}},
        {"no current line", 120, std::nullopt, {360, 52}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Input::edgePoint(480, c.column, c.current), c.start);
    }
}

TEST(ShowInput, RevealScrollsTowardsTheMiddleWithinTheEnd)
{
    struct RevealCase {
        int value;
        int maximum;
        int shift;
        std::optional<int> scrolled;
    };
    // A positive shift is added to the value and cut off at the maximum: 100 + 249 = 349 becomes
    // 159. A shift of zero or less asks for no scrolling, so -30 gives nullopt and not 20. With a
    // maximum of 0 the result is still a value, 0.
    const RevealCase cases[] = {
        {0, 400, 120, 120},
        {0, 159, 249, 159},        // stops at the end, short of the middle
        {100, 159, 249, 159},
        {0, 400, 0, std::nullopt},   // already at the middle
        {50, 400, -30, std::nullopt},
        {0, 0, 80, 0},             // nothing to scroll
    };
    for (const RevealCase& c : cases) {
        SCOPED_TRACE(c.shift);
        EXPECT_EQ(Input::revealValue(c.value, c.maximum, c.shift), c.scrolled);
    }
}

TEST(Show, TheCaptionsLogLine)
{
    struct SayCase {
        std::optional<QString> keys;
        std::optional<QString> text;
        bool active;
        const char* line;
    };
    // A missing part leaves its place empty but keeps the spaces around it, so no keys shows as
    // two spaces after the colon.
    const SayCase cases[] = {
        {QStringLiteral("Ctrl+C"), QStringLiteral("Copy the line's answer"), true,
         "demo: Ctrl+C Copy the line's answer active=true"},
        {std::nullopt, QStringLiteral("Or click any answer"), false, "demo:  Or click any answer active=false"},
        {QStringLiteral("Ctrl+Shift+L"), std::nullopt, true, "demo: Ctrl+Shift+L  active=true"},
        {std::nullopt, std::nullopt, true, "demo:   active=true"},
    };
    for (const SayCase& c : cases)
        EXPECT_EQ(Show::sayLine(c.keys, c.text, c.active), QString::fromUtf8(c.line));
}

// A picture of the stage is written as every file is: whole, and never
// through a link in its place.
TEST(Show, APictureOfTheStageIsNeverWrittenThroughALink)
{
    QTemporaryDir grabs;
    QTemporaryDir outside;
    QPixmap picture(4, 3);
    picture.fill(Qt::red);

    const QString plain = QDir(grabs.path()).filePath(Show::grabName(1));
    EXPECT_TRUE(Show::keepGrab(picture, plain));
    // Reading the file back from disk shows that it is a complete picture; unequal sides would
    // also reveal a swapped width and height.
    EXPECT_EQ(QImage(plain).size(), QSize(4, 3));

    // The link's target lies in another folder and holds text, so a picture written through the
    // link would show in its contents.
    const QString theirs = QDir(outside.path()).filePath(QStringLiteral("notes.png"));
    ASSERT_TRUE(TestSupport::writeFile(theirs, "someone else's"));
    const QString linked = QDir(grabs.path()).filePath(Show::grabName(2));
    ASSERT_TRUE(QFile::link(theirs, linked));
    EXPECT_FALSE(Show::keepGrab(picture, linked));
    QFile file(theirs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "someone else's");
    // The link itself must survive as well. Replacing it with a new file would leave the target's
    // text intact and pass the check above.
    EXPECT_EQ(QFile::symLinkTarget(linked), theirs);
}

TEST(Show, SampleSheetsAndTheirAges)
{
    const QList<std::pair<QString, int>> others = Show::others();
    // The loop indexes two arrays of four by the list's positions, so another size has to stop the
    // test here.
    ASSERT_EQ(others.size(), 4);
    // The line feed in each entry makes the whole first line match and requires something after
    // it.
    const char* firstLines[] = {"Groceries\n", "Rent split\n", "Mortgage\n", "Running\n"};
    const int ages[] = {1, 3, 9, 20};
    for (qsizetype i = 0; i < others.size(); ++i) {
        EXPECT_TRUE(others[i].first.startsWith(QLatin1String(firstLines[i]))) << others[i].first.toStdString();
        EXPECT_FALSE(others[i].first.endsWith(u'\n'));
        EXPECT_EQ(others[i].second, ages[i]);
    }
}

// SPDX-License-Identifier: MIT
// The sheet window's parts on offscreen windows: the answer column's edge,
// the footer, the light and dark switch, the title strip, the place the
// finder's panel takes, and the question before a delete.
#include "SheetWindowFixture.h"

#include "app/ColumnEdge.h"
#include "app/Footer.h"
#include "app/IconButton.h"
#include "app/SheetDialogBoxes.h"
#include "app/SheetWindow.h"
#include "app/ThemeSwitch.h"
#include "app/Title.h"
#include "app/TitleBar.h"
#include "app/WindowButtons.h"
#include "editor/Look.h"
#include "model/Appearance.h"
#include "model/Fonts.h"
#include "model/Preferences.h"
#include "model/Sheet.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTest>

using WindowTest::SheetFixture;

namespace {

// Builds a LineResult in one expression for the footer's table. The kind defaults to Answer even
// when both texts are missing, so a case can pair that kind with nothing to show.
LineResult result(std::optional<QString> display, std::optional<QString> detail,
                  LineResult::Kind kind = LineResult::Kind::Answer)
{
    LineResult r;
    r.kind = kind;
    r.display = std::move(display);
    r.detail = std::move(detail);
    return r;
}

} // namespace

TEST(ColumnEdge, ShowsOnceTheWidestAnswerOverflows)
{
    // The limit itself does not count as overflowing: with a column of 100 an answer may be 74.5
    // wide, and 74.51 is the first to go over. The last argument, true, rules overflow out even
    // for a width of 500.
    EXPECT_FALSE(ColumnEdge::overflows(100 - 25.5, 100, false));
    EXPECT_TRUE(ColumnEdge::overflows(100 - 25.5 + 0.01, 100, false));
    EXPECT_FALSE(ColumnEdge::overflows(500, 100, true));
    // The column starts at 412 - 100 = 312. The line lies half a unit left of that, at 311.5, or a
    // whole unit left, at 311, when the flag is set.
    EXPECT_EQ(ColumnEdge::lineLeft(412, 100, false), 311.5);
    EXPECT_EQ(ColumnEdge::lineLeft(412, 100, true), 311);
}

TEST(SheetWindow, SizesTheColumnByItsOwnWidth)
{
    SheetFixture f(QStringLiteral("12"));
    struct ColumnCase {
        double fontSize;
        int width;
        std::optional<qreal> wanted;
        bool hidden;
        qreal column;
    };
    // The floor follows the font size and is rounded to a whole number: 13 × 4.3 = 55.9 gives 56,
    // 9 × 4.3 = 38.7 gives 39, and 32 × 4.3 = 137.6 gives 138. Hidden answers take the column to 0
    // whatever width was asked for.
    const ColumnCase cases[] = {
        {13, 412, 200, false, 200},
        {13, 300, 200, false, 160},   // 140 stay for the text
        {13, 412, 20, false, 56},     // never narrower than the text size × 4.3
        {9, 412, 20, false, 39},
        {32, 412, 20, false, 138},
        {32, 300, 20, false, 138},    // the smallest column wins over the text's room
        {13, 412, 200, true, 0},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fontSize << " " << c.width << " " << c.hidden);
        // The font size goes into the shared settings, which outlive this test; the fixture's
        // destructor puts 13 back. Each case sets up the settings and the sheet before it builds a
        // fresh window.
        Preferences::shared().setFontSize(c.fontSize);
        f.sheet->setColumn(c.wanted);
        f.sheet->setAnswersHidden(c.hidden);
        SheetWindow window(*f.sheet, Preferences::shared());
        window.resize(c.width, 300);
        window.show();
        EXPECT_EQ(window.column(), c.column);
        EXPECT_EQ(window.column(), Look::columnWidth(*f.sheet, c.width));
        // This holds for hidden answers too: the column is then 0, so the resting line lies at 412
        // - 0 - 0.5 = 411.5.
        EXPECT_EQ(window.columnEdge().lineX(), c.width - c.column - 0.5);
    }
    // The last case left the answers hidden and a width of 200 on the sheet. Both must be cleared,
    // as only a sheet without a width of its own gets the default column, here at the font size of
    // 13 that the same case set.
    f.sheet->setAnswersHidden(false);
    f.sheet->setColumn(std::nullopt);
    SheetWindow window(*f.sheet, Preferences::shared());
    window.resize(412, 300);
    window.show();
    EXPECT_EQ(window.column(), Look::fonts().defaultColumn);
}

TEST(SheetWindow, TheEdgeShowsForWideAnswersAndWhileHot)
{
    SheetFixture f(QStringLiteral("12"));
    f.sheet->setColumn(120);
    SheetWindow window(*f.sheet, Preferences::shared());
    window.resize(412, 300);
    window.show();
    ColumnEdge& edge = window.columnEdge();

    // The widest answer is given directly instead of coming from measured text. With a column of
    // 120 the limit is 94.5. No event loop turn runs between setting and checking, so the edge has
    // to follow at once.
    f.sheet->setWidest(120 - 25.5);
    EXPECT_FALSE(edge.isShown());
    f.sheet->setWidest(120 - 25.5 + 0.01);
    EXPECT_TRUE(edge.isShown());
    EXPECT_FALSE(edge.isHot());

    // Hidden answers show the edge only under the pointer.
    f.sheet->setAnswersHidden(true);
    EXPECT_FALSE(edge.isShown());
    // While hot, the line lies a whole unit left of the column instead of half a unit. The hidden
    // column is 0 wide, so it is found at 411 and not at the resting 411.5.
    f.sheet->setEdgeHot(true);
    EXPECT_TRUE(edge.isShown());
    EXPECT_TRUE(edge.isHot());
    EXPECT_EQ(edge.lineX(), 412 - 0 - 1);
    f.sheet->setEdgeHot(false);
    f.sheet->setAnswersHidden(false);
}

TEST(Footer, TheCaretLinesResult)
{
    // The cases below pick these by index, so their order matters: an answer alone, nothing at
    // all, an explanation alone, and an answer with a detail.
    const QList<LineResult> results = {
        result(QStringLiteral("800"), std::nullopt),
        result(std::nullopt, std::nullopt, LineResult::Kind::Answer),
        result(std::nullopt, QStringLiteral("Unknown word\nTry \"in\"")),
        result(QStringLiteral("44.09 lb"), QStringLiteral("20 kg")),
    };
    struct FooterCase {
        qsizetype line;
        std::optional<QString> flash;
        QString text;
        bool flashShown;
    };
    const FooterCase cases[] = {
        {-1, std::nullopt, QString(), false},
        {4, std::nullopt, QString(), false},
        {1, std::nullopt, QString(), false},   // neither answer nor explanation, whatever the kind
        {0, std::nullopt, QStringLiteral("800"), false},
        {2, std::nullopt, QStringLiteral("Unknown word  \u00B7  Try \"in\""), false},
        {3, std::nullopt, QStringLiteral("44.09 lb  20 kg"), false},
        {3, QStringLiteral("Copied 800"), QStringLiteral("Copied 800"), true},
    };
    for (const FooterCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Two steps, neither of which needs a footer widget: current() finds the caret line's
        // result, and message() chooses between that and the flash.
        const Footer::Message message = Footer::message(c.flash, Footer::current(results, c.line));
        EXPECT_EQ(message.text(), c.text);
        EXPECT_EQ(message.flash, c.flashShown);
    }
    // The explanation alone keeps its colour part, with no leading spaces.
    const Footer::Message detailOnly = Footer::message(std::nullopt, Footer::current(results, 2));
    EXPECT_TRUE(detailOnly.display.isEmpty());
    EXPECT_EQ(detailOnly.detail, QStringLiteral("Unknown word  \u00B7  Try \"in\""));
}

TEST(Footer, TheTotalSitsUnderTheColumnAndCopiesItself)
{
    SheetFixture f(QStringLiteral("12\n30"));
    f.sheet->setColumn(150);
    SheetWindow window(*f.sheet, Preferences::shared());
    window.resize(412, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestSupport::hangMs));
    Footer& footer = window.footer();
    // Lines count from 0, so the caret is on "30". The footer then shows two separate things: that
    // line's own answer, 30, and the block's total, 12 + 30 = 42.
    f.sheet->setCurrentLine(1);
    ASSERT_EQ(f.sheet->total(), QStringLiteral("42"));
    TotalButton* total = footer.totalButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return total->isVisible(); }, TestSupport::hangMs));
    EXPECT_EQ(total->total(), QStringLiteral("42"));
    // The right side reaches across the column at least.
    EXPECT_LE(total->parentWidget()->geometry().left(), 412 - 150);
    EXPECT_EQ(footer.shownMessage().text(), QStringLiteral("30"));

    // The click has two effects: the bare total goes to the clipboard, and a flash takes the place
    // of the caret line's 30.
    QTest::mouseClick(total, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("42"));
    EXPECT_EQ(footer.shownMessage().text(), QStringLiteral("Copied 42"));
    EXPECT_TRUE(footer.shownMessage().flash);

    // NumberEngine gives a total only for two numbers or more, so with a single number left the
    // button has to go.
    f.sheet->setText(QStringLiteral("12"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !total->isVisible(); }, TestSupport::hangMs));
}

TEST(Footer, AFailedSaveShowsAWarningSignNotTheCheckMark)
{
    SheetFixture f(QStringLiteral("12"));
    SheetWindow window(*f.sheet, Preferences::shared());
    window.resize(412, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestSupport::hangMs));
    Footer& footer = window.footer();
    // Up to where the message's text starts.
    const auto sign = [&] { return footer.grab(QRect(0, 0, 31, Footer::height)).toImage(); };
    // A successful copy raises a flash with the ordinary sign; its picture is what the warning is
    // compared with later.
    f.sheet->copy(QStringLiteral("12"));
    ASSERT_TRUE(footer.shownMessage().flash);
    const QImage done = sign();

    // A file where the sheets folder goes makes the save fail, even for root.
    const QString sheets = f.dir.filePath(QStringLiteral("data/sheets"));
    // The folder has to go first, since a file of the same name cannot be created while it is
    // there.
    ASSERT_TRUE(QDir(sheets).removeRecursively());
    QFile blocker(sheets);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The changed text gives the save something new to write, and saveNow() tries it within the
    // call, so the failure's flash can be checked right after.
    f.sheet->setText(QStringLiteral("13"));
    f.sheet->saveNow();
    ASSERT_EQ(f.sheet->flash(), QStringLiteral("Couldn't save the sheet"));
    EXPECT_TRUE(footer.shownMessage().warns);
    // Both pictures were taken while a flash was up and leave out the message's text, so the
    // different wording cannot be what sets them apart.
    EXPECT_NE(sign(), done);
}

TEST(ThemeSwitch, TheKnobAtEachEnd)
{
    struct KnobCase {
        qreal on;
        qreal pressed;
        QRectF knob;
    };
    // For a height of 18 the track is 29.61 wide, with a margin of 2 all round and a knob of 18 -
    // 4 = 14. Switched on, the knob starts at 29.61 - 2 - 14 = 13.61. Pressed, it widens to 17.6
    // and starts at 10.01, so its right end stays at 27.61 and only the inner end moves.
    const KnobCase cases[] = {
        {0, 0, {2, 2, 14, 14}},
        {1, 0, {29.61 - 2 - 14, 2, 14, 14}},
        {0, 1, {2, 2, 17.6, 14}},                        // pressed, it grows towards the middle
        {1, 1, {29.61 - 2 - 17.6, 2, 17.6, 14}},
    };
    for (const KnobCase& c : cases) {
        const QRectF knob = ThemeSwitch::knobRect(18, c.on, c.pressed);
        EXPECT_NEAR(knob.x(), c.knob.x(), 1e-9) << c.on << " " << c.pressed;
        EXPECT_NEAR(knob.width(), c.knob.width(), 1e-9);
        EXPECT_EQ(knob.y(), c.knob.y());
        EXPECT_EQ(knob.height(), c.knob.height());
    }
    const ThemeSwitch view(18);
    // The widget's own size is in whole units, 30, while the knob is placed by the exact 29.61.
    EXPECT_EQ(view.size(), QSize(30, 18));
    // The faces stay on their 14-unit grid whatever their size.
    EXPECT_TRUE(QRectF(0, 0, 7.84, 7.84).contains(ThemeSwitch::sun(7.84).boundingRect()));
    EXPECT_TRUE(QRectF(0, 0, 7.84, 7.84).contains(ThemeSwitch::moon(7.84).boundingRect()));
}

TEST(ThemeSwitch, ToggleAlwaysLeavesAnExplicitMode)
{
    SheetFixture f;
    Preferences& prefs = Preferences::shared();
    // One turn of the event loop, so that a change of mode can reach Appearance before its look is
    // read or toggled again.
    const auto settle = [] { QTest::qWait(0); };

    prefs.setMode(Preferences::Mode::System);
    settle();
    // Under System the look depends on the machine the test runs on, so the expected modes are
    // worked out from it. A dark desktop must give Light, then Dark; a light one the reverse. The
    // second toggle is back at the desktop's look, but as a fixed mode and not as System.
    const bool desktopDark = Appearance::shared().isDark();
    ThemeSwitch::toggle();
    EXPECT_EQ(prefs.mode(), desktopDark ? Preferences::Mode::Light : Preferences::Mode::Dark);
    settle();
    ThemeSwitch::toggle();
    EXPECT_EQ(prefs.mode(), desktopDark ? Preferences::Mode::Dark : Preferences::Mode::Light);

    // The argument is the look to switch away from: true, for dark, gives Light, and false gives
    // Dark. The second call also leaves the dark mode that the switch below waits for.
    ThemeSwitch::toggle(true);
    EXPECT_EQ(prefs.mode(), Preferences::Mode::Light);
    ThemeSwitch::toggle(false);
    EXPECT_EQ(prefs.mode(), Preferences::Mode::Dark);

    // A click uses the look the switch is drawn in.
    ThemeSwitch view(18);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isOn(); }, TestSupport::hangMs));
    // The progress is at its end as soon as the switch is on because the fixture set the motion
    // scale to 0; with running animations it could be caught part of the way.
    EXPECT_EQ(view.onProgress(), 1);
    EXPECT_EQ(view.turned(), 180);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(15, 9));
    EXPECT_EQ(prefs.mode(), Preferences::Mode::Light);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isOn(); }, TestSupport::hangMs));
    EXPECT_EQ(view.onProgress(), 0);
    EXPECT_EQ(view.toolTip(), QStringLiteral("Switch to the dark theme (Ctrl+Shift+L)"));
}

TEST(TitleBar, TitleAndSwitchFollowTheSheetAndSettings)
{
    SheetFixture f(QStringLiteral("Holiday budget\n12"));
    f.sheet->saveNow();
    SheetWindow window(*f.sheet, Preferences::shared());
    window.resize(412, 296);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestSupport::hangMs));
    TitleBar& bar = window.titleBar();
    EXPECT_EQ(bar.title()->text(), QStringLiteral("Holiday budget"));
    // While the finder is open the strip names the finder and not the sheet; closing it brings the
    // sheet's own title back.
    f.sheet->setFinding(true);
    EXPECT_EQ(bar.title()->text(), QStringLiteral("Sheets"));
    f.sheet->setFinding(false);
    EXPECT_EQ(bar.title()->text(), QStringLiteral("Holiday budget"));
    EXPECT_EQ(bar.findButton()->toolTip(), QStringLiteral("Find a sheet (Ctrl+F)"));
    // QRect::right() is the last column inside the rectangle, one less than left + width, so a
    // margin of 8 puts it at 412 - 8 - 1 = 403.
    EXPECT_EQ(bar.menuButton()->geometry().right(), 412 - 8 - 1);

    // The switch sits where the demo expects it, left of the three buttons.
    const QPoint knob = bar.themeSwitch()->mapTo(&window, bar.themeSwitch()->rect().center());
    EXPECT_NEAR(knob.x(), 412 - 107, 2);
    // The centre of a QRect with an even height is rounded down, which is why it lies one above
    // 15.
    EXPECT_EQ(knob.y(), 15 - 1);
    const int titleWidth = bar.title()->width();
    Preferences::shared().setThemeSwitch(false);
    QTest::qWait(0);
    EXPECT_FALSE(bar.themeSwitch()->isVisible());
    // The title takes over the room the switch gave up: its width of 30 and the gap of 8 beside
    // it. The event loop turn above lets the strip lay itself out again first.
    EXPECT_EQ(bar.title()->width(), titleWidth + 30 + 8);
}

// A sheet whose first line is a pasted megabyte: its title is measured and
// painted as far as any window could show it, not shaped whole each time.
TEST(Title, AVeryLongTitleIsMeasuredAndPaintedOnlyAsFarAsItCanShow)
{
    // The first part alone fills the showable length, and the tail is made of other characters. If
    // the tail were measured or painted, the long title would differ from the one cut off there.
    const QString start = QStringLiteral("1+").repeated(Title::showableLength / 2);
    const QString whole = start + QStringLiteral("2+").repeated(200000);
    Title shown(Fonts::font(11, QFont::Medium), 32);
    Title cut(Fonts::font(11, QFont::Medium), 32);
    shown.resize(300, 20);
    cut.resize(300, 20);
    shown.setText(whole);
    cut.setText(start);
    // Only measuring and painting stop early; the title still hands back its full text.
    EXPECT_EQ(shown.text(), whole);
    EXPECT_EQ(shown.sizeHint(), cut.sizeHint());
    EXPECT_EQ(shown.grab().toImage(), cut.grab().toImage());

    // Never half a character.
    const QString emoji = QStringLiteral("\U0001F600");
    // The emoji takes two UTF-16 units, and after showableLength - 1 letters only one fits. It is
    // therefore dropped whole, and the result ends one unit short of the limit.
    EXPECT_EQ(Title::showable(QString(Title::showableLength - 1, u'a') + emoji + u'b'),
              QString(Title::showableLength - 1, u'a'));
    EXPECT_EQ(Title::showable(start), start);
}

TEST(WindowButtons, LitWhileKeyOrHoveredGreyWithoutMinimising)
{
    WindowButtons own;
    EXPECT_TRUE(own.lit(WindowButtons::Minimise));   // active until told otherwise
    EXPECT_FALSE(own.showsGlyph(WindowButtons::Close));

    // Built with false, the row cannot minimise: Close still works, while Minimise is disabled and
    // Zoom stays unlit although nothing has told the row that its window is inactive.
    WindowButtons settings(false);
    EXPECT_TRUE(settings.enabled(WindowButtons::Close));
    EXPECT_FALSE(settings.enabled(WindowButtons::Minimise));
    EXPECT_FALSE(settings.lit(WindowButtons::Zoom));
    // Three circles of 12 with two gaps of 8 between them make 52.
    EXPECT_EQ(own.sizeHint().width(), 3 * 12 + 2 * 8);
}

TEST(SheetWindow, TheFinderPanelLivesWhileTheFinderIsOpen)
{
    SheetFixture f(QStringLiteral("12"));
    int made = 0;
    // The factory belongs to the class and not to one window, so it has to be in place before the
    // finder opens. It counts its calls, which is how a needless second panel would be noticed.
    SheetWindow::setFinderPanel([&made](Sheet&, QWidget* parent) {
        ++made;
        return new QLabel(QStringLiteral("finder"), parent);
    });
    SheetWindow window(*f.sheet, Preferences::shared());
    window.resize(412, 296);
    window.show();

    // Made at once, so keys typed right after the shortcut reach it.
    f.sheet->setFinding(true);
    // A QPointer turns null when its widget is destroyed, so the end of the test can wait for the
    // panel's deletion without touching a dead object.
    QPointer<QWidget> panel = window.finderPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(0, SheetWindow::contentTop, 412, 296 - SheetWindow::contentTop));
    EXPECT_TRUE(panel->isVisible());

    // Closed and opened within one turn, the finder stays as it is.
    f.sheet->setFinding(false);
    f.sheet->setFinding(true);
    // Closing removes the panel only later, from the event loop. These two turns give a removal
    // left over from the brief close time to run, so the checks below would notice it.
    QTest::qWait(0);
    QTest::qWait(0);
    EXPECT_EQ(window.finderPanel(), panel);
    EXPECT_EQ(made, 1);

    f.sheet->setFinding(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.isNull(); }, TestSupport::hangMs));
    // The static factory holds a reference to the local `made`, so it must be cleared before this
    // function returns.
    SheetWindow::setFinderPanel({});
}

TEST(SheetDialogBoxes, OnlyTheDeleteButtonDeletes)
{
    const SheetDialogs::Question question{QStringLiteral("Delete \u201CRent\u201D?"),
                                          QStringLiteral("The sheet and everything on it go. This can't be undone."),
                                          QStringLiteral("Delete"), QStringLiteral("Cancel")};
    struct AnswerCase {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        bool deletes;
    };
    // Makes an answer that clicks the button with the given text. The inner lambda keeps its own
    // copy of the text because it is called long after press() has returned.
    const auto press = [](const QString& text) {
        return [text](QMessageBox& box) {
            for (QAbstractButton* b : box.buttons()) {
                if (b->text() == text)
                    b->click();
            }
        };
    };
    // The answers that use no button text must all count as a refusal: Return presses the default
    // button, which is Cancel, and Escape or closing the box must not delete either.
    const AnswerCase cases[] = {
        {"Return out of habit", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"closed from outside", [](QMessageBox& box) { box.close(); }, false},
        {"Cancel", press(QStringLiteral("Cancel")), false},
        {"Delete", press(QStringLiteral("Delete")), true},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList texts;
        // Answers the box once it is up; polls, as the box runs its own loop.
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The box may not exist yet or not be on the screen; the timer then simply tries again
            // 10 ms later.
            if (!box || !box->isVisible())
                return;
            // Stopped before answering, so the box gets one answer even if the event loop runs
            // again while it closes.
            answer.stop();
            // The texts are read before the answer because the box is only known to exist while
            // confirm() is running. A missing default or escape button gives an empty string,
            // which fails the comparison below instead of crashing.
            texts = {box->text(), box->informativeText(), box->defaultButton() ? box->defaultButton()->text() : QString(),
                     box->escapeButton() ? box->escapeButton()->text() : QString()};
            c.answer(*box);
        });
        // Has to start before confirm(), which does not return until the box is answered; the
        // timer fires inside the box's own loop.
        answer.start();
        SheetDialogBoxes dialogs;
        EXPECT_EQ(dialogs.confirm(question), c.deletes);
        // The two last entries are the default and the escape button. Both have to be Cancel, so
        // neither key can delete the sheet.
        EXPECT_EQ(texts, (QStringList{question.message, question.informativeText, QStringLiteral("Cancel"),
                                      QStringLiteral("Cancel")}));
    }
}

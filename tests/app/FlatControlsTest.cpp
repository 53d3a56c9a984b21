// SPDX-License-Identifier: MIT
#include "app/FlatControls.h"
#include "app/Swatch.h"
#include "editor/Look.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// A container of one known colour, so a control's translucency shows.
struct Stage {
    Stage()
    {
        // The fill paints the palette's Window colour, so this flag and the palette below work
        // together to give the blue that shows through a translucent control.
        widget.setAutoFillBackground(true);
        QPalette p = widget.palette();
        p.setColor(QPalette::Window, background);
        widget.setPalette(p);
        widget.resize(240, 60);
    }
    template <typename Control>
    Control* place(Control* control)
    {
        // The stage's widget becomes the parent and so the owner: tests create controls with new
        // and don't delete them, and the pointer is good only as long as the Stage lives.
        control->setParent(&widget);
        control->move(10, 10);
        control->resize(control->sizeHint());
        return control;
    }
    // The control's pixels as drawn over the container.
    QImage grab(const QWidget* control)
    {
        // The container is grabbed, not the control, because only then is the blue mixed into
        // translucent pixels. The control's geometry is in the container's coordinates, so pixel
        // (0, 0) of the result is the control's own top left corner.
        return widget.grab(control->geometry()).toImage();
    }

    QColor background = QColor(0, 0, 255);
    QWidget widget;
};

// Compares channel by channel and ignores alpha. With a tolerance of 2, (10, 10, 10) is near (12,
// 10, 8) but not (13, 10, 10).
bool near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The opaque colour seen when one colour is painted over another at an opacity. At 0.4, a channel
// of 100 over 255 gives 40 + 153 = 193; at opacity 1 the upper colour comes out unchanged.
QColor blend(const QColor& over, const QColor& under, qreal opacity)
{
    const auto mix = [&](int o, int u) { return int(std::lround(o * opacity + u * (1 - opacity))); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

// How many pixels are close to a colour.
int count(const QImage& image, const QColor& colour, int tolerance = 12)
{
    // A match is added as 1 and a miss as 0, so the total is a number of pixels and depends on the
    // size of the image handed in.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += near(image.pixelColor(x, y), colour, tolerance);
    return n;
}

} // namespace

TEST(FlatControls, ButtonFillsOutlineAndOpacity)
{
    const Look::Colours c = Look::colours();
    Stage stage;
    auto* button = stage.place(new FlatButton(QStringLiteral("Export Settings")));
    // The height hint is the font's line height plus 10, whatever the font: a line of 17 pixels
    // asks for 27.
    EXPECT_EQ(button->sizeHint().height() - QFontMetrics(button->font()).height(), 10);

    // The fill shows at the left padding's middle; the outline lies on the edge.
    const QPoint fill(4, button->height() / 2);
    // Row 0 at half the width lies on the top outline, well away from the corners.
    const QPoint edge(button->width() / 2, 0);
    QImage shown = stage.grab(button);
    EXPECT_TRUE(near(shown.pixelColor(fill), c.band)) << qPrintable(shown.pixelColor(fill).name());
    EXPECT_TRUE(near(shown.pixelColor(edge), c.rule)) << qPrintable(shown.pixelColor(edge).name());
    // Antialiased letters are mostly mixed shades, so the wide tolerance of 40 also accepts pixels
    // that are not quite the ink.
    EXPECT_GT(count(shown, c.ink, 40), 0);

    // setDown changes the look without a click. While down, the fill takes the colour that the
    // outline has at rest, and it is let up again so that the next steps start from the resting
    // look.
    button->setDown(true);
    EXPECT_TRUE(near(stage.grab(button).pixelColor(fill), c.rule));
    button->setDown(false);

    button->setEnabled(false);
    // Disabled, the button is drawn translucent, so the expected pixel is the resting fill mixed
    // with the blue stage and no colour of the theme itself.
    const QColor dimmed = stage.grab(button).pixelColor(fill);
    EXPECT_TRUE(near(dimmed, blend(c.band, stage.background, Flat::disabledOpacity))) << qPrintable(dimmed.name());

    // A destructive button writes in the title colour, an ordinary one never.
    button->setEnabled(true);
    // The same tolerance is used before and after the switch: zero here shows that the ordinary
    // ink does not pass for the title colour, which gives the count after it its meaning.
    EXPECT_EQ(count(stage.grab(button), c.title, 40), 0);
    button->setDestructive(true);
    EXPECT_GT(count(stage.grab(button), c.title, 40), 0);
}

TEST(FlatControls, CheckboxBoxFollowsItsState)
{
    const Look::Colours c = Look::colours();
    Stage stage;
    auto* box = stage.place(new FlatCheckbox(QStringLiteral("Keep on top")));
    // The spy has to be connected before the click, as it records only what is emitted from then
    // on.
    QSignalSpy toggled(box, &QAbstractButton::toggled);
    // Inside the outline at the box's left, clear of the tick.
    const QPoint inBox(2, box->height() / 2);
    EXPECT_TRUE(near(stage.grab(box).pixelColor(inBox), c.band));
    // The crop to the first 15 columns keeps the label out of the count, so only what is drawn in
    // the box can match.
    EXPECT_EQ(count(stage.grab(box).copy(0, 0, 15, box->height()), c.paper, 4), 0);

    // The click lands 3 pixels from the right end, far from the box, so this also shows that the
    // whole control toggles and not just its box.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 3, box->height() / 2));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(toggled.count(), 1);
    const QImage on = stage.grab(box);
    EXPECT_TRUE(near(on.pixelColor(inBox), c.answerInk));
    EXPECT_GT(count(on.copy(0, 0, 15, box->height()), c.paper, 4), 0);   // the tick

    // Disabling keeps the check: the expected colour is the checked fill, dimmed over the stage
    // just as the button's is.
    box->setEnabled(false);
    EXPECT_TRUE(near(stage.grab(box).pixelColor(inBox), blend(c.answerInk, stage.background, Flat::disabledOpacity)));
}

TEST(FlatControls, MenuShowsTheFirstMatchAndSetsTheChoice)
{
    Stage stage;
    // Two options share the value 1, so the label has to come from the first one in list order.
    auto* menu = stage.place(new FlatMenu({{QStringLiteral("Off"), 0},
                                           {QStringLiteral("On Hover"), 1},
                                           {QStringLiteral("Hover too"), 1},
                                           {QStringLiteral("Always"), 2}},
                                          1));
    EXPECT_EQ(menu->label(), QStringLiteral("On Hover"));
    const int wide = menu->sizeHint().width();
    // No option has the value 7. The selection is accepted all the same, the label becomes empty
    // and the width hint shrinks with it.
    menu->setSelection(7);
    EXPECT_EQ(menu->label(), QString());
    EXPECT_LT(menu->sizeHint().width(), wide);

    QSignalSpy activated(menu, &FlatMenu::activated);
    // The signal reports a choice made in the popup only: setting the selection from code, as in
    // the next line, must leave the count at 0.
    menu->setSelection(2);
    EXPECT_EQ(activated.count(), 0);
    // The click returns with the popup built, without waiting for a choice, which lets the test go
    // on to look at its actions.
    QTest::mouseClick(menu, Qt::LeftButton);
    ASSERT_NE(menu->menu(), nullptr);
    QStringList checked;
    for (QAction* item : menu->menu()->actions())
        if (item->isChecked())
            checked.append(item->text());
    EXPECT_EQ(checked, QStringList({"Always"}));
    // Triggering the action stands for picking the row. It has to update the selection and the
    // label and emit the new value once.
    menu->menu()->actions().at(0)->trigger();
    EXPECT_EQ(menu->selection(), QVariant(0));
    // An assertion that stops the test, because reading the first recorded signal below needs one
    // to exist.
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0), QVariant(0));
    EXPECT_EQ(menu->label(), QStringLiteral("Off"));
}

TEST(FlatControls, MenuMarksTheChosenOptionAloneAndNothingBeforeTheOthers)
{
    Stage stage;
    // One title for all: the rows differ only by what is drawn before it.
    const QString title = QStringLiteral("Same");
    auto* menu = stage.place(new FlatMenu({{title, 0}, {title, 1}, {title, 2}}, 1));
    // This test measures drawn rows, so the stage and then the popup have to be on screen and laid
    // out before the grab.
    stage.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage.widget, TestSupport::hangMs));
    QTest::mouseClick(menu, Qt::LeftButton);
    QMenu* popup = menu->menu();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup, TestSupport::hangMs));
    const QList<QAction*> items = popup->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[1]->isChecked());
    // The unchosen rows are not checkable at all, rather than checkable and unchecked, so that no
    // room for a mark is kept before their titles.
    EXPECT_FALSE(items[0]->isCheckable() || items[2]->isCheckable());

    // The columns of a row holding anything but the menu's own background,
    // inside the menu's frame.
    const QImage image = popup->grab().toImage();
    const auto inked = [&](QAction* item) {
        const QRect row = popup->actionGeometry(item).adjusted(3, 2, -3, -2);
        // The background is sampled at the row's right end at half height, which relies on nothing
        // being drawn there.
        const QColor paper = image.pixelColor(row.right(), row.center().y());
        QList<int> columns;
        for (int x = row.left(); x <= row.right(); ++x) {
            for (int y = row.top(); y <= row.bottom(); ++y) {
                const QColor c = image.pixelColor(x, y);
                // The differences of the three channels are summed: 30 + 30 + 30 = 90 still counts
                // as background, 31 + 30 + 30 = 91 is ink. Faint letter edges are left out this
                // way.
                if (std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green())
                        + std::abs(c.blue() - paper.blue()) > 90) {
                    columns.append(x);
                    // One inked pixel is enough. Leaving the column here lists it once, so the
                    // list stays ascending and its first entry is the leftmost ink.
                    break;
                }
            }
        }
        return columns;
    };
    const QList<int> first = inked(items[0]);
    const QList<int> chosen = inked(items[1]);
    const QList<int> last = inked(items[2]);
    // Two blank rows would compare equal below, and first() needs a list that isn't empty.
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(chosen.isEmpty());
    // The others show their title alone, where the chosen one shows it too,
    // after its mark.
    EXPECT_EQ(first, last);
    // Containment, not equality: the chosen row has the columns of its mark in addition to those
    // of the title.
    for (int x : first)
        EXPECT_TRUE(chosen.contains(x)) << x;
    EXPECT_LT(chosen.first(), first.first());
    // An open popup holds on to mouse and keyboard input, so it is closed before the test ends.
    popup->close();
}

TEST(FlatControls, FieldSubmitsOnReturnOnly)
{
    const Look::Colours c = Look::colours();
    Stage stage;
    auto* field = stage.place(new FlatField(QStringLiteral("Theme name")));
    field->resize(160, field->sizeHint().height());
    QSignalSpy submitted(field, &FlatField::submitted);
    // One key press per character; typing alone must not submit.
    QTest::keyClicks(field, "Dusk");
    EXPECT_EQ(submitted.count(), 0);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 1);
    // Submitting leaves the text in the field.
    EXPECT_EQ(field->text(), QStringLiteral("Dusk"));
    const QImage shown = stage.grab(field);
    // Four pixels from the right end of a field 160 wide, past the short text, so the plain fill
    // is read.
    EXPECT_TRUE(near(shown.pixelColor(field->width() - 4, field->height() / 2), c.band));
    EXPECT_TRUE(near(shown.pixelColor(field->width() / 2, 0), c.rule));
}

TEST(FlatControls, SwatchShowsItsColourAndTheLastOnePressedGetsThePanel)
{
    Stage stage;
    auto* first = stage.place(new Swatch(QStringLiteral("#D2574B")));
    auto* second = stage.place(new Swatch(QStringLiteral("not a colour")));
    // Both swatches are placed at (10, 10), where the second would cover the first. The first ends
    // at 10 + 36 = 46, so 60 leaves a gap.
    second->move(60, 10);
    EXPECT_EQ(first->toolTip(), QStringLiteral("#D2574B"));
    EXPECT_EQ(first->size(), QSize(36, 20));
    EXPECT_TRUE(near(stage.grab(first).pixelColor(18, 10), QColor(0xD2, 0x57, 0x4B), 0));
    // Text that can't be read as a colour shows as black. The tolerance of 0 asks for the exact
    // colour.
    EXPECT_TRUE(near(stage.grab(second).pixelColor(18, 10), Qt::black, 0));
    EXPECT_TRUE(near(stage.grab(first).pixelColor(18, 0), Look::rule()));

    QSignalSpy firstChosen(first, &Swatch::colourChosen);
    QSignalSpy secondChosen(second, &Swatch::colourChosen);
    QTest::mouseClick(first, Qt::LeftButton);
    QColorDialog* panel = ColourPanel::dialog();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_EQ(panel->currentColor(), QColor(0xD2, 0x57, 0x4B));
    EXPECT_EQ(firstChosen.count(), 0);   // opening on a colour changes nothing

    // Setting the dialog's colour in code emits its change signal as a user's choice does, so the
    // swatch hears of it while the dialog is still open.
    panel->setCurrentColor(QColor(0x11, 0x22, 0x33));
    ASSERT_EQ(firstChosen.count(), 1);
    EXPECT_EQ(firstChosen.at(0).at(0).toString(), QStringLiteral("#112233"));
    EXPECT_EQ(first->hex(), QStringLiteral("#112233"));

    QTest::mouseClick(second, Qt::LeftButton);
    // There is one dialog for both swatches. Pressing the second one redirects it, so the change
    // below must reach the second and leave the first at its single signal.
    EXPECT_EQ(ColourPanel::dialog(), panel);
    panel->setCurrentColor(QColor(0xaa, 0xbb, 0xcc));
    EXPECT_EQ(firstChosen.count(), 1);
    ASSERT_EQ(secondChosen.count(), 1);
    // The text form has upper case digits, unlike what QColor's own name() returns.
    EXPECT_EQ(secondChosen.at(0).at(0).toString(), QStringLiteral("#AABBCC"));
    panel->hide();
}

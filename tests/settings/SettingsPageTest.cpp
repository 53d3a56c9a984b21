// SPDX-License-Identifier: MIT
// The settings page's controls, offscreen: what each shows, what each
// writes to the settings file, and the page's colours in light and dark.
#include "SettingsPageFixture.h"

#include "app/LoginItem.h"
#include "app/SheetOpener.h"
#include "editor/Look.h"
#include "editor/Motion.h"
#include "model/Keys.h"
#include "model/SettingsDialogs.h"
#include "settings/NumberField.h"
#include "settings/PageParts.h"
#include "settings/Preview.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <unistd.h>

using Mode = Preferences::Mode;

namespace {

// Answers both file questions with the same preset path and records alerts instead of opening a
// window. Only an alert's message is kept; its second text is dropped.
class ScriptedDialogs : public SettingsDialogs {
public:
    std::optional<QString> exportLocation(const QString&) override { return location; }
    std::optional<QString> importLocation() override { return location; }
    void alert(const QString& message, const QString&) override { alerts.append(message); }

    // Used for export and import alike, so rewriting the file at this path between two clicks
    // changes what the import reads.
    std::optional<QString> location;
    QStringList alerts;
};

} // namespace

// Finds controls by object name or visible text and works them as a user would. The fixture's
// view() builds the page on first use, so whichever helper runs first creates it.
class SettingsPageTest : public SettingsPageFixture {
protected:
    // ASSERT macros need a function returning void, so a missing name is recorded with EXPECT and
    // null is returned.
    template <class T>
    T* control(const QString& name)
    {
        T* found = view().findChild<T*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    FlatButton* button(const QString& text)
    {
        // The search includes hidden buttons, which lets a test fetch "Delete Theme" and then ask
        // shown() whether it is on display. With equal texts the first one found wins.
        for (FlatButton* b : view().findChildren<FlatButton*>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    // Pulls the menu down and picks the option of that title.
    static void choose(FlatMenu* menu, const QString& title)
    {
        // The click comes first because the popup is read only afterwards. A failed ASSERT here
        // leaves this helper, not the test that called it.
        menu->click();
        ASSERT_TRUE(menu->menu());
        for (QAction* action : menu->menu()->actions())
            if (action->text() == title) {
                // trigger() picks the option without a mouse event on the popup, so the popup is
                // closed by hand afterwards.
                action->trigger();
                menu->menu()->close();
                return;
            }
        ADD_FAILURE() << "no option " << title.toStdString();
    }
    // isVisibleTo() asks whether the widget would be visible if the page were, so this also works
    // in tests that never show the page. A null widget counts as not shown.
    bool shown(QWidget* widget) { return widget && widget->isVisibleTo(&view()); }
    void show()
    {
        view().resize(420, 2400);
        view().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view(), TestSupport::hangMs));
    }
};

TEST_F(SettingsPageTest, SevenSectionsWithARuleUnderEachButTheLast)
{
    show();
    QStringList titles;
    // The headings share one object name, so this returns them all and the comparison below covers
    // their order as well as their texts.
    const QList<ThemedLabel*> headings = view().findChildren<ThemedLabel*>(QStringLiteral("section title"));
    for (const ThemedLabel* heading : headings)
        titles.append(heading->text());
    EXPECT_EQ(titles, (QStringList{"THEME", "WINDOW", "NAMES", "CURSOR", "OPEN RECKONETTE", "COMMAND LINE", "SETTINGS FILE"}));
    // Ends the test on a wrong count, so headings.last() below is never called on an empty list.
    ASSERT_EQ(headings.size(), 7);
    const QImage page = view().widget()->grab().toImage();
    for (const ThemedLabel* heading : headings) {
        SCOPED_TRACE(heading->text().toStdString());
        // These coordinates are relative to the section's parent and are used directly as pixels
        // of the grabbed page. That holds while sections sit directly in the page widget and the
        // image has one pixel per unit.
        const QRect section = heading->parentWidget()->geometry();
        // QRect::bottom() is the last row inside the section. A section with top 0 and height 100
        // has bottom 99, so the rule is expected on row 111 and row 110 must still be paper. Under
        // the last section, row 111 must be paper too.
        const QColor wanted = heading == headings.last() ? Look::paper() : Look::rule();
        EXPECT_EQ(page.pixelColor(section.center().x(), section.bottom() + 12), wanted);
        EXPECT_EQ(page.pixelColor(section.center().x(), section.bottom() + 11), Look::paper());
    }
}

TEST_F(SettingsPageTest, TheThemeSectionShowsWhatTheModeAndTheWornThemeAllow)
{
    auto* theme = control<FlatMenu>(QStringLiteral("theme"));
    auto* light = control<FlatMenu>(QStringLiteral("light theme"));
    EXPECT_EQ(theme->label(), QStringLiteral("Automatic"));
    EXPECT_EQ(theme->options().size(), 6);
    EXPECT_TRUE(shown(light));
    EXPECT_FALSE(shown(button(QStringLiteral("Delete Theme"))));

    // Picking a theme by name leaves Automatic: the mode becomes Light and the separate light
    // theme menu goes away until Automatic is picked again.
    choose(theme, QStringLiteral("Catppuccin Latte"));
    EXPECT_EQ(m_prefs.mode(), Mode::Light);
    EXPECT_EQ(theme->label(), QStringLiteral("Catppuccin Latte"));
    EXPECT_FALSE(shown(light));
    EXPECT_EQ(view().preview()->theme().name, QStringLiteral("Catppuccin Latte"));
    choose(theme, QStringLiteral("Automatic"));
    EXPECT_TRUE(shown(light));
    // While the mode is Automatic this menu changes only the light theme's name; the mode stays
    // System.
    choose(light, QStringLiteral("Catppuccin Frappé"));
    EXPECT_EQ(m_prefs.lightName(), QStringLiteral("Catppuccin Frappé"));
    EXPECT_EQ(m_prefs.mode(), Mode::System);

    // A name that names no theme: the menu shows no title, the preview the default.
    m_prefs.setLightName(QStringLiteral("Gone"));
    m_prefs.setMode(Mode::Light);
    EXPECT_EQ(theme->label(), QString());
    EXPECT_EQ(view().preview()->theme().name, QStringLiteral("reckonette Light"));

    // A user's theme worn can be deleted; the light choice falls back.
    m_prefs.setCustom({SettingsPageFixture::theme(QStringLiteral("Mine"), false)});
    m_prefs.setLightName(QStringLiteral("Mine"));
    EXPECT_EQ(theme->options().size(), 7);
    ASSERT_TRUE(shown(button(QStringLiteral("Delete Theme"))));
    EXPECT_TRUE(button(QStringLiteral("Delete Theme"))->isDestructive());
    // One click removes the theme and resets the light name to the default, while the mode stays
    // Light. The button then hides, because the theme now worn is not the user's.
    button(QStringLiteral("Delete Theme"))->click();
    EXPECT_TRUE(m_prefs.custom().isEmpty());
    EXPECT_EQ(m_prefs.lightName(), QStringLiteral("reckonette Light"));
    EXPECT_EQ(m_prefs.mode(), Mode::Light);
    EXPECT_EQ(view().preview()->theme().name, QStringLiteral("reckonette Light"));
    EXPECT_FALSE(shown(button(QStringLiteral("Delete Theme"))));
}

TEST(NumberFieldRule, CommitsFiniteWholeSizedNumbersFrom200)
{
    // The large values fail at different limits: 1e400 overflows a double, while 1e300 fits one
    // but no 64-bit integer. 9.3e18 lies just above the largest signed 64-bit integer, about
    // 9.22e18, and 1e15 is well inside it. Spaces, units and digit grouping are refused rather
    // than trimmed.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"640", 640}, {"200", 200}, {"640.7", 640.7}, {"+640", 640}, {"6.4e2", 640}, {"0640", 640},
        {"199", std::nullopt}, {"199.99", std::nullopt}, {" 640", std::nullopt}, {"640 ", std::nullopt},
        {"", std::nullopt}, {"abc", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"1e300", std::nullopt}, {"1e400", std::nullopt}, {"9.3e18", std::nullopt}, {"1,000", std::nullopt},
        {"-640", std::nullopt}, {"+-640", std::nullopt}, {"640px", std::nullopt}, {"1e15", 1e15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberField::accepted(QString::fromUtf8(c.text)), c.value) << c.text;
    // The fraction is cut, not rounded: 640.9 shows as 640. Large values appear in plain digits,
    // without an exponent.
    EXPECT_EQ(NumberField::shown(640.9), QStringLiteral("640"));
    EXPECT_EQ(NumberField::shown(1e15), QStringLiteral("1000000000000000"));
}

TEST_F(SettingsPageTest, TheSizeFieldsCommitOnReturnAndPutTheValueBackOtherwise)
{
    show();
    auto* width = control<NumberField>(QStringLiteral("width"));
    auto* height = control<NumberField>(QStringLiteral("height"));
    EXPECT_EQ(width->text(), QStringLiteral("412"));
    EXPECT_EQ(height->text(), QStringLiteral("296"));
    // setText() alone commits nothing; the Return key is what makes the field read its text.
    const auto enter = [](NumberField* field, const QString& text) {
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    enter(width, QStringLiteral("640.7"));
    // The setting keeps the fraction although the field shows only 640, so the field's text is not
    // a full copy of the stored value.
    EXPECT_EQ(m_prefs.windowSize(), QSizeF(640.7, 296));
    EXPECT_EQ(width->text(), QStringLiteral("640"));
    EXPECT_TRUE(settingsFile().contains("640.7"));
    // The version rises when a setting is written, so an equal number after the refused 199 shows
    // that nothing was written, not even the old value again.
    const int before = m_prefs.version();
    enter(height, QStringLiteral("199"));
    EXPECT_EQ(height->text(), QStringLiteral("296"));
    EXPECT_EQ(m_prefs.version(), before);
    // The same value typed another way stays as typed.
    enter(height, QStringLiteral("0296"));
    EXPECT_EQ(height->text(), QStringLiteral("0296"));
    // A change from elsewhere shows at once; leaving a field commits nothing.
    m_prefs.setWindowSize(QSizeF(500, 420));
    EXPECT_EQ(width->text(), QStringLiteral("500"));
    EXPECT_EQ(height->text(), QStringLiteral("420"));
    width->setText(QStringLiteral("900"));
    height->setFocus();
    EXPECT_EQ(m_prefs.windowSize(), QSizeF(500, 420));
}

TEST_F(SettingsPageTest, TheSizeButtonsUseAndApplyTheSheetWindow)
{
    // The motion scale and the sheet window are shared by the whole process, so the last two lines
    // of the test put both back.
    Motion::setScale(0);
    QWidget sheet;
    // The position matters as well as the size: after Resize Now the top left corner must still be
    // at (100, 120).
    sheet.setGeometry(100, 120, 412, 296);
    SheetOpener::setWindow(nullptr);
    const int before = m_prefs.version();
    button(QStringLiteral("Use Current Size"))->click();
    button(QStringLiteral("Resize Now"))->click();
    EXPECT_EQ(m_prefs.version(), before);   // no window: nothing at all

    SheetOpener::setWindow(&sheet);
    sheet.resize(500, 420);
    button(QStringLiteral("Use Current Size"))->click();
    EXPECT_EQ(m_prefs.windowSize(), QSizeF(500, 420));
    EXPECT_EQ(control<NumberField>(QStringLiteral("width"))->text(), QStringLiteral("500"));

    // A height of 1e15 does not fit an int, so it has to be limited before it reaches the widget.
    // Only the window is limited; the stored size must stay 1e15.
    m_prefs.setWindowSize(QSizeF(600, 1e15));   // far beyond any screen
    button(QStringLiteral("Resize Now"))->click();
    // The new size may arrive after the click has returned, so the test waits for it instead of
    // reading it at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.width() == 600; }, TestSupport::hangMs));
    EXPECT_EQ(sheet.pos(), QPoint(100, 120));
    // The resulting height depends on the screen the test runs on, so only its lower and upper
    // limits are checked.
    EXPECT_GE(sheet.height(), SheetOpener::minimumSize.height());
    EXPECT_LE(sheet.height(), sheet.screen()->availableGeometry().height());
    EXPECT_EQ(m_prefs.windowSize(), QSizeF(600, 1e15));
    // sheet is a local variable, so the opener must let go of it before the test returns.
    SheetOpener::setWindow(nullptr);
    Motion::setScale(1);
}

TEST_F(SettingsPageTest, TheTextSizeStepsWithinItsBoundsAndWritesEveryPress)
{
    auto* label = control<ThemedLabel>(QStringLiteral("text size"));
    EXPECT_EQ(label->text(), QStringLiteral("13 pt"));
    auto* smaller = control<FlatButton>(QStringLiteral("smaller"));
    auto* bigger = control<FlatButton>(QStringLiteral("bigger"));
    EXPECT_EQ(smaller->toolTip(), QStringLiteral("Smaller (Ctrl+-)"));
    EXPECT_EQ(bigger->toolTip(), QStringLiteral("Bigger (Ctrl++)"));
    // At one point a press, 13 reaches 9 on the fourth click. The fifth leaves the size at 9 but
    // must still raise the version by one.
    for (int i = 0; i < 5; ++i) {
        const int before = m_prefs.version();
        smaller->click();
        EXPECT_EQ(m_prefs.version(), before + 1);
    }
    EXPECT_EQ(m_prefs.fontSize(), 9);
    EXPECT_EQ(label->text(), QStringLiteral("9 pt"));
    // A fractional size is shown cut to 31. Two presses from 31.5 must then end at 32, the upper
    // bound, rather than go past it.
    m_prefs.setFontSize(31.5);
    EXPECT_EQ(label->text(), QStringLiteral("31 pt"));
    bigger->click();
    bigger->click();
    EXPECT_EQ(m_prefs.fontSize(), 32);
}

TEST_F(SettingsPageTest, MenusAndTogglesWriteTheirSettings)
{
    auto* lines = control<FlatMenu>(QStringLiteral("line numbers"));
    EXPECT_EQ(lines->label(), QStringLiteral("Off"));
    choose(lines, QStringLiteral("On hover"));
    EXPECT_EQ(m_prefs.lineNumbers(), Preferences::LineNumbers::Hover);

    auto* sign = control<FlatMenu>(QStringLiteral("naming sign"));
    QStringList titles;
    for (const FlatMenu::Option& option : sign->options())
        titles.append(option.title);
    EXPECT_EQ(titles, (QStringList{"price := 5", "price: 5", "price = 5"}));
    EXPECT_EQ(sign->label(), QStringLiteral("price := 5"));
    choose(sign, QStringLiteral("price: 5"));
    // The file holds the sign itself, not the menu's title "price: 5".
    EXPECT_TRUE(settingsFile().contains("\"nameSign\": \":\""));

    auto* onTop = control<Toggle>(QStringLiteral("on top"));
    // Checks both directions: the click must reach the preference, and the preference changed from
    // code must reach the box.
    onTop->box()->click();
    EXPECT_TRUE(m_prefs.onTop());
    m_prefs.setOnTop(false);
    EXPECT_FALSE(onTop->isChecked());
    // A click on the label is a click on the box.
    QTest::mouseClick(onTop->label(), Qt::LeftButton);
    EXPECT_TRUE(m_prefs.onTop());
}

TEST_F(SettingsPageTest, KeepRunningWaitsForAShortcutAndTheLoginNoteSaysWhy)
{
    auto* running = control<Toggle>(QStringLiteral("keep running"));
    auto* note = control<ThemedLabel>(QStringLiteral("login note"));
    EXPECT_FALSE(running->isEnabled());
    EXPECT_TRUE(running->isChecked());   // its value stays while it waits
    EXPECT_FALSE(shown(note));
    m_prefs.setHotkey(Shortcut{49, Keys::command | Keys::option});
    EXPECT_TRUE(running->isEnabled());
    EXPECT_TRUE(shown(note));
    EXPECT_EQ(note->text(), QStringLiteral("With a shortcut set, Ctrl+Q puts reckonette away and Ctrl+Alt+Q quits it."));
    EXPECT_EQ(note->role(), ThemedLabel::Role::Soft);
    // The note needs both the shortcut and this setting, so switching the setting off hides it
    // even though the shortcut is still there.
    running->box()->click();
    EXPECT_FALSE(m_prefs.stayInBackground());
    EXPECT_FALSE(shown(note));
    m_prefs.setHotkey(std::nullopt);
}

TEST_F(SettingsPageTest, OpenAtLoginShowsWhatTheDesktopWillDo)
{
    auto* login = control<Toggle>(QStringLiteral("open at login"));
    auto* note = control<ThemedLabel>(QStringLiteral("login note"));
    EXPECT_FALSE(login->isChecked());
    login->box()->click();
    // The file on disk is what counts as being on, so each click is checked against it as well as
    // against the toggle.
    EXPECT_TRUE(QFile::exists(LoginItem::filePath()));
    EXPECT_TRUE(login->isChecked());
    login->box()->click();
    EXPECT_FALSE(QFile::exists(LoginItem::filePath()));

    // The autostart folder cannot be made: the toggle stays off and says why.
    const QString folder = QFileInfo(LoginItem::filePath()).path();
    // A plain file takes the folder's name, so creating the folder fails whatever rights the test
    // runs with.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(TestSupport::writeFile(folder, "in the way"));
    login->box()->click();
    EXPECT_FALSE(login->isChecked());
    ASSERT_TRUE(shown(note));
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("Couldn't change that: ")));
    EXPECT_EQ(note->role(), ThemedLabel::Role::Title);
    // With the obstacle gone the next click succeeds, which must also clear the earlier error from
    // the note.
    QFile::remove(folder);
    login->box()->click();
    EXPECT_FALSE(shown(note));
    // Switches the item off again, so the entry made by the click before is not left behind.
    login->box()->click();
}

TEST_F(SettingsPageTest, TheCommandLineCaptionFollowsTheInstaller)
{
    const QString usage = QStringLiteral("calc \"20 kg in lb\" in a terminal answers 44.0925 lb.");
    auto* install = control<Toggle>(QStringLiteral("install calc"));
    auto* note = control<ThemedLabel>(QStringLiteral("command note"));
    EXPECT_FALSE(install->isChecked());
    EXPECT_EQ(note->text(), usage);

    // The same path the fixture gives the installer. The expected captions still say
    // /usr/local/bin/calc, so they do not follow the configured link.
    const QString link = m_dir.filePath(QStringLiteral("bin/calc"));
    ASSERT_TRUE(TestSupport::writeFile(link, "other"));
    show();   // coming into view reads the link again
    EXPECT_EQ(note->text(), QStringLiteral("Something else is already at /usr/local/bin/calc, so it is left alone."));
    EXPECT_EQ(note->role(), ThemedLabel::Role::Soft);
    // The same finding now answers a click, so it turns from a soft remark into an error in the
    // Title role. The empty run list shows that the refusal comes before any privileged command.
    install->box()->click();
    EXPECT_FALSE(install->isChecked());
    EXPECT_EQ(note->text(), QStringLiteral("Something else is already at /usr/local/bin/calc."));
    EXPECT_EQ(note->role(), ThemedLabel::Role::Title);
    EXPECT_TRUE(m_runs.isEmpty());

    // The password given, the link is ours and the box on.
    QFile::remove(link);
    // The fixture's run callback calls this before it returns its outcome, so the link exists by
    // the time the installer looks again. It points at the script path from the fixture's setup,
    // which is how the link is recognised as its own.
    m_act = [&link](const QStringList&) {
        ::symlink("/opt/reckonette/share/reckonette/calc", QFile::encodeName(link).constData());
    };
    install->box()->click();
    EXPECT_EQ(m_runs.size(), 1);
    EXPECT_TRUE(install->isChecked());
    EXPECT_EQ(note->text(), usage);
    EXPECT_EQ(note->role(), ThemedLabel::Role::Soft);

    // A failure shows in the labels' colour in place of the usage.
    m_act = nullptr;
    m_outcome = {true, 1, QStringLiteral("rm: cannot remove: Read-only file system")};
    install->box()->click();
    // The second entry shows that the removal was really attempted, unlike the refused click
    // earlier.
    EXPECT_EQ(m_runs.size(), 2);
    EXPECT_TRUE(install->isChecked());
    EXPECT_EQ(note->text(), QStringLiteral("rm: cannot remove: Read-only file system"));
    EXPECT_EQ(note->role(), ThemedLabel::Role::Title);
}

TEST_F(SettingsPageTest, ExportAndImportGoThroughTheSettingsFile)
{
    ScriptedDialogs dialogs;
    // Builds the page before setDialogs(), so the scripted dialogs are the last ones installed.
    view();
    m_prefs.setDialogs(&dialogs);
    m_prefs.setFontSize(20);
    dialogs.location = m_dir.filePath(QStringLiteral("out/reckonette Settings.json"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("out")));
    button(QStringLiteral("Export…"))->click();
    QFile exported(*dialogs.location);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // The export must equal the settings file byte for byte, so reading the settings back is not
    // enough to pass.
    EXPECT_EQ(exported.readAll(), settingsFile());

    // Moves the size away from the exported 20, so that the import has something to restore.
    m_prefs.setFontSize(12);
    button(QStringLiteral("Import…"))->click();
    EXPECT_EQ(m_prefs.fontSize(), 20);
    EXPECT_EQ(control<ThemedLabel>(QStringLiteral("text size"))->text(), QStringLiteral("20 pt"));
    ASSERT_TRUE(TestSupport::writeFile(*dialogs.location, "not settings"));
    button(QStringLiteral("Import…"))->click();
    // The list holds every alert since the start, so this single entry also shows that the export
    // and the first import raised none.
    EXPECT_EQ(dialogs.alerts, QStringList{QStringLiteral("That file isn't reckonette settings")});
    // The preferences outlive the local dialogs object, so the pointer is cleared before it goes
    // out of scope.
    m_prefs.setDialogs(nullptr);
}

namespace {

// Adds up the differences of red, green and blue and ignores alpha. Equal colours give 0, black
// against white 765.
int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The pixel of `area` nearest to `colour`, as a distance.
int nearest(const QImage& image, const QRect& area, const QColor& colour)
{
    // Starts at the largest possible distance, which is also the result for an empty area. Both
    // loops include their end because bottom() and right() are the last pixels inside a QRect.
    int best = 3 * 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::min(best, distance(image.pixelColor(x, y), colour));
    return best;
}

} // namespace

TEST(SettingsPageLook, TitlesAndControlsWearTheThemeInLightAndDark)
{
    QTemporaryDir dir;
    CommandLineTool::Setup setup;
    setup.link = dir.filePath(QStringLiteral("calc"));
    CommandLineTool tool(setup);
    // Look::colours() takes no preferences as argument, so the mode is set on the shared ones and
    // the page is built over them too.
    Preferences& shared = Preferences::shared();
    QColor papers[2];
    for (const Mode mode : {Mode::Light, Mode::Dark}) {
        SCOPED_TRACE(mode == Mode::Light ? "light" : "dark");
        shared.setMode(mode);
        // Delivers the queued change of appearance first; otherwise the colours read next could
        // still belong to the previous mode.
        QCoreApplication::sendPostedEvents();
        const Look::Colours c = Look::colours();
        // Light goes to index 0 and dark to 1. The comparison after the loop makes sure the two
        // passes really had different colours.
        papers[mode == Mode::Dark] = c.paper;
        SettingsView view(shared, tool);
        view.resize(420, 2400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, TestSupport::hangMs));
        const QImage page = view.widget()->grab().toImage();
        EXPECT_EQ(page.pixelColor(2, 2), c.paper);

        const auto* title = view.findChild<ThemedLabel*>(QStringLiteral("section title"));
        const QRect titleArea(title->mapTo(view.widget(), QPoint(0, 0)), title->size());
        // Smoothed glyph edges blend with the paper, so text is judged by its closest pixel within
        // a distance of 12. The second check rules out a title drawn in ink.
        EXPECT_LE(nearest(page, titleArea, c.soft), 12);
        EXPECT_GT(nearest(page, titleArea, c.ink), 12);

        // The title-bar switch is on by default: its box is filled with the answers' colour.
        const FlatCheckbox* box = nullptr;
        for (const Toggle* toggle : view.findChildren<Toggle*>())
            if (toggle->label()->text().startsWith(QStringLiteral("Show the light and dark switch")))
                box = toggle->box();
        // The loop above leaves the pointer null when no label matches, so the test stops here
        // before using it.
        ASSERT_TRUE(box);
        const QPoint boxAt = box->mapTo(view.widget(), QPoint(2, box->height() / 2));
        EXPECT_EQ(page.pixelColor(boxAt), c.answerInk);
        // A menu on the band colour, its title in ink.
        const auto* menu = view.findChild<FlatMenu*>(QStringLiteral("theme"));
        EXPECT_EQ(page.pixelColor(menu->mapTo(view.widget(), QPoint(3, menu->height() / 2))), c.band);
        const QRect menuArea(menu->mapTo(view.widget(), QPoint(0, 0)), menu->size());
        EXPECT_LE(nearest(page, menuArea, c.ink), 12);
        // The toggle's label in ink.
        EXPECT_LE(nearest(page, QRect(box->mapTo(view.widget(), QPoint(20, 0)), QSize(200, box->height())), c.ink), 12);
    }
    EXPECT_NE(papers[0], papers[1]);
    // The shared mode outlasts this test, so it is set back and the queued change delivered before
    // another test runs.
    shared.setMode(Mode::System);
    QCoreApplication::sendPostedEvents();
}

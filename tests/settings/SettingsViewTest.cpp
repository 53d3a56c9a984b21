// SPDX-License-Identifier: MIT
// The settings page's theme choices as the settings file sees them: the
// Theme menu, the theme worn, the light and dark lists, customising and
// renaming, and the note under "Open at login".
#include "SettingsPageFixture.h"

#include "app/Swatch.h"
#include "settings/PageParts.h"
#include "settings/Preview.h"
#include "settings/ThemeEditor.h"
#include "support/TestSupport.h"

#include <QTest>

using Mode = Preferences::Mode;
using Scheme = Appearance::Scheme;

namespace {

// Built-in theme names as the settings store them. Names are matched exactly, so the capitals and
// the é in Frappé are part of the value.
const QString reckonetteLight = QStringLiteral("reckonette Light");
const QString latte = QStringLiteral("Catppuccin Latte");
const QString frappe = QStringLiteral("Catppuccin Frappé");
const QString macchiato = QStringLiteral("Catppuccin Macchiato");
const QString mocha = QStringLiteral("Catppuccin Mocha");

// Keeps the options' order, so comparing the result checks the sorting as well as the contents.
// Only the title is taken; the option's value is checked separately.
QStringList titles(const QList<FlatMenu::Option>& options)
{
    QStringList list;
    for (const FlatMenu::Option& option : options)
        list.append(option.title);
    return list;
}

// The names in stored order, which shows that a copy is added at the end and that a rename leaves
// the theme in its place.
QStringList customNames(const Preferences& prefs)
{
    QStringList list;
    for (const Theme& theme : prefs.custom())
        list.append(theme.name);
    return list;
}

} // namespace

using SettingsViewTest = SettingsPageFixture;

// Choosing a theme stores its name on the side it belongs to, light or dark, and sets the mode to
// that side, leaving the other name alone. From System with reckonette Light and Mocha, choosing
// Latte gives the light name Latte, the dark name still Mocha and the mode Light. The automatic
// value changes the mode alone, and a name that matches no theme changes nothing.
TEST_F(SettingsViewTest, TheThemeMenuChoosesATheme)
{
    const struct {
        const char* name;
        Mode mode;
        QString value;
        Mode wantMode;
        QString wantLight;
        QString wantDark;
        // How far version() moves. Where it is 2, both the name and the mode differ from their
        // starting values; following the desktop changes just the mode, so it moves by 1.
        int writes;
    } cases[] = {
        {"a light theme", Mode::System, latte, Mode::Light, latte, mocha, 2},
        {"a dark theme whatever the desktop", Mode::Light, frappe, Mode::Dark, reckonetteLight, frappe, 2},
        {"a user's theme", Mode::Dark, QStringLiteral("Mine"), Mode::Light, QStringLiteral("Mine"), mocha, 2},
        {"following the desktop keeps both names", Mode::Dark, SettingsView::automaticValue, Mode::System,
         reckonetteLight, mocha, 1},
        {"a name of no theme", Mode::Light, QStringLiteral("Gone"), Mode::Light, reckonetteLight, mocha, 0},
        {"letter case counts", Mode::Light, QStringLiteral("catppuccin latte"), Mode::Light, reckonetteLight, mocha, 0},
    };
    // Set once for all rows, since choosing a theme never alters the list of custom ones. Mine is
    // a light theme, so choosing it while the mode is Dark must switch the mode to Light.
    m_prefs.setCustom({theme(QStringLiteral("Mine"), false)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_prefs.setLightName(reckonetteLight);
        m_prefs.setDarkName(mocha);
        m_prefs.setMode(c.mode);
        // Read after the three setters above, so that their own writes don't count.
        const int before = m_prefs.version();
        view().setChoice(c.value);
        EXPECT_EQ(m_prefs.mode(), c.wantMode);
        EXPECT_EQ(m_prefs.lightName(), c.wantLight);
        EXPECT_EQ(m_prefs.darkName(), c.wantDark);
        EXPECT_EQ(m_prefs.version() - before, c.writes);
        // The menu shows the automatic entry under System, and otherwise the name stored for the
        // side in force. After a refused name such as Gone it therefore still shows reckonette
        // Light.
        EXPECT_EQ(view().choice(), c.wantMode == Mode::System ? SettingsView::automaticValue
                                   : c.wantMode == Mode::Light ? c.wantLight
                                                               : c.wantDark);
    }
}

// Under System the desktop picks which of the two names is worn; under Light or Dark the desktop
// is ignored. The dark name isn't set here, so the rows that wear Mocha rely on the one the
// preferences start with.
TEST_F(SettingsViewTest, TheWornThemeFollowsTheModeAndTheDesktop)
{
    const struct {
        Mode mode;
        Scheme desktop;
        QString light;
        QString worn;
    } cases[] = {
        {Mode::System, Scheme::Light, reckonetteLight, reckonetteLight},
        {Mode::System, Scheme::Dark, reckonetteLight, mocha},
        {Mode::Light, Scheme::Dark, latte, latte},
        {Mode::Dark, Scheme::Light, latte, mocha},
        // A dark theme chosen for the light appearance is worn under it.
        {Mode::System, Scheme::Light, frappe, frappe},
        // A name of no theme (a hand-edited file) wears the default.
        {Mode::Light, Scheme::Light, QStringLiteral("Gone"), reckonetteLight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.worn.toStdString());
        m_prefs.setLightName(c.light);
        m_prefs.setMode(c.mode);
        // The page is not reset between rows, so from the second row on it has to follow a change
        // of names, mode and desktop while it is alive.
        desktopIs(c.desktop);
        EXPECT_EQ(view().worn().name, c.worn);
    }
}

// Both lists hold every theme, and the argument only decides which kind leads: false puts the
// light ones first, true the dark ones. Within a kind the built-in themes come before the user's.
// Night is stored before Day, yet in the light list Day stands third, right after Latte, and Night
// comes last.
TEST_F(SettingsViewTest, TheLightAndDarkListsPutTheirOwnKindFirst)
{
    EXPECT_EQ(titles(view().names(false)), (QStringList{reckonetteLight, latte, frappe, macchiato, mocha}));
    EXPECT_EQ(titles(view().names(true)), (QStringList{frappe, macchiato, mocha, reckonetteLight, latte}));
    m_prefs.setCustom({theme(QStringLiteral("Night"), true), theme(QStringLiteral("Day"), false)});
    EXPECT_EQ(titles(view().names(false)),
              (QStringList{reckonetteLight, latte, QStringLiteral("Day"), frappe, macchiato, mocha, QStringLiteral("Night")}));
    EXPECT_EQ(titles(view().names(true)),
              (QStringList{frappe, macchiato, mocha, QStringLiteral("Night"), reckonetteLight, latte, QStringLiteral("Day")}));
    // The value handed back by a picked option is the theme's name, the same string that the
    // preferences store.
    for (const FlatMenu::Option& option : view().names(true))
        EXPECT_EQ(option.value.toString(), option.title);
}

// Customising works on the theme worn at that moment. A built-in one is copied under its name plus
// "Copy", the copy joins the end of the custom list, and the light or dark name that pointed at
// the original now points at the copy. With System on a dark desktop, Mocha is worn, so the dark
// name becomes "Catppuccin Mocha Copy" while the light name and the mode stay. A user's own theme
// is opened as it is, with no copy.
TEST_F(SettingsViewTest, CustomisingCopiesABuiltInThemeAndEditsAUsersOwn)
{
    const struct {
        const char* name;
        Mode mode;
        Scheme desktop;
        QString light;
        QString dark;
        // The whole list in order, so that a stray extra copy fails the row too.
        QStringList customsAfter;
        QString editing;
        QString wantLight;
        QString wantDark;
        Mode wantMode;
    } cases[] = {
        {"following a dark desktop", Mode::System, Scheme::Dark, reckonetteLight, mocha,
         {QStringLiteral("Mine"), QStringLiteral("Catppuccin Mocha Copy")}, QStringLiteral("Catppuccin Mocha Copy"),
         reckonetteLight, QStringLiteral("Catppuccin Mocha Copy"), Mode::System},
        {"following a light desktop", Mode::System, Scheme::Light, latte, mocha,
         {QStringLiteral("Mine"), QStringLiteral("Catppuccin Latte Copy")}, QStringLiteral("Catppuccin Latte Copy"),
         QStringLiteral("Catppuccin Latte Copy"), mocha, Mode::System},
        {"a light theme chosen", Mode::Light, Scheme::Dark, latte, mocha,
         {QStringLiteral("Mine"), QStringLiteral("Catppuccin Latte Copy")}, QStringLiteral("Catppuccin Latte Copy"),
         QStringLiteral("Catppuccin Latte Copy"), mocha, Mode::Light},
        {"the user's own theme", Mode::Light, Scheme::Light, QStringLiteral("Mine"), mocha, {QStringLiteral("Mine")},
         QStringLiteral("Mine"), QStringLiteral("Mine"), mocha, Mode::Light},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the page of the row before, which still has its editor open on that row's theme.
        m_view.reset();
        // Also removes the copy made by the previous row. Two rows customise Latte, and with the
        // first copy still stored the second would be given a number.
        m_prefs.setCustom({theme(QStringLiteral("Mine"), false)});
        m_prefs.setLightName(c.light);
        m_prefs.setDarkName(c.dark);
        m_prefs.setMode(c.mode);
        desktopIs(c.desktop);
        view().customise();
        EXPECT_EQ(customNames(m_prefs), c.customsAfter);
        EXPECT_EQ(view().editing(), c.editing);
        // The name field starts out with the name of the theme being edited.
        EXPECT_EQ(view().name(), c.editing);
        EXPECT_EQ(m_prefs.lightName(), c.wantLight);
        EXPECT_EQ(m_prefs.darkName(), c.wantDark);
        EXPECT_EQ(m_prefs.mode(), c.wantMode);
        // isVisibleTo() asks whether the widget would show if the page did, so the check holds
        // even when the page itself is not on the screen. The editor and the preview take turns.
        EXPECT_TRUE(view().themeEditor()->isVisibleTo(&view()));
        EXPECT_FALSE(view().preview()->isVisibleTo(&view()));
    }
}

// The first copy of Mocha gets the plain "Copy" ending; a second one finds that name taken and
// ends in "Copy 2".
TEST_F(SettingsViewTest, ACopyTakesTheFirstFreeNumber)
{
    m_prefs.setMode(Mode::Dark);
    view().customise();
    view().done();
    // After the first round the dark name is the copy. Going back to the built-in theme is what
    // makes the next customise() copy again instead of opening the existing copy.
    view().setChoice(mocha);
    view().customise();
    EXPECT_EQ(customNames(m_prefs),
              (QStringList{QStringLiteral("Catppuccin Mocha Copy"), QStringLiteral("Catppuccin Mocha Copy 2")}));
    // The copy is worn now: customising again edits it.
    view().done();
    view().customise();
    EXPECT_EQ(m_prefs.custom().size(), 2);
    EXPECT_EQ(view().editing(), QStringLiteral("Catppuccin Mocha Copy 2"));
}

// The name is trimmed first and then judged: an empty, unchanged or taken one is refused. "  Mine
// " trims to "Mine", which is no change. Taken means equal to a built-in name or to another custom
// theme's, letter case included, so "catppuccin latte" passes where "Catppuccin Latte" does not.
// Trimming covers tabs and no-break spaces but not line breaks.
TEST_F(SettingsViewTest, RenamingTrimsSpacesAndRefusesEmptyUnchangedOrTakenNames)
{
    const struct {
        QString typed;
        QString stored;   // the edited theme's name afterwards
        // The text in the field afterwards: an accepted name stays as typed, spaces included,
        // while a refused one is replaced by the stored name.
        QString field;
    } cases[] = {
        {QStringLiteral("  Night  "), QStringLiteral("Night"), QStringLiteral("  Night  ")},
        {QStringLiteral("\u00A0Night\t"), QStringLiteral("Night"), QStringLiteral("\u00A0Night\t")},
        {QStringLiteral("Night\n"), QStringLiteral("Night\n"), QStringLiteral("Night\n")},   // line breaks stay
        {QStringLiteral("catppuccin latte"), QStringLiteral("catppuccin latte"), QStringLiteral("catppuccin latte")},
        {QString(), QStringLiteral("Mine"), QStringLiteral("Mine")},
        {QStringLiteral("   "), QStringLiteral("Mine"), QStringLiteral("Mine")},
        {QStringLiteral("  Mine  "), QStringLiteral("Mine"), QStringLiteral("Mine")},
        {latte, QStringLiteral("Mine"), QStringLiteral("Mine")},
        {QStringLiteral("Other"), QStringLiteral("Mine"), QStringLiteral("Mine")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        m_view.reset();
        m_prefs.setCustom({theme(QStringLiteral("Mine"), false), theme(QStringLiteral("Other"), false)});
        // Makes Mine the worn theme, so customise() opens it for editing instead of copying a
        // built-in one.
        m_prefs.setLightName(QStringLiteral("Mine"));
        m_prefs.setMode(Mode::Light);
        view().customise();
        ASSERT_EQ(view().editing(), QStringLiteral("Mine"));
        const int before = m_prefs.version();
        // setName() only passes on the typed text; rename() is the step that judges and stores it.
        view().setName(c.typed);
        view().rename();
        EXPECT_EQ(customNames(m_prefs), (QStringList{c.stored, QStringLiteral("Other")}));
        // The light choice follows the theme it named.
        EXPECT_EQ(m_prefs.lightName(), c.stored);
        EXPECT_EQ(view().editing(), c.stored);
        EXPECT_EQ(view().name(), c.field);
        EXPECT_EQ(view().themeEditor()->nameField()->text(), c.field);
        // No accepted row ends up as "Mine", so this stored name marks the refused ones.
        if (c.stored == QStringLiteral("Mine")) {
            EXPECT_EQ(m_prefs.version(), before);   // a refusal writes nothing
        }
    }
}

// One theme goes through the whole editor: colours, the dark toggle, a rename by Return, then a
// rename by Done. Each step builds on the state left by the one before, so the order matters.
TEST_F(SettingsViewTest, TheEditorEditsTheStoredThemeAndDoneRenamesThenCloses)
{
    Theme mine = theme(QStringLiteral("Mine"), false);
    // Leaves the cursor colour unset, which the fallback check below needs.
    mine.cursor.reset();
    m_prefs.setCustom({mine});
    m_prefs.setLightName(mine.name);
    m_prefs.setMode(Mode::Light);
    view().customise();
    ThemeEditor& editor = *view().themeEditor();
    // Mine is a custom theme, so customise() makes no copy, and this is the name of the stored
    // theme itself.
    const QString copy = mine.name;
    ASSERT_EQ(editor.theme().name, copy);

    // Without a cursor colour of its own the Cursor swatch shows the labels' colour.
    ASSERT_FALSE(m_prefs.custom().first().cursor);
    // Swatch 8 edits the cursor colour and swatch 0 the base colour.
    EXPECT_EQ(editor.swatch(8)->hex(), m_prefs.custom().first().title);
    // Emitting the signal stands for a picked colour, without going through the way a user picks
    // one.
    emit editor.swatch(8)->colourChosen(QStringLiteral("#123456"));
    EXPECT_EQ(m_prefs.custom().first().cursor, QStringLiteral("#123456"));
    // The swatch borrowed the title colour for display only; choosing a cursor colour must not
    // write into the title.
    EXPECT_EQ(m_prefs.custom().first().title, Theme::builtIn().first().title);
    emit editor.swatch(0)->colourChosen(QStringLiteral("#ABCDEF"));
    EXPECT_EQ(m_prefs.custom().first().base, QStringLiteral("#ABCDEF"));
    // One change has to reach the stored theme, the editor's own preview and the file on disk.
    EXPECT_EQ(editor.preview()->theme().base, QStringLiteral("#ABCDEF"));
    EXPECT_TRUE(settingsFile().contains("\"base\": \"#ABCDEF\""));

    editor.darkToggle()->box()->click();
    EXPECT_TRUE(m_prefs.custom().first().isDark);
    EXPECT_EQ(m_prefs.lightName(), copy);   // still the light choice, now dark

    // Typing alone renames nothing; Return does.
    editor.nameField()->setFocus();
    // The typed text is added to the name already in the field, giving "Mine Mine" once Return is
    // pressed.
    QTest::keyClicks(editor.nameField(), QStringLiteral(" Mine"));
    EXPECT_EQ(m_prefs.custom().first().name, copy);
    QTest::keyClick(editor.nameField(), Qt::Key_Return);
    EXPECT_EQ(m_prefs.custom().first().name, copy + QStringLiteral(" Mine"));
    EXPECT_TRUE(view().themeEditor()->isVisibleTo(&view()));

    editor.nameField()->setText(QStringLiteral("Dusk"));
    // QLineEdit emits textEdited only for edits by the user, not for setText(), so the signal is
    // sent by hand.
    emit editor.nameField()->textEdited(QStringLiteral("Dusk"));
    // Done stores the pending name before it closes the editor; the text was never confirmed with
    // Return.
    editor.doneButton()->click();
    EXPECT_EQ(m_prefs.custom().first().name, QStringLiteral("Dusk"));
    EXPECT_EQ(m_prefs.lightName(), QStringLiteral("Dusk"));
    EXPECT_EQ(view().editing(), std::nullopt);
    EXPECT_FALSE(view().themeEditor()->isVisibleTo(&view()));
    EXPECT_TRUE(view().preview()->isVisibleTo(&view()));
    EXPECT_EQ(view().preview()->theme().name, QStringLiteral("Dusk"));
}

// The page remembers which theme it was editing by itself, apart from the stored list. While no
// such theme is stored, editing() keeps its value and the preview takes the editor's place; once
// the theme is back, the editor returns without another customise().
TEST_F(SettingsViewTest, AnEditedThemeThatGoesAwayLeavesThePreviewUntilItComesBack)
{
    m_prefs.setMode(Mode::Light);
    view().customise();
    const QList<Theme> themes = m_prefs.custom();
    m_prefs.setCustom({});   // as an import of other settings would
    EXPECT_TRUE(view().editing().has_value());
    EXPECT_FALSE(view().themeEditor()->isVisibleTo(&view()));
    EXPECT_TRUE(view().preview()->isVisibleTo(&view()));
    m_prefs.setCustom(themes);
    EXPECT_TRUE(view().themeEditor()->isVisibleTo(&view()));
}

// A problem is shown whatever the two flags say. Without one, the note on quitting appears only
// when both flags are set, and otherwise there is no note at all.
TEST(SettingsViewLoginNote, AProblemComesBeforeHowQuittingWorks)
{
    const std::optional<QString> problem = QStringLiteral("No room left");
    const QString quitting = QStringLiteral("With a shortcut set, Ctrl+Q puts reckonette away and Ctrl+Alt+Q quits it.");
    const struct {
        std::optional<QString> problem;
        bool shortcut;
        bool stay;
        std::optional<QString> note;
    } cases[] = {
        {problem, true, true, QStringLiteral("Couldn't change that: No room left")},
        {problem, false, false, QStringLiteral("Couldn't change that: No room left")},
        {std::nullopt, true, true, quitting},
        {std::nullopt, true, false, std::nullopt},
        {std::nullopt, false, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsView::loginNote(c.problem, c.shortcut, c.stay), c.note);
}

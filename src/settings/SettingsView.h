// SPDX-License-Identifier: MIT
#pragma once

#include "app/FlatControls.h"
#include "model/Theme.h"
#include "settings/SettingsDialogBoxes.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <optional>

class CommandLineTool;
class Toggle;
class NumberField;
class Preferences;
class Preview;
class ThemeEditor;
class ThemedLabel;

// The settings page, the one view of the settings window: a scrolling
// column of titled sections (Theme, Window, Names, Cursor, Open reckonette,
// Command line, Settings file). It keeps no copy of the settings: every
// control assigns one setting, or runs one operation of the settings, when
// it is used, and every control shows the stored value again whenever the
// settings change. What it keeps of its own lives as long as the window:
// the theme open in the theme editor, the name typed there, and the state
// and last failure of the login item.
class SettingsView : public QScrollArea {
    Q_OBJECT
public:
    // The Theme menu's value for following the desktop; no theme can have
    // this name.
    static inline const QString automaticValue = QStringLiteral("\u0001automatic");

    SettingsView(Preferences& preferences, CommandLineTool& command, QWidget* parent = nullptr);
    ~SettingsView() override;

    // A titled section: its title in small capitals, its children 10 apart,
    // and a rule under it unless it is the last.
    static QWidget* section(const QString& title, bool last, const QList<QWidget*>& content);
    // A label at the leading edge and its control at the trailing edge.
    static QWidget* row(const QString& label, QWidget* control);

    // The Theme menu's value: the automatic value while following the
    // desktop, else the light or dark theme's name for the mode. Writing a
    // theme's name chooses it for its darkness and sets the mode to match;
    // a name of no theme changes nothing.
    QString choice() const;
    void setChoice(const QString& value);
    // The theme the page shows as worn.
    Theme worn() const;
    // The options of the light (false) or dark (true) menu: the themes of
    // that darkness first, then the others, each in the order of all themes.
    QList<FlatMenu::Option> names(bool dark) const;
    // Opens the theme editor on the worn theme, on a copy of it when it is
    // built in.
    void customise();
    // Gives the edited theme the typed name, trimmed of spaces and tabs; an
    // empty, unchanged or taken name puts the theme's name back instead.
    void rename();
    // Closes the theme editor.
    void done();

    const std::optional<QString>& editing() const { return m_editing; }
    const QString& name() const { return m_name; }
    void setName(const QString& name);

    // The note under "Open at login", if any.
    std::optional<QString> loginNote() const;
    // The first that applies: the last failure to change the login item,
    // then how quitting works with a shortcut set and running on.
    static std::optional<QString> loginNote(const std::optional<QString>& problem, bool shortcutSet,
                                            bool stayInBackground);

    // The toggle the scripted demo clicks.
    Toggle* onTopToggle() const { return m_onTop; }
    // Where the theme editor stands while it is open.
    ThemeEditor* themeEditor() const { return m_editor; }
    Preview* preview() const { return m_preview; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* themeSection();
    QWidget* windowSection();
    QWidget* namesSection();
    QWidget* cursorSection();
    QWidget* openSection();
    QWidget* commandSection();
    QWidget* settingsFileSection();

    // Every control shows the stored settings again.
    void refresh();
    void refreshTheme();
    void refreshWindow();
    void refreshOthers();
    std::optional<Theme> themeNamed(const QString& name) const;
    QList<Theme> allThemes() const;
    void setLoginItem(bool on);
    void useCurrentSize();
    void resizeNow();

    Preferences& m_preferences;
    CommandLineTool& m_command;
    SettingsDialogBoxes m_dialogs;

    // Above 0 while an action makes several changes; the controls follow at its end.
    int m_batch = 0;
    std::optional<QString> m_editing;
    QString m_name;
    bool m_loginItem = false;
    std::optional<QString> m_loginProblem;

    // Theme
    FlatMenu* m_theme = nullptr;
    QWidget* m_followCaption = nullptr;
    QWidget* m_lightRow = nullptr;
    FlatMenu* m_light = nullptr;
    QWidget* m_darkRow = nullptr;
    FlatMenu* m_dark = nullptr;
    Toggle* m_themeSwitch = nullptr;
    ThemeEditor* m_editor = nullptr;
    Preview* m_preview = nullptr;
    QWidget* m_previewButtons = nullptr;
    FlatButton* m_delete = nullptr;
    // Window
    NumberField* m_width = nullptr;
    NumberField* m_height = nullptr;
    FlatMenu* m_lineNumbers = nullptr;
    Toggle* m_italic = nullptr;
    Toggle* m_subtotals = nullptr;
    Toggle* m_onTop = nullptr;
    Toggle* m_browser = nullptr;
    ThemedLabel* m_textSize = nullptr;
    // Names, Cursor, Open reckonette, Command line
    FlatMenu* m_sign = nullptr;
    Toggle* m_hops = nullptr;
    Toggle* m_keepRunning = nullptr;
    Toggle* m_login = nullptr;
    ThemedLabel* m_loginNote = nullptr;
    Toggle* m_install = nullptr;
    ThemedLabel* m_commandNote = nullptr;
};

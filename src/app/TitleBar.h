// SPDX-License-Identifier: MIT
#pragma once

#include "app/TitleStrip.h"

#include <QPointer>

class IconButton;
class Preferences;
class Sheet;
class ThemeSwitch;
class Title;
class WindowButtons;

// The sheet window's strip: its window buttons, the sheet's title (or
// "Sheets" while the finder is open), the light and dark switch when the
// settings show it, and the find, new-sheet and menu buttons.
class TitleBar : public TitleStrip {
    Q_OBJECT
public:
    TitleBar(Sheet& sheet, Preferences& preferences, QWidget* parent = nullptr);

    WindowButtons* windowButtons() const { return m_buttons; }
    Title* title() const { return m_title; }
    ThemeSwitch* themeSwitch() const { return m_switch; }
    IconButton* findButton() const { return m_find; }
    IconButton* newSheetButton() const { return m_newSheet; }
    IconButton* menuButton() const { return m_menu; }

private:
    void followTitle();
    void followSwitch();

    QPointer<Sheet> m_sheet;
    Preferences& m_preferences;
    WindowButtons* m_buttons;
    Title* m_title;
    QWidget* m_switchPlace;
    ThemeSwitch* m_switch;
    IconButton* m_find;
    IconButton* m_newSheet;
    IconButton* m_menu;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class Preferences;
class QPlainTextEdit;
class Sheet;

// The window of the sheet: the sheet's text to type in, and the commands to
// quit. A plain window for now, with the desktop's own frame.
class SheetWindow : public QWidget {
    Q_OBJECT
public:
    SheetWindow(Sheet& sheet, Preferences& preferences, QWidget* parent = nullptr);

private:
    void showText();
    void applyFont();

    Sheet& m_sheet;
    Preferences& m_preferences;
    QPlainTextEdit* m_text = nullptr;
};

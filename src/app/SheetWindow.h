// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class Editor;
class Preferences;
class Sheet;

// The window of the sheet: the editor on the sheet, and the commands to
// quit. A plain window for now, with the desktop's own frame.
class SheetWindow : public QWidget {
    Q_OBJECT
public:
    SheetWindow(Sheet& sheet, Preferences& preferences, QWidget* parent = nullptr);

    Editor& editor() const { return *m_editor; }

private:
    Editor* m_editor = nullptr;
};

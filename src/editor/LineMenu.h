// SPDX-License-Identifier: MIT
#pragma once

#include <QAction>

#include <functional>

class QMenu;
class QObject;
class QWidget;
class Sheet;
class SheetTextView;

// A menu item that runs a callback when chosen.
class MenuAction : public QAction {
    Q_OBJECT
public:
    MenuAction(const QString& title, std::function<void()> run, QObject* parent = nullptr);

private:
    std::function<void()> m_run;
};

// The menu of one sheet line: copy its answer, the line with its answer or
// its block's total, put a reference to it at the caret, open it in the
// browser, and Cut, Copy and Paste. Built anew at every opening from the
// sheet as it is then; its items hold the sheet and the line.
namespace LineMenu {

// The menu of line `line` (from 0). `hasSelection`: Cut and Copy have
// something to act on. `onInsertReference` takes the line's number from 1;
// without it there is no reference item. Cut, Copy and Paste call the slots
// of those names on `editor`.
QMenu* make(qsizetype line, Sheet& sheet, bool hasSelection, std::function<void(qint64)> onInsertReference,
            QObject* editor, QWidget* parent = nullptr);

// Gives the view the menus of its lines on `sheet`, and its Copy with
// nothing selected: the caret line's answer, or the alert sound.
void attach(SheetTextView& view, Sheet& sheet);

// A title made of an answer: "&" stays a character, never a mnemonic.
QString escaped(const QString& text);

} // namespace LineMenu

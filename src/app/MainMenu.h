// SPDX-License-Identifier: MIT
#pragma once

#include "app/MenuModel.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Preferences;
class QAction;
class QMenu;
class QWidget;
class Sheet;

// The main menu on screen: one menu holding the application menu and the
// File, Edit, View and Help menus, built once from the description and
// brought in line with it in place whenever the sheet or the settings
// change. Every command's key works in any window of the application that
// took the menu's actions.
class MainMenu : public QObject {
    Q_OBJECT
public:
    // What the commands do beyond the sheet and the settings.
    struct Handlers {
        std::function<void()> settings;
        std::function<void()> quit;
        std::function<void()> quitCompletely;
        // Empties the sheet as one step that can be undone.
        std::function<void()> clearSheet;
    };

    MainMenu(Sheet& sheet, Preferences& preferences, Handlers handlers, QObject* parent = nullptr);
    ~MainMenu() override;

    QMenu* menu() const { return m_root.get(); }
    // The commands with keys: a window that adds them takes the keys.
    const QList<QAction*>& keyedActions() const { return m_keyed; }
    QAction* action(MenuModel::Command command) const;

    MenuModel::Inputs inputs() const;
    // The menu as it stands on screen, in the description's line form.
    QStringList shownLines() const;

    // A glyph key as the desktop's key sequence ("⇧⌘⌫": Ctrl+Shift+Backspace).
    static QKeySequence sequence(const QString& glyphs);
    // An item's text: its title, then its key the desktop's way.
    static QString text(const MenuModel::Item& item);

    // Runs a command as if chosen in the menu.
    void run(MenuModel::Command command);

private:
    void build();
    void refresh();
    // Listens to what changes the editing commands of the focused widget.
    void followFocus(QWidget* focus);
    void apply(QAction* action, const MenuModel::Item& item, const MenuModel::Item* before);

    QPointer<Sheet> m_sheet;
    Preferences& m_preferences;
    Handlers m_handlers;
    std::unique_ptr<QMenu> m_root;
    // One action per item of the description, dividers and options
    // included, in its order.
    QList<QAction*> m_items;
    QList<QAction*> m_keyed;
    QList<MenuModel::Menu> m_applied;
    MenuModel::Inputs m_inputs;
    // The widget the editing commands act on, and what it tells of changes.
    QPointer<QWidget> m_focus;
    QList<QMetaObject::Connection> m_focusSignals;
};

// SPDX-License-Identifier: MIT
#include "app/MainMenu.h"

#include "app/ThemeSwitch.h"
#include "editor/SheetTextView.h"
#include "model/Keys.h"
#include "model/Preferences.h"
#include "model/Sheet.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <QWidget>

using MenuModel::Command;
using MenuModel::Item;

namespace {

// The description's items in the order the actions are made: each item,
// then a choice's options.
QList<const Item*> flat(const QList<MenuModel::Menu>& menus)
{
    // The pointers aim into the items of `menus` itself, so they hold only while that list lives
    // unchanged.
    QList<const Item*> items;
    for (const MenuModel::Menu& menu : menus) {
        for (const Item& item : menu.items) {
            // An item goes in before its options, the order in which build() fills m_items, so
            // that one index finds both an item and its action. "Line Numbers" with its three
            // options takes four places.
            items.append(&item);
            for (const Item& option : item.options)
                items.append(&option);
        }
    }
    return items;
}

// Sends an editing command to the widget with the keyboard focus, when it
// has a slot of that name; otherwise nothing happens.
void toFocus(QWidget* focus, const char* slot)
{
    // The widget may have been destroyed since it had the focus; m_focus is then null and the
    // command is dropped.
    if (!focus)
        return;
    // The look-up wants a full signature, "undo()", while invokeMethod below takes the bare name
    // "undo".
    const QByteArray signature = QByteArray(slot) + "()";
    // Inherited slots are found too. Asking first avoids the warning Qt prints when invokeMethod
    // is given a name the widget lacks.
    if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(focus, slot);
}

// What the editing commands can do in the widget with the keyboard focus:
// Cut and Copy need a selection (Copy in a sheet also the line's answer),
// Undo and Redo what the widget's history holds.
void readEditing(const QWidget* focus, MenuModel::Inputs& in)
{
    // The sheet's view comes first because it would also pass for a QTextEdit, where Copy needs a
    // selection. With another kind of widget, or none, the four flags keep their default of false.
    if (const auto* view = qobject_cast<const SheetTextView*>(focus)) {
        in.canCut = view->textCursor().hasSelection() && !view->isReadOnly();
        in.canCopy = view->canCopy();
        in.canUndo = view->document()->isUndoAvailable() && !view->isReadOnly();
        in.canRedo = view->document()->isRedoAvailable() && !view->isReadOnly();
    } else if (const auto* text = qobject_cast<const QTextEdit*>(focus)) {
        in.canCopy = text->textCursor().hasSelection();
        in.canCut = in.canCopy && !text->isReadOnly();
        in.canUndo = text->document()->isUndoAvailable() && !text->isReadOnly();
        in.canRedo = text->document()->isRedoAvailable() && !text->isReadOnly();
    } else if (const auto* line = qobject_cast<const QLineEdit*>(focus)) {
        // A hidden text is never copied out of its field.
        in.canCopy = line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        in.canCut = in.canCopy && !line->isReadOnly();
        in.canUndo = line->isUndoAvailable();
        in.canRedo = line->isRedoAvailable();
    }
}

} // namespace

// The actions are built before a signal is connected, since refresh() relies on m_items and
// m_applied already matching. The sheet is held by a QPointer and may go first; the preferences
// are a plain reference and must outlive the menu.
MainMenu::MainMenu(Sheet& sheet, Preferences& preferences, Handlers handlers, QObject* parent)
    : QObject(parent), m_sheet(&sheet), m_preferences(preferences), m_handlers(std::move(handlers))
{
    build();
    connect(&preferences, &Preferences::versionChanged, this, &MainMenu::refresh);
    // A signal in this list leads to a full refresh(), however often it comes; the comparison of
    // inputs there keeps that cheap. A new input read from the sheet needs its signal here, or the
    // menu goes stale.
    for (auto signal : {&Sheet::findingChanged, &Sheet::findingArchiveChanged, &Sheet::totalChanged,
                        &Sheet::finderChoiceChanged, &Sheet::libraryChanged, &Sheet::answersHiddenChanged,
                        &Sheet::resultsChanged})
        connect(&sheet, signal, this, &MainMenu::refresh);
    // The editing commands follow the widget with the keyboard focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The focus is moved first, since refresh() reads the editing flags from m_focus.
        followFocus(now);
        refresh();
    });
    // focusChanged tells only of later changes, so a widget that already has the focus is picked
    // up here.
    followFocus(QApplication::focusWidget());
}

// Makes `focus` the target of the editing commands and swaps the watched signals over to it. With
// null there is no target and nothing is watched.
void MainMenu::followFocus(QWidget* focus)
{
    // The window system may hand the keyboard to the open menu: the commands
    // still act on the widget that had it.
    if (focus && focus->window()->windowType() == Qt::Popup)
        return;
    m_focus = focus;
    // Without this, a widget that lost the focus would go on causing refreshes, and one that got
    // it back would be connected twice.
    for (const QMetaObject::Connection& connection : std::as_const(m_focusSignals))
        disconnect(connection);
    m_focusSignals.clear();
    // Generic in both arguments, because the signals below differ in sender and signature;
    // refresh() takes none of their arguments.
    const auto watch = [this](auto* sender, auto signal) {
        m_focusSignals.append(connect(sender, signal, this, &MainMenu::refresh));
    };
    if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        watch(text, &QTextEdit::selectionChanged);
        // A sheet's Copy also follows the answer of the caret's line.
        watch(text, &QTextEdit::cursorPositionChanged);
        watch(text, &QTextEdit::undoAvailable);
        watch(text, &QTextEdit::redoAvailable);
    } else if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        // QLineEdit has no signal for its undo history, so textChanged stands in for it: typing,
        // undoing and redoing all change the text.
        watch(line, &QLineEdit::selectionChanged);
        watch(line, &QLineEdit::textChanged);
    }
}

MainMenu::~MainMenu() = default;

QKeySequence MainMenu::sequence(const QString& glyphs)
{
    // Portable text is parsed the same in every language, whereas native text may carry translated
    // key names.
    return QKeySequence::fromString(Keys::fromGlyphs(glyphs), QKeySequence::PortableText);
}

QString MainMenu::text(const Item& item)
{
    // The menu shows what follows the tab as the item's key.
    if (item.keys.isEmpty())
        return item.title;
    // Only the main key is shown; alsoKeys works without appearing. Copy Total becomes "Copy
    // Total", a tab and "Ctrl+Shift+C".
    return item.title + u'\t' + Keys::fromGlyphs(item.keys);
}

// Takes a fresh snapshot of all that the menu depends on. A value that should alter the menu has
// to be part of it, since refresh() compares nothing else.
MenuModel::Inputs MainMenu::inputs() const
{
    MenuModel::Inputs in;
    in.shortcutSet = m_preferences.hotkey().has_value();
    in.stayInBackground = m_preferences.stayInBackground();
    in.openInBrowser = m_preferences.openInBrowser();
    in.themeSwitch = m_preferences.themeSwitch();
    in.autoSubtotals = m_preferences.autoSubtotals();
    in.onTop = m_preferences.onTop();
    in.lineNumbers = m_preferences.lineNumbers();
    // Once the sheet is gone, its fields keep the defaults declared in Inputs.
    if (m_sheet) {
        in.finding = m_sheet->finding();
        in.findingArchive = m_sheet->findingArchive();
        in.hasTotal = m_sheet->total().has_value();
        in.hasTarget = m_sheet->target().has_value();
        in.answersHidden = m_sheet->answersHidden();
    }
    readEditing(m_focus, in);
    return in;
}

// Runs once, from the constructor. Later changes go through refresh(), which alters these same
// actions, so pointers handed out by action() and keyedActions() stay good as long as the menu
// does.
void MainMenu::build()
{
    // Kept as the state that the first refresh() compares against.
    m_inputs = inputs();
    m_applied = MenuModel::describe(m_inputs);
    m_root = std::make_unique<QMenu>();
    m_root->setObjectName(QStringLiteral("mainMenu"));
    for (const MenuModel::Menu& menu : m_applied) {
        QMenu* sub = m_root->addMenu(menu.title);
        for (const Item& item : menu.items) {
            if (item.command == Command::Divider) {
                // A separator takes a place in m_items as well; leaving it out would shift each
                // later action against its item.
                m_items.append(sub->addSeparator());
                apply(m_items.last(), item, nullptr);
                continue;
            }
            QAction* action = nullptr;
            if (!item.options.isEmpty()) {
                // A choice is a submenu, and the submenu's own action stands for the item. It goes
                // into m_items before the options, as flat() lists them.
                QMenu* choice = sub->addMenu(item.title);
                action = choice->menuAction();
                m_items.append(action);
                auto* group = new QActionGroup(choice);
                // Choosing one option unticks the others at once, before the model reports the new
                // setting.
                group->setExclusive(true);
                for (const Item& option : item.options) {
                    QAction* a = choice->addAction(option.title);
                    a->setCheckable(true);
                    group->addAction(a);
                    // triggered comes from choosing the action, not from setChecked, so when
                    // apply() sets a tick no command runs. The command is captured by value, as
                    // m_applied is replaced later.
                    connect(a, &QAction::triggered, this, [this, c = option.command] { run(c); });
                    m_items.append(a);
                    apply(a, option, nullptr);
                }
                apply(action, item, nullptr);
                continue;
            }
            action = sub->addAction(text(item));
            // Decided once: apply() changes the tick but never whether there is one. An item must
            // therefore have a `checked` value for all inputs or for none.
            action->setCheckable(item.checked.has_value());
            QList<QKeySequence> keys;
            // The main key goes first and so becomes the action's primary shortcut. Bigger Text
            // gets two, from "⌘+" and "⌘=".
            for (const QString& glyphs : {item.keys, item.alsoKeys}) {
                if (!glyphs.isEmpty())
                    keys.append(sequence(glyphs));
            }
            if (!keys.isEmpty()) {
                action->setShortcuts(keys);
                // Keys work in the settings window too.
                action->setShortcutContext(Qt::ApplicationShortcut);
                m_keyed.append(action);
            }
            // Toggles are run from their new state, which the model then reports.
            connect(action, &QAction::triggered, this, [this, c = item.command] { run(c); });
            m_items.append(action);
            apply(action, item, nullptr);
        }
    }
}

// Brings one action in line with `item`. Without `before`, as in build(), each property is set;
// otherwise only those that differ from it, which spares the menu needless updates.
void MainMenu::apply(QAction* action, const Item& item, const Item* before)
{
    // An item with options shows its bare title, without a key.
    if (!before || before->title != item.title || before->keys != item.keys)
        action->setText(item.options.isEmpty() ? text(item) : item.title);
    if (!before || before->visible != item.visible)
        action->setVisible(item.visible);
    if (!before || before->enabled != item.enabled)
        action->setEnabled(item.enabled);
    if (item.checked && (!before || before->checked != item.checked))
        action->setChecked(*item.checked);
}

void MainMenu::refresh()
{
    // The sheet announces every keystroke: only a change of the menu's own
    // inputs touches the actions, and then only those that differ.
    const MenuModel::Inputs now = inputs();
    // Typing that leaves the total, the selection and the other inputs as they were ends here,
    // before any menu is described.
    if (now == m_inputs)
        return;
    m_inputs = now;
    QList<MenuModel::Menu> described = MenuModel::describe(now);
    const QList<const Item*> was = flat(m_applied);
    const QList<const Item*> is = flat(described);
    // Holds only because describe() returns the same items in the same order for all inputs and
    // hides an item rather than dropping it.
    Q_ASSERT(was.size() == is.size() && is.size() == m_items.size());
    // When line numbers go from Off to On Hover, three entries differ: the two options, and "Line
    // Numbers" itself, whose options are part of the comparison. For the latter apply() finds no
    // property to change.
    for (qsizetype i = 0; i < is.size(); ++i) {
        if (*is[i] != *was[i])
            apply(m_items[i], *is[i], was[i]);
    }
    // Done last, because `was` points into m_applied and `is` into `described`.
    m_applied = std::move(described);
}

// Null for Divider, which several separators share and so names no single action. LineNumbers
// gives the action of its submenu.
QAction* MainMenu::action(Command command) const
{
    const QList<const Item*> items = flat(m_applied);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i]->command == command && command != Command::Divider)
            return m_items[i];
    }
    return nullptr;
}

QStringList MainMenu::shownLines() const
{
    // Read back from the actions, so that a test sees what is on screen.
    QList<MenuModel::Menu> shown = m_applied;
    // Walks m_items in step with the loops below, which must visit an item before its options just
    // as build() did.
    qsizetype index = 0;
    const auto read = [&](Item& item) {
        const QAction* a = m_items[index++];
        item.title = a->text().section(u'\t', 0, 0);
        // Already the desktop's way, which the line form keeps as it is.
        item.keys = a->text().section(u'\t', 1);
        item.visible = a->isVisible();
        item.enabled = a->isEnabled();
        if (a->isCheckable())
            item.checked = a->isChecked();
    };
    for (MenuModel::Menu& menu : shown) {
        for (Item& item : menu.items) {
            read(item);
            for (Item& option : item.options)
                read(option);
        }
    }
    return MenuModel::lines(shown);
}

void MainMenu::run(Command command)
{
    // Without a sheet every command is ignored, Settings and Quit included.
    Sheet* sheet = m_sheet;
    if (!sheet)
        return;
    Preferences& prefs = m_preferences;
    // Asks for the target at the moment of the command, not from the last snapshot, and does
    // nothing when there is none.
    const auto withTarget = [sheet](auto act) {
        if (const auto target = sheet->target())
            act(*target);
    };
    // Every Command has a case and there is no default, so a compiler that checks switches over
    // enums can point out a newly added one.
    switch (command) {
    // Neither does anything of its own: a separator is not connected at all, and "Line Numbers"
    // only opens its options.
    case Command::Divider:
    case Command::LineNumbers:
        break;
    case Command::Settings:
        // A handler may be left empty, and calling an empty std::function throws.
        if (m_handlers.settings)
            m_handlers.settings();
        break;
    case Command::Quit:
        if (m_handlers.quit)
            m_handlers.quit();
        break;
    case Command::QuitCompletely:
        // Its key works only where the item shows.
        if (m_inputs.shortcutSet && m_inputs.stayInBackground && m_handlers.quitCompletely)
            m_handlers.quitCompletely();
        break;
    case Command::NewSheet:
        sheet->askNewSheet();
        break;
    case Command::FindSheet:
        sheet->askFinding();
        break;
    case Command::CopyAnswer:
        // The item stays enabled even on a line without an answer, so the beep tells the user that
        // nothing was copied. Copy Total needs none, being disabled when there is no total.
        if (const auto answer = sheet->answer(sheet->currentLine()))
            sheet->copy(*answer);
        else
            sheet->beep();
        break;
    case Command::CopyTotal:
        if (const auto total = sheet->total())
            sheet->copy(*total);
        break;
    case Command::CopyAll:
        sheet->copyAll();
        break;
    case Command::OpenInBrowser:
        // Its key works only where the item shows.
        if (prefs.openInBrowser())
            sheet->openOnWeb(sheet->currentLine());
        break;
    case Command::ClearSheet:
        if (m_handlers.clearSheet)
            m_handlers.clearSheet();
        break;
    case Command::ArchiveSheet:
        // One command serves both titles, "Archive Sheet" and "Bring Back Sheet".
        withTarget([sheet](const QString& id) { sheet->toggleArchive(id); });
        break;
    case Command::ExportSheet:
        withTarget([sheet](const QString& id) { sheet->exportSheet(id); });
        break;
    case Command::ExportAll:
        sheet->exportAll();
        break;
    case Command::DeleteSheet:
        withTarget([sheet](const QString& id) { sheet->confirmDelete(id); });
        break;
    case Command::Close:
        // Closes whichever window of the application is active, which need not be the sheet's.
        if (QWidget* active = QApplication::activeWindow())
            active->close();
        break;
    case Command::Undo:
        // This and the other editing commands go to m_focus rather than the current focus widget,
        // which may be the open menu.
        toFocus(m_focus, "undo");
        break;
    case Command::Redo:
        toFocus(m_focus, "redo");
        break;
    case Command::Cut:
        toFocus(m_focus, "cut");
        break;
    case Command::Copy:
        toFocus(m_focus, "copy");
        break;
    case Command::Paste:
        toFocus(m_focus, "paste");
        break;
    case Command::SelectAll:
        toFocus(m_focus, "selectAll");
        break;
    case Command::ToggleComment:
        toFocus(m_focus, "toggleComment");
        break;
    case Command::HideAnswers:
        // The new state comes from the sheet, not from the action, so the command works the same
        // when run() is called directly.
        sheet->setAnswersHidden(!sheet->answersHidden());
        break;
    case Command::SwitchLightDark:
        ThemeSwitch::toggle();
        break;
    case Command::ThemeSwitchShown:
        // Flips the stored setting without looking at the action's tick, which Qt has already
        // flipped on a click; the two toggles below do likewise.
        prefs.setThemeSwitch(!prefs.themeSwitch());
        break;
    case Command::KeepOnTop:
        prefs.setOnTop(!prefs.onTop());
        break;
    case Command::BlockSubtotals:
        prefs.setAutoSubtotals(!prefs.autoSubtotals());
        break;
    case Command::LineNumbersOff:
        // The options set a fixed value instead of flipping one, so choosing the current option
        // again changes nothing.
        prefs.setLineNumbers(Preferences::LineNumbers::Off);
        break;
    case Command::LineNumbersHover:
        prefs.setLineNumbers(Preferences::LineNumbers::Hover);
        break;
    case Command::LineNumbersAlways:
        prefs.setLineNumbers(Preferences::LineNumbers::Always);
        break;
    case Command::BiggerText:
        prefs.stepFontSize(1);
        break;
    case Command::SmallerText:
        prefs.stepFontSize(-1);
        break;
    case Command::ActualSize:
        prefs.resetFontSize();
        break;
    case Command::WebSite:
        sheet->openWebSite();
        break;
    }
}

// SPDX-License-Identifier: MIT
#include "app/SheetFinder.h"

#include "app/SheetOpener.h"
#include "engine/Syntax.h"
#include "model/Keys.h"
#include "model/Sheet.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>
#include <QWindow>

#include <algorithm>

// The key table and the texts

SheetFinder::Action SheetFinder::action(int key, std::uint64_t bits, bool queryEmpty, bool anythingChosen)
{
    // Bits outside the mask are dropped, so the comparisons below are exact: a key with one masked
    // modifier more than its case names is None.
    const std::uint64_t m = bits & Keys::modifierMask;
    switch (key) {
    case Qt::Key_Down:
        return m == 0 ? Action::Next : m == Keys::command ? Action::Last : Action::None;
    case Qt::Key_Up:
        return m == 0 ? Action::Previous : m == Keys::command ? Action::First : Action::None;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return m == 0 ? Action::Open : m == Keys::control ? Action::Menu : Action::None;
    case Qt::Key_Menu:
        return m == 0 ? Action::Menu : Action::None;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Shift+Tab usually arrives as Backtab with the shift bit still set, so shift is left out
        // of the test. There are only two views, so both directions do the same.
        return (m & Keys::maskIgnoringShift) == 0 ? Action::Flip : Action::None;
    case Qt::Key_Backspace:
        if (m == Keys::command)
            return anythingChosen ? Action::Doom : Action::None;
        // With text in the query a plain Backspace is None, so the field gets it and deletes a
        // character; only in an empty field does it close the finder.
        return m == 0 && queryEmpty ? Action::Close : Action::None;
    case Qt::Key_Escape:
        return m == 0 ? Action::Close : Action::None;
    // The main menu's archive, export and find, which a focused field
    // would otherwise claim as its own editing keys.
    case Qt::Key_E:
        return m == Keys::command || m == (Keys::command | Keys::shift) ? Action::PassOn : Action::None;
    case Qt::Key_F:
        return m == Keys::command ? Action::PassOn : Action::None;
    default:
        return Action::None;
    }
}

bool SheetFinder::guardsPass(bool finding, bool deletionAsked, bool recording, const QWidget* keyWindow,
                             const QWidget* sheetWindow)
{
    return finding && !deletionAsked && !recording && keyWindow == sheetWindow;
}

// For the text "Trip", a blank line, "milk 2", "bread 3", the query "bread mi" gives "bread 3":
// only its first word is looked for. An empty query, or a word found just in the title, gives
// "milk 2".
std::optional<QString> SheetFinder::snippet(const Library::Doc& doc, const QString& query)
{
    QStringList lines;
    for (const QString& piece : doc.text.split(u'\n', Qt::SkipEmptyParts)) {
        QString line = Syntax::trimmed(piece);
        // SkipEmptyParts drops only pieces of no length; lines of nothing but blanks are dropped
        // here, so that they never count as the second line.
        if (!line.isEmpty())
            lines.append(std::move(line));
    }
    if (lines.size() < 2)
        return std::nullopt;
    // Composed on both sides, as the search compares.
    const QStringList words =
        query.toLower().normalized(QString::NormalizationForm_C).split(u' ', Qt::SkipEmptyParts);
    if (!words.isEmpty()) {
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (lines[i].toLower().normalized(QString::NormalizationForm_C).contains(words.first()))
                return lines[i];
    }
    return lines[1];
}

QString SheetFinder::emptyNote(const QString& query, bool archive)
{
    // The query is tested first, so an empty archive under a typed query still gets the note that
    // names the query.
    if (!query.isEmpty())
        return (archive ? QStringLiteral("No archived sheet has \u201C") : QStringLiteral("No sheet has \u201C"))
            + query + QStringLiteral("\u201D in it");
    if (archive)
        return Keys::fromGlyphs(u"Nothing archived.\n\u2318E in the list puts a sheet here.");
    return QStringLiteral("No sheets");
}

QPoint SheetFinder::menuPosition(const std::optional<QRect>& row)
{
    // QRect::bottom() is the last pixel row inside the rectangle, hence the 1 added below. A row
    // at (14, 100), 300 wide and 40 high, has its bottom at 139 and gives (40, 140).
    const QRect r = row.value_or(QRect());
    // Rows start 14 in, and the menu a little further, below the row.
    return row ? QPoint(r.left() + 26, r.bottom() + 1) : QPoint(26, 0);
}

// The state

SheetFinder::SheetFinder(Sheet& sheet, QObject* parent) : QObject(parent), m_sheet(&sheet)
{
    // Filled directly and not through search(): no signal goes out and no choice is written before
    // appear().
    m_found = sheet.library().search(m_query, sheet.findingArchive());
    connect(&sheet, &Sheet::libraryChanged, this, &SheetFinder::search);
    connect(&sheet, &Sheet::findingArchiveChanged, this, &SheetFinder::search);
    // Closed once the turn is over, as the window decides too: a close and
    // reopen within one turn (a deletion) leaves the finder as it is.
    connect(&sheet, &Sheet::findingChanged, this, [this] {
        // With this as the context, a call still queued when the finder is destroyed is dropped.
        QMetaObject::invokeMethod(this, [this] {
            if (m_sheet && !m_sheet->finding())
                disappear();
        }, Qt::QueuedConnection);
    });
}

SheetFinder::~SheetFinder()
{
    disappear();
}

bool SheetFinder::inArchive() const
{
    return m_sheet && m_sheet->findingArchive();
}

void SheetFinder::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    // Reset before search(), whose settle() reports the highlight and may write it to the sheet.
    // The early return above keeps the highlight when the same query is set again.
    m_selected = 0;
    search();
}

std::optional<Library::Doc> SheetFinder::chosen() const
{
    // The highlight is 0 even for an empty list, so this range check is what makes "nothing
    // chosen" come out as none.
    if (m_selected >= 0 && m_selected < m_found.size())
        return m_found.at(m_selected);
    return std::nullopt;
}

void SheetFinder::search()
{
    if (!m_sheet)
        return;
    m_found = m_sheet->library().search(m_query, m_sheet->findingArchive());
    // Listeners run before settle(), so after the list has shrunk selected() may still lie past
    // its end here; chosen() is none for that moment. The highlight is kept as a row number, not
    // as a sheet.
    emit foundChanged();
    settle();
}

void SheetFinder::settle()
{
    // Row 4 of a list now 3 long becomes min(4, 2) = 2. For an empty list the inner max turns -1
    // into 0, so the highlight never goes negative.
    m_selected = std::min(m_selected, std::max(int(m_found.size()) - 1, 0));
    emit selectedChanged();
    const std::optional<Library::Doc> doc = chosen();
    const std::optional<QString> choice = doc ? std::optional<QString>(doc->id) : std::nullopt;
    // Nothing is written before appear() or after disappear(). m_choiceWritten tells "never
    // written" from "none was written", as m_choice is empty in both cases, so the first none
    // still reaches the sheet. Both fields are set before the call, so a settle() run from within
    // it does not write the same choice twice.
    if (m_sheet && m_shown && (!m_choiceWritten || choice != m_choice)) {
        m_choice = choice;
        m_choiceWritten = true;
        m_sheet->setFinderChoice(choice);
    }
}

void SheetFinder::select(int row)
{
    // With 3 rows, -1 becomes 0 and 7 becomes 2. The max keeps the upper bound at 0 for an empty
    // list, since std::clamp is undefined when its upper bound is below the lower.
    m_selected = std::clamp(row, 0, std::max(int(m_found.size()) - 1, 0));
    settle();
}

void SheetFinder::appear()
{
    if (m_shown || !m_sheet)
        return;
    // Set before settle(), which writes the choice only while the finder is shown.
    m_shown = true;
    const QString current = m_sheet->library().currentID();
    const auto at = std::find_if(m_found.cbegin(), m_found.cend(),
                                 [&](const Library::Doc& doc) { return doc.id == current; });
    // A current sheet that is not in the list leaves the highlight on the first row.
    m_selected = at == m_found.cend() ? 0 : int(at - m_found.cbegin());
    settle();
    // Installed on the application, the filter sees events before the focused field does,
    // whichever widget that is.
    qApp->installEventFilter(this);
}

void SheetFinder::disappear()
{
    if (!m_shown)
        return;
    // Cleared first, so that a second call, such as the destructor's after a normal close, returns
    // at once.
    m_shown = false;
    qApp->removeEventFilter(this);
    if (!m_sheet)
        return;
    // The list stays as it was while the panel fades away.
    disconnect(m_sheet, nullptr, this, nullptr);
    // Must follow the disconnect, or the change back to the live view would run search() and
    // refill the fading list. Connections are made only in the constructor, so from here on this
    // finder no longer follows the sheet.
    m_sheet->setFindingArchive(false);
}

// Keys

QWidget* SheetFinder::keyWindow(QObject* watched) const
{
    if (watched->isWidgetType())
        return static_cast<QWidget*>(watched)->window();
    // A ShortcutOverride can arrive at the native window, so the widget that owns that window is
    // looked up by its handle.
    if (auto* window = qobject_cast<QWindow*>(watched)) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window)
                return top;
    }
    return nullptr;
}

// The one place where guards and key table meet; the event filter and handle() both come through
// here, so they agree on every key.
SheetFinder::Action SheetFinder::decide(int key, std::uint64_t bits, const QWidget* window) const
{
    if (!m_sheet || !guardsPass(m_sheet->finding(), m_doomed.has_value(), KeyRecording::isRecording(), window,
                                SheetOpener::window()))
        return Action::None;
    return action(key, bits, m_query.isEmpty(), chosen().has_value());
}

bool SheetFinder::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The filter is called for every event in the application, so all other types leave before any
    // further work.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::ContextMenu)
        return false;
    // A key press reaches the native window first, then its widget: only
    // the widget's copy counts.
    if (!watched->isWidgetType() && type != QEvent::ShortcutOverride)
        return false;
    if (type == QEvent::ContextMenu) {
        // The Menu key comes first as a context menu for the focused field:
        // the highlighted row's menu takes its place.
        if (static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard
            || decide(Qt::Key_Menu, 0, keyWindow(watched)) != Action::Menu)
            return false;
        // The event is taken even when no row is highlighted: showMenu() then opens nothing, and
        // the field's own menu stays away too.
        showMenu();
        return true;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const Action act = decide(key->key(), Keys::bits(key->modifiers()), keyWindow(watched));
    if (act == Action::None)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Ours: no shortcut may take it, its press comes here. Passed on:
        // no widget may claim it, so the menu's shortcut fires.
        key->setAccepted(act != Action::PassOn);
        // True in both cases: the focused widget never sees the event and cannot change the
        // accepted flag just set.
        return true;
    }
    if (act == Action::PassOn)
        return false;
    perform(act);
    return true;
}

bool SheetFinder::handle(int key, std::uint64_t bits, const QWidget* window)
{
    const Action act = decide(key, bits, window);
    if (act == Action::None || act == Action::PassOn)
        return false;
    perform(act);
    return true;
}

void SheetFinder::perform(Action action)
{
    switch (action) {
    case Action::Next:
        move(1);
        break;
    case Action::Previous:
        move(-1);
        break;
    case Action::Last:
        // An empty list gives -1 here, which select() raises to 0.
        select(int(m_found.size()) - 1);
        break;
    case Action::First:
        select(0);
        break;
    case Action::Open:
        openChosen();
        break;
    case Action::Menu:
        showMenu();
        break;
    case Action::Flip:
        flip();
        break;
    case Action::Doom:
        if (const auto doc = chosen())
            askToDelete(*doc);
        break;
    case Action::Close:
        // decide() gives None without a sheet, so m_sheet is set here. This only tells the sheet;
        // disappear() comes later, queued by the findingChanged connection.
        m_sheet->setFinding(false);
        break;
    case Action::None:
    case Action::PassOn:
        break;
    }
}

// Actions

void SheetFinder::move(int step)
{
    if (m_found.isEmpty())
        return;
    // select() clamps, so the highlight stops at both ends and does not wrap round.
    select(m_selected + step);
}

void SheetFinder::openChosen()
{
    if (const auto doc = chosen(); doc && m_sheet)
        m_sheet->open(doc->id);
}

void SheetFinder::pick(int row)
{
    // Clamped as well: a row past the end highlights and opens the last sheet.
    select(row);
    openChosen();
}

void SheetFinder::archive(const Library::Doc& doc)
{
    if (!m_sheet)
        return;
    // The view decides the direction, not the sheet passed in.
    if (inArchive())
        m_sheet->bringBack(doc.id);
    else
        m_sheet->archive(doc.id);
    // The library's change has searched again and kept the highlight in the list.
}

void SheetFinder::exportSheet(const Library::Doc& doc)
{
    if (m_sheet)
        m_sheet->exportSheet(doc.id);
}

void SheetFinder::flip()
{
    if (!m_sheet)
        return;
    // Reset before the view changes, because findingArchiveChanged runs search() and settle(),
    // which would otherwise settle on the old row number in the new list.
    m_selected = 0;
    m_sheet->setFindingArchive(!m_sheet->findingArchive());
}

void SheetFinder::askToDelete(const Library::Doc& doc)
{
    // Set at once, not when the question appears: from here guardsPass() fails, so no finder key
    // acts between the request and the answer.
    m_doomed = doc;
    // Not inside the key handler: the question runs an event loop of its own.
    QMetaObject::invokeMethod(this, &SheetFinder::confirmDelete, Qt::QueuedConnection);
}

void SheetFinder::confirmDelete()
{
    // If two requests were queued, the first run clears m_doomed and the second ends here.
    if (!m_doomed || !m_sheet)
        return;
    // The question's event loop may destroy the finder, so members are touched afterwards only if
    // this pointer still holds.
    const QPointer<SheetFinder> self(this);
    // Asks, and on a yes deletes the sheet and opens the finder again in
    // the same turn, so that the finder never really closes.
    m_sheet->confirmDelete(m_doomed->id);
    if (!self)
        return;
    // Lets the finder's keys work again; settle() then reports the highlight and writes the choice
    // if it now differs.
    m_doomed.reset();
    settle();
}

// The row menu

QMenu* SheetFinder::menu(const Library::Doc& doc, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The menu deletes itself on closing, so callers must not keep the pointer. The actions hold
    // their own copy of the sheet, so they still mean the same one if the list changes while the
    // menu is open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(inArchive() ? QStringLiteral("Bring Back") : QStringLiteral("Archive"), this,
                    [this, doc] { archive(doc); });
    menu->addAction(QStringLiteral("Export\u2026"), this, [this, doc] { exportSheet(doc); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete\u2026"), this, [this, doc] { askToDelete(doc); });
    emit menuShown(menu);
    return menu;
}

std::optional<QRect> SheetFinder::rowFrame(const QString& id) const
{
    // Frames are kept by sheet and not removed, so a row scrolled out of view still has its last
    // reported place.
    const auto at = m_rowFrames.constFind(id);
    return at == m_rowFrames.cend() ? std::nullopt : std::optional<QRect>(*at);
}

void SheetFinder::showMenu()
{
    const auto doc = chosen();
    QWidget* window = SheetOpener::window();
    if (!doc || !window)
        return;
    QMenu* popUp = menu(*doc, window);
    // popup() returns at once, so the key handler that led here is not held up. The frame is in
    // window coordinates and has to be mapped to the screen.
    popUp->popup(window->mapToGlobal(menuPosition(rowFrame(doc->id))));
}

// SPDX-License-Identifier: MIT
#pragma once

#include "model/Library.h"
#include "model/Sheet.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

class QMenu;
class QWidget;

// The sheet finder's state and behaviour while it is open: the query, the
// highlighted row, the sheet awaiting deletion, and the keys that move,
// open, archive and delete without the mouse. Made when the finder opens
// and dropped when it closes, so every opening starts afresh on the live
// list. The list is searched again whenever the query, the view (live or
// archive) or the library changes. Main thread only.
class SheetFinder : public QObject {
    Q_OBJECT
public:
    // What a key does in the finder.
    enum class Action {
        None,        // not the finder's: the field, the menus or the window take it
        PassOn,      // the main menu's (archive, export, find): no field may claim it
        Next,
        Previous,
        Last,
        First,
        Open,
        Menu,
        Flip,
        Doom,
        Close,
    };
    // The key table, for a key the guards let through.
    static Action action(int key, std::uint64_t bits, bool queryEmpty, bool anythingChosen);
    // The four guards, in order: the finder is open, no deletion awaits
    // its answer, the shortcut recorder is not listening, and the key
    // belongs to the sheet window (a key of no window only while there is
    // no sheet window).
    static bool guardsPass(bool finding, bool deletionAsked, bool recording, const QWidget* keyWindow,
                           const QWidget* sheetWindow);

    // The row's second line: the first line after the title line that
    // holds the query's first word, else the second line; none for a sheet
    // of one line. Lines are counted without the blank ones.
    static std::optional<QString> snippet(const Library::Doc& doc, const QString& query);
    // What shows in place of an empty list.
    static QString emptyNote(const QString& query, bool archive);
    // Where the row menu of a row opens, in the window: under the row,
    // 26 px in from its left edge; at (26, 0) for a row never shown.
    static QPoint menuPosition(const std::optional<QRect>& row);

    explicit SheetFinder(Sheet& sheet, QObject* parent = nullptr);
    // Closes: the keys are left alone from now on.
    ~SheetFinder() override;

    Sheet& sheet() const { return *m_sheet; }
    const QString& query() const { return m_query; }
    // A different query lists afresh from the first row.
    void setQuery(const QString& query);
    bool inArchive() const;

    // The listed sheets, and the highlighted row among them.
    const QList<Library::Doc>& found() const { return m_found; }
    int selected() const { return m_selected; }
    std::optional<Library::Doc> chosen() const;
    std::optional<QString> snippet(const Library::Doc& doc) const { return snippet(doc, m_query); }
    QString emptyNote() const { return emptyNote(m_query, inArchive()); }

    // The sheet whose deletion awaits an answer.
    const std::optional<Library::Doc>& doomed() const { return m_doomed; }
    // Asks whether to delete the sheet, on the next turn of the event loop;
    // a yes deletes it and leaves the finder open as it was, with its
    // query, its view and its highlight kept in the shorter list.
    void askToDelete(const Library::Doc& doc);

    // Opening: highlights the current sheet and takes the keys (the panel's
    // search field takes the keyboard once it shows). Closing gives the keys
    // back and shows the live list at the next opening; the panel's list
    // stays as it was meanwhile, while it fades away.
    void appear();
    void disappear();
    bool isShown() const { return m_shown; }

    // A key of `window`; true when the finder took it.
    bool handle(int key, std::uint64_t bits, const QWidget* window);

    void move(int step);
    // Highlights a row, kept within the list.
    void select(int row);
    void openChosen();
    // A click on a row: highlights it and opens it.
    void pick(int row);
    // Archives a live sheet or brings back an archived one; the finder stays.
    void archive(const Library::Doc& doc);
    void exportSheet(const Library::Doc& doc);
    // Between the live list and the archive; the query stays.
    void flip();

    // The row menu of a sheet: archive or bring back, export, delete.
    QMenu* menu(const Library::Doc& doc, QWidget* parent);
    // The row menu of the highlighted sheet, under its row.
    void showMenu();
    // Where each row last was in the sheet window, as the list reports it.
    void setRowFrame(const QString& id, const QRect& frame) { m_rowFrames.insert(id, frame); }
    std::optional<QRect> rowFrame(const QString& id) const;

signals:
    // The listed sheets changed (another query, view or library).
    void foundChanged();
    void selectedChanged();
    // A row menu was made, about to show.
    void menuShown(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    // The change reactions: a new count keeps the highlight in the list,
    // a new highlighted sheet becomes the finder's choice.
    void settle();
    // The key's action once the guards let it through, else none.
    Action decide(int key, std::uint64_t bits, const QWidget* window) const;
    void perform(Action action);
    void confirmDelete();
    QWidget* keyWindow(QObject* watched) const;

    QPointer<Sheet> m_sheet;
    QString m_query;
    QList<Library::Doc> m_found;
    int m_selected = 0;
    std::optional<Library::Doc> m_doomed;
    QHash<QString, QRect> m_rowFrames;
    bool m_shown = false;
    // The finder's choice as last written to the sheet.
    std::optional<QString> m_choice;
    bool m_choiceWritten = false;
};

// SPDX-License-Identifier: MIT
#pragma once

#include "engine/DataFile.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

// The sheets on disk: one ".txt" file per sheet in "sheets" of the data
// folder, put-aside sheets in its subfolder "archive", and "current-sheet"
// naming the sheet on screen. Every operation changes the lists and the
// files together, at once, on the caller's (main) thread.
class Library : public QObject {
    Q_OBJECT
public:
    // One stored sheet.
    struct Doc {
        QString id;          // the file name without ".txt"
        QString text;        // lines joined by '\n', nothing added at the end
        QDateTime modified;  // invalid when the file's time was unknown: sorts last

        // The first usable line without its comment marker, or "Empty sheet";
        // of a longer line, its first `titleLength` characters.
        QString title() const;
        static constexpr qsizetype titleLength = 1000;
        // Nothing but white space and line breaks.
        bool isEmpty() const;

        friend bool operator==(const Doc&, const Doc&) = default;
    };

    // Creates "sheets" in the data folder when missing, loads both folders,
    // makes the first sheet (from an old "sheet.txt", else `welcome`) when
    // there is none, and picks the current sheet.
    Library(const QString& dataFolder, const QString& welcome, QObject* parent = nullptr);

    const QList<Doc>& docs() const { return m_docs; }          // live sheets, newest first
    const QList<Doc>& archived() const { return m_archived; }
    const QString& currentID() const { return m_currentID; }
    const QString& dir() const { return m_dir; }                 // the "sheets" folder

    Doc current() const;
    std::optional<Doc> doc(const QString& id) const;
    // The sheets of one list that contain every space-separated word of the
    // query, in any letter case; the whole list when the query has no words.
    QList<Doc> search(const QString& query, bool archived) const;

    // Stores a new text for the current sheet. True when its file holds the
    // text afterwards; on false the sheet keeps an unsaved mark and the next
    // save, even of the same text, writes it again (other sheets with the
    // mark, live or archived, are written again too). A file deleted
    // meanwhile is written again even for the same text; one that another
    // program changed since we last read or wrote it is first kept as a
    // sheet of its own. A file that is a link is never written through: it
    // stays a sheet of its own, and the text goes on under a new id, which
    // becomes current.
    bool save(const QString& text);
    // Makes another live sheet current. A blank sheet that is left goes
    // with its file, unless another program wrote into that file: its text
    // is then kept as a sheet of its own.
    void open(const QString& id);
    void create();
    // Deletes an archived or a live sheet with its file; a live sheet's file
    // that another program changed is kept as a sheet of its own.
    void deleteSheet(const QString& id);
    // Puts a live sheet into the archive; a blank one goes as one left by
    // open() does.
    void archive(const QString& id);
    void unarchive(const QString& id);
    // Gives a live sheet an earlier (or later) time, in its file and in the
    // list's order. False, changing nothing, when the file's time could not
    // be set.
    bool backdate(const QString& id, const QDateTime& time);

    // The sheet's text has not reached its file yet.
    bool isUnsaved(const QString& id) const { return m_unsaved.contains(id); }
    // The sheets, live and archived, whose texts have not reached their files.
    QList<Doc> unsaved() const;

signals:
    void docsChanged();
    void archivedChanged();
    void currentIDChanged();
    // Another program changed a sheet's file since we last read or wrote
    // it, or the file is a link; its text was kept, untouched, as the sheet
    // `keptID`, and ours was written apart from it.
    void keptElsewhere(const QString& keptID);

private:
    // The two folders a sheet's file may lie in: "sheets" for the live
    // sheets, "archive" in it for the others.
    enum class Shelf { Live, Archive };
    // What a file was when we last read or wrote it, its link not followed.
    struct FileStamp {
        bool exists = false;
        bool regular = false;
        bool link = false;
        DataFile::Stamp file;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    using Stamps = QHash<QString, FileStamp>;
    // A text another program put where a sheet of ours was, now a sheet of
    // its own; no doc when its text is not one we can show.
    struct Kept {
        QString id;
        std::optional<Doc> doc;
        Shelf shelf = Shelf::Live;
    };
    // The sheet `id` read from `path` for a Kept, its stamp noted; none when
    // its text is not one we can show.
    static std::optional<Doc> readKept(const QString& path, const QString& id, Stamps& stamps);
    // Why a live sheet goes: the user asked, or it was blank and was left.
    enum class Removal { Asked, Blank };
    // Nullopt when the file system cannot tell.
    static std::optional<FileStamp> stampOf(const QString& path);

    QString archiveDir() const;
    QString folderOf(Shelf shelf) const { return shelf == Shelf::Live ? m_dir : archiveDir(); }
    QList<Doc>& listOf(Shelf shelf) { return shelf == Shelf::Live ? m_docs : m_archived; }
    Stamps& stampsOf(Shelf shelf) { return shelf == Shelf::Live ? m_stamps : m_archivedStamps; }
    QList<Doc> read(const QString& folder, Stamps& stamps) const;
    Doc makeSheet(const QString& text);
    bool writeSheet(Shelf shelf, const Doc& doc);
    // Writes a sheet that has a file already, unless another program
    // changed that file meanwhile and it could not be kept aside.
    bool writeOver(Shelf shelf, const QString& id, QList<Kept>& kept);
    // Writes the sheets, other than the current one, that missed a write.
    void writeUnsaved(QList<Kept>& kept);
    // Moves a file another program changed to a sheet of its own; false
    // when it had to stay, so ours must not be written over it.
    bool keepAside(Shelf shelf, const QString& id, QList<Kept>& kept);
    // A sheet whose file is a link: the link and what it leads to stay as
    // they are, listed as a sheet of their own, and the text we hold goes
    // on under a new id.
    bool divert(Shelf shelf, const QString& id, QList<Kept>& kept);
    // Lists the kept sheets among the others and tells of each.
    void takeIn(const QList<Kept>& kept);
    bool isMissing(const QString& id) const;
    void setCurrent(const QString& id);
    void leave(const QString& id);
    void remove(const QString& id, Removal why);
    static qsizetype indexOf(const QList<Doc>& list, const QString& id);
    const QString& searchText(const Doc& doc) const;

    QList<Doc> m_docs;
    QList<Doc> m_archived;
    QString m_currentID;
    QString m_dataFolder;
    QString m_dir;
    QSet<QString> m_unsaved;
    Stamps m_stamps;           // live sheets' files
    Stamps m_archivedStamps;
    struct SearchForm {
        QString text;   // the sheet's text it was made from, shared with it
        QString form;
    };
    mutable QHash<QString, SearchForm> m_searchForms;
};

// The file of sheet `id` in `folder`; nullopt for an id that could name
// anything but one file there (empty, or holding '/' or NUL). Every sheet
// path goes through here.
std::optional<QString> sheetFilePath(const QString& folder, const QString& id);

// '\n' for every "\r\n" and lone '\r', so that lines count alike everywhere.
QString withLineFeeds(QString text);

// New sheet ids: a random UUID in upper case.
QString newSheetID();

// SPDX-License-Identifier: MIT
#include "model/Library.h"

#include "engine/AtomicFile.h"
#include "engine/DataFile.h"
#include "engine/Home.h"
#include "engine/Syntax.h"
#include "model/Log.h"
#include "model/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <utility>

namespace {

const QString sheetSuffix = QStringLiteral(".txt");

// Text as the search compares it: lower case, in composed form, so "é"
// typed one way finds it stored the other. Each character lowers on its own
// (QString::toLower is ten times slower), except in a text holding "İ",
// the one letter whose lower case is two characters. Plain ASCII is
// composed already.
QString searchForm(const QString& text)
{
    if (text.contains(QChar(0x130)))
        return text.toLower().normalized(QString::NormalizationForm_C);
    QString lower = text;
    bool ascii = true;
    QChar* c = lower.data();
    QChar* const end = c + lower.size();
    for (; c < end; ++c) {
        const char16_t u = c->unicode();
        if (u < 0x80) {
            if (u >= u'A' && u <= u'Z')
                *c = QChar(u + (u'a' - u'A'));
            continue;
        }
        ascii = false;
        if (c->isHighSurrogate() && c + 1 < end && c[1].isLowSurrogate()) {
            const char32_t point = QChar::toLower(QChar::surrogateToUcs4(c[0], c[1]));
            c[0] = QChar(QChar::highSurrogate(point));
            c[1] = QChar(QChar::lowSurrogate(point));
            ++c;
        } else {
            *c = c->toLower();
        }
    }
    return ascii ? lower : lower.normalized(QString::NormalizationForm_C);
}

// Later first; a sheet whose time is unknown goes after every other one.
qint64 sortKey(const QDateTime& time)
{
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

void sortNewestFirst(QList<Library::Doc>& docs)
{
    std::stable_sort(docs.begin(), docs.end(), [](const Library::Doc& a, const Library::Doc& b) {
        return sortKey(a.modified) > sortKey(b.modified);
    });
}

QByteArray shown(const QString& path)
{
    return QDir::toNativeSeparators(path).toUtf8();
}

// Moves a sheet's file between "sheets" and "archive". Never replaces a
// file already at the target, so a sheet put there by hand under the same
// name survives, and never copies it.
void moveSheetFile(const QString& fromFolder, const QString& toFolder, const QString& id)
{
    const auto from = sheetFilePath(fromFolder, id);
    const auto to = sheetFilePath(toFolder, id);
    if (!from || !to)
        return;
    // The list has moved the sheet already: a file that stays behind shows
    // up in the other list at the next start.
    if (const AtomicFile::Outcome moved = AtomicFile::move(*from, *to); !moved)
        qCWarning(lcModel, "reckonette: could not move %s to %s: %s", shown(*from).constData(),
                  shown(*to).constData(), qUtf8Printable(moved.reason));
}

void removeSheetFile(const QString& folder, const QString& id)
{
    const auto path = sheetFilePath(folder, id);
    if (!path)
        return;
    if (QFile file(*path); !file.remove() && file.exists())
        qCWarning(lcModel, "reckonette: could not delete %s: %s", shown(*path).constData(),
                  qUtf8Printable(file.errorString()));
}

// A sheet's text, strictly UTF-8. A file that is too large, unreadable or
// in another encoding is passed over, but said in the log: it would vanish
// from the finder without a word otherwise.
std::optional<QString> readSheetFile(const QString& path, DataFile::Stamp* stamp = nullptr)
{
    const DataFile::Contents contents = DataFile::read(path, DataFile::sheetLimit);
    const int error = errno;
    if (stamp)
        *stamp = contents.stamp;
    if (contents.status == DataFile::Status::TooLarge)
        qCWarning(lcModel, "reckonette: %s is over %lld MiB, more than a sheet holds; it is left as it is",
                  shown(path).constData(), DataFile::sheetLimit / DataFile::mebibyte);
    if (contents.status == DataFile::Status::Unreadable)
        qCWarning(lcModel, "reckonette: could not read %s: %s; it is left as it is", shown(path).constData(),
                  qUtf8Printable(qt_error_string(error)));
    if (!contents.isRead())
        return std::nullopt;
    auto text = TextFile::decodeUtf8(contents.bytes);
    if (!text)
        qCWarning(lcModel, "reckonette: %s is not UTF-8 text; it is left as it is", shown(path).constData());
    return text;
}

// What our whole-file writes leave behind when the process dies mid-write.
void removeLeftovers(const QString& dataFolder, const QString& sheets)
{
    static const QStringList dataFiles = {
        QStringLiteral("current-sheet"), QStringLiteral("settings.json"), QStringLiteral("settings.json.bad"),
        QStringLiteral("rates.json"),    QStringLiteral("rates-failed.json"),
    };
    AtomicFile::removeLeftovers(dataFolder, [](const QString& target) { return dataFiles.contains(target); });
    AtomicFile::removeLeftovers(sheets, [](const QString& target) {
        return target.endsWith(sheetSuffix) && target.size() > sheetSuffix.size();
    });
}

} // namespace

std::optional<QString> sheetFilePath(const QString& folder, const QString& id)
{
    if (id.isEmpty() || id.contains(u'/') || id.contains(QChar(u'\0')))
        return std::nullopt;
    return QDir(folder).filePath(id + sheetSuffix);
}

QString withLineFeeds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString newSheetID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString Library::Doc::title() const
{
    // Line by line, so a sheet of one pasted line of a million characters
    // is neither split whole nor named in full wherever it is listed.
    QString candidate;
    const QStringView all(text);
    for (qsizetype at = 0; at < all.size() && candidate.isEmpty();) {
        qsizetype end = all.indexOf(u'\n', at);
        if (end < 0)
            end = all.size();
        candidate = Syntax::trimmed(all.sliced(at, end - at));
        at = end + 1;
    }
    // Only the first marker goes: "## Two" keeps one "#".
    if (candidate.startsWith(u'#'))
        candidate.remove(0, 1);
    else if (candidate.startsWith(QStringLiteral("//")))
        candidate.remove(0, 2);
    qsizetype start = 0;
    while (start < candidate.size() && candidate[start].isSpace())
        ++start;
    candidate.remove(0, start);
    if (candidate.size() > titleLength) {
        // Never half a character.
        candidate.truncate(candidate.at(titleLength - 1).isHighSurrogate() ? titleLength - 1 : titleLength);
    }
    return candidate.isEmpty() ? QStringLiteral("Empty sheet") : candidate;
}

bool Library::Doc::isEmpty() const
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

Library::Library(const QString& dataFolder, const QString& welcome, QObject* parent)
    : QObject(parent)
    , m_dataFolder(dataFolder)
    , m_dir(QDir(dataFolder).filePath(QStringLiteral("sheets")))
{
    if (!Home::makePrivateFolder(m_dir)) {
        const int error = errno;
        qCWarning(lcModel, "reckonette: could not make the folder %s: %s", shown(m_dir).constData(),
                  qUtf8Printable(qt_error_string(error)));
    }
    removeLeftovers(m_dataFolder, m_dir);
    m_docs = read(m_dir, m_stamps);
    m_archived = read(archiveDir(), m_archivedStamps);

    if (m_docs.isEmpty()) {
        // A single sheet kept by an earlier version is read, never removed.
        const auto legacy = readSheetFile(QDir(m_dataFolder).filePath(QStringLiteral("sheet.txt")));
        const Doc first = makeSheet(withLineFeeds(legacy.value_or(welcome)));
        m_docs.append(first);
        writeSheet(Shelf::Live, first);
    }

    // Compared exactly as stored: an id followed by a line feed names nothing.
    const QString named =
        TextFile::read(QDir(m_dataFolder).filePath(QStringLiteral("current-sheet")), DataFile::smallLimit)
            .value_or(QString());
    m_currentID = indexOf(m_docs, named) >= 0 ? named : m_docs.first().id;
}

Library::Doc Library::current() const
{
    const qsizetype i = indexOf(m_docs, m_currentID);
    if (i >= 0)
        return m_docs[i];
    return m_docs.isEmpty() ? Doc{} : m_docs.first();
}

std::optional<Library::Doc> Library::doc(const QString& id) const
{
    if (const qsizetype i = indexOf(m_docs, id); i >= 0)
        return m_docs[i];
    if (const qsizetype i = indexOf(m_archived, id); i >= 0)
        return m_archived[i];
    return std::nullopt;
}

QList<Library::Doc> Library::search(const QString& query, bool archived) const
{
    const QList<Doc>& list = archived ? m_archived : m_docs;
    const QStringList words = searchForm(query).split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return list;
    QList<Doc> found;
    for (const Doc& doc : list) {
        const QString& text = searchText(doc);
        if (std::all_of(words.cbegin(), words.cend(), [&](const QString& w) { return text.contains(w); }))
            found.append(doc);
    }
    return found;
}

const QString& Library::searchText(const Doc& doc) const
{
    // The finder searches on every key over every sheet: each sheet's text
    // is put in its searched form once, and again only when it changed. A
    // stored text is never edited in place, so the same string data means
    // the same text.
    auto at = m_searchForms.find(doc.id);
    if (at == m_searchForms.end() || at->text.constData() != doc.text.constData()
        || at->text.size() != doc.text.size()) {
        if (m_searchForms.size() > 2 * (m_docs.size() + m_archived.size()))
            m_searchForms.clear();   // forms of sheets deleted long ago
        at = m_searchForms.insert(doc.id, {doc.text, searchForm(doc.text)});
    }
    return at->form;
}

bool Library::save(const QString& text)
{
    const qsizetype i = indexOf(m_docs, m_currentID);
    if (i < 0)
        return false;
    QList<Kept> kept;
    // Sheets whose files missed an earlier write are written again, the
    // current one even when its text is unchanged.
    writeUnsaved(kept);
    const QString id = m_currentID;
    const QString fresh = withLineFeeds(text);
    if (m_docs[i].text == fresh) {
        // A file deleted while its sheet was shown comes back: the text on
        // screen is the one the user means to keep.
        bool written = true;
        if (m_unsaved.contains(id) || isMissing(id))
            written = writeOver(Shelf::Live, id, kept);
        if (!kept.isEmpty())
            takeIn(kept);
        return written;
    }
    m_docs[i].text = fresh;
    m_docs[i].modified = QDateTime::currentDateTimeUtc();
    const bool written = writeOver(Shelf::Live, id, kept);
    if (kept.isEmpty()) {
        sortNewestFirst(m_docs);
        emit docsChanged();
    } else {
        takeIn(kept);
    }
    return written;
}

QList<Library::Doc> Library::unsaved() const
{
    QList<Doc> found;
    for (const QList<Doc>* list : {&m_docs, &m_archived}) {
        for (const Doc& doc : *list) {
            if (m_unsaved.contains(doc.id))
                found.append(doc);
        }
    }
    return found;
}

bool Library::backdate(const QString& id, const QDateTime& time)
{
    const qsizetype i = indexOf(m_docs, id);
    const auto path = sheetFilePath(m_dir, id);
    if (i < 0 || !path)
        return false;
    // Through a link, the time would be set on a file that is not ours.
    if (const auto stamp = stampOf(*path); stamp && stamp->link)
        return false;
    // A file's time can be set only through an open file.
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly) || !file.setFileTime(time, QFileDevice::FileModificationTime)) {
        qCWarning(lcModel, "reckonette: could not set the time of %s: %s", shown(*path).constData(),
                  qUtf8Printable(file.errorString()));
        return false;
    }
    m_docs[i].modified = time.toUTC();
    // Our own change: the next save must not take it for another program's.
    if (const auto stamp = stampOf(*path))
        m_stamps.insert(id, *stamp);
    sortNewestFirst(m_docs);
    emit docsChanged();
    return true;
}

void Library::open(const QString& id)
{
    if (id == m_currentID || indexOf(m_docs, id) < 0)
        return;
    const Doc previous = current();
    setCurrent(id);
    // A blank sheet does not outlive being left.
    if (previous.isEmpty())
        remove(previous.id, Removal::Blank);
}

void Library::create()
{
    // A blank current sheet already serves as the new one.
    if (current().isEmpty())
        return;
    const Doc fresh = makeSheet(QString());
    m_docs.prepend(fresh);
    writeSheet(Shelf::Live, fresh);
    emit docsChanged();
    open(fresh.id);
}

void Library::deleteSheet(const QString& id)
{
    if (const qsizetype i = indexOf(m_archived, id); i >= 0) {
        m_archived.removeAt(i);
        emit archivedChanged();
        removeSheetFile(archiveDir(), id);
        m_archivedStamps.remove(id);
        if (indexOf(m_docs, id) < 0)
            m_unsaved.remove(id);
        return;
    }
    if (indexOf(m_docs, id) < 0)
        return;
    leave(id);
    remove(id, Removal::Asked);
}

void Library::archive(const QString& id)
{
    const qsizetype i = indexOf(m_docs, id);
    if (i < 0)
        return;
    if (m_docs[i].isEmpty()) {
        leave(id);
        remove(id, Removal::Blank);
        return;
    }
    leave(id);
    Home::makePrivateFolder(archiveDir());
    moveSheetFile(m_dir, archiveDir(), id);
    if (const auto stamp = m_stamps.constFind(id); stamp != m_stamps.cend())
        m_archivedStamps.insert(id, *stamp);
    m_stamps.remove(id);
    // leave() may have put a new sheet in front.
    const Doc doc = m_docs.takeAt(indexOf(m_docs, id));
    emit docsChanged();
    m_archived.prepend(doc);
    emit archivedChanged();
}

void Library::unarchive(const QString& id)
{
    const qsizetype i = indexOf(m_archived, id);
    if (i < 0)
        return;
    moveSheetFile(archiveDir(), m_dir, id);
    if (const auto stamp = m_archivedStamps.constFind(id); stamp != m_archivedStamps.cend())
        m_stamps.insert(id, *stamp);
    m_archivedStamps.remove(id);
    const Doc doc = m_archived.takeAt(i);
    emit archivedChanged();
    m_docs.prepend(doc);
    emit docsChanged();
}

QString Library::archiveDir() const
{
    return QDir(m_dir).filePath(QStringLiteral("archive"));
}

QList<Library::Doc> Library::read(const QString& folder, Stamps& stamps) const
{
    // Files only (hidden ones included); the read itself turns away a pipe
    // or a device that takes a sheet's place meanwhile.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    QList<Doc> docs;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // Exactly ".txt" in lower case; a file named ".txt" has no name to be an id.
        if (!name.endsWith(sheetSuffix) || name.size() == sheetSuffix.size())
            continue;
        DataFile::Stamp stamp;
        const auto text = readSheetFile(entry.filePath(), &stamp);
        if (!text)
            continue;   // not UTF-8: not ours, left as it is
        // In UTC once here: every comparison of a local time asks the C
        // library for the zone again, a file read each time without TZ.
        const QString id = name.chopped(sheetSuffix.size());
        docs.append(Doc{id, withLineFeeds(*text), entry.fileTime(QFileDevice::FileModificationTime).toUTC()});
        stamps.insert(id, FileStamp{true, true, false, stamp});
    }
    sortNewestFirst(docs);
    return docs;
}

Library::Doc Library::makeSheet(const QString& text)
{
    return Doc{newSheetID(), text, QDateTime::currentDateTimeUtc()};
}

bool Library::writeSheet(Shelf shelf, const Doc& doc)
{
    const QString folder = folderOf(shelf);
    const auto path = sheetFilePath(folder, doc.id);
    AtomicFile::Outcome written = AtomicFile::Outcome::failed(EINVAL);
    // The folder may have been removed while we ran.
    if (path && !Home::makePrivateFolder(folder))
        written = AtomicFile::Outcome::failed(errno);
    else if (path)
        written = TextFile::write(*path, doc.text);
    if (written) {
        m_unsaved.remove(doc.id);
        if (const auto stamp = stampOf(*path))
            stampsOf(shelf).insert(doc.id, *stamp);
        return true;
    }
    // Once, not at every retry.
    if (path && !m_unsaved.contains(doc.id))
        qCWarning(lcModel, "reckonette: could not write %s: %s", shown(*path).constData(),
                  qUtf8Printable(written.reason));
    m_unsaved.insert(doc.id);
    return false;
}

bool Library::writeOver(Shelf shelf, const QString& id, QList<Kept>& kept)
{
    const auto path = sheetFilePath(folderOf(shelf), id);
    if (const auto now = path ? stampOf(*path) : std::nullopt; now && now->link)
        return divert(shelf, id, kept);
    if (!keepAside(shelf, id, kept)) {
        m_unsaved.insert(id);
        return false;
    }
    const QList<Doc>& list = listOf(shelf);
    const qsizetype i = indexOf(list, id);
    return i >= 0 && writeSheet(shelf, list[i]);
}

void Library::writeUnsaved(QList<Kept>& kept)
{
    for (const Shelf shelf : {Shelf::Live, Shelf::Archive}) {
        // Ids first: a sheet whose file is a link changes its id.
        QStringList ids;
        for (const Doc& doc : std::as_const(listOf(shelf))) {
            if (m_unsaved.contains(doc.id) && !(shelf == Shelf::Live && doc.id == m_currentID))
                ids.append(doc.id);
        }
        for (const QString& id : std::as_const(ids))
            writeOver(shelf, id, kept);
    }
}

bool Library::keepAside(Shelf shelf, const QString& id, QList<Kept>& kept)
{
    const QString folder = folderOf(shelf);
    const auto path = sheetFilePath(folder, id);
    const auto now = path ? stampOf(*path) : std::nullopt;
    // Nothing there, or nothing a write would replace (a folder or a pipe
    // makes the write fail instead).
    if (!now || !now->exists || !now->regular)
        return true;
    Stamps& stamps = stampsOf(shelf);
    const auto last = stamps.constFind(id);
    if (last != stamps.cend() && *last == *now)
        return true;
    // Rewritten in place, replaced by a rename, or put where our file never
    // was: the other program's text stays, under a name of its own.
    const QString keptID = newSheetID();
    const auto target = sheetFilePath(folder, keptID);
    if (!target)
        return false;
    if (const AtomicFile::Outcome moved = AtomicFile::move(*path, *target); !moved) {
        if (!m_unsaved.contains(id))
            qCWarning(lcModel, "reckonette: %s was changed elsewhere and could not be moved to %s: %s",
                      shown(*path).constData(), shown(*target).constData(), qUtf8Printable(moved.reason));
        return false;
    }
    kept.append({keptID, readKept(*target, keptID, stamps), shelf});
    return true;
}

std::optional<Library::Doc> Library::readKept(const QString& path, const QString& id, Stamps& stamps)
{
    DataFile::Stamp stamp;
    const auto text = readSheetFile(path, &stamp);
    if (!text)
        return std::nullopt;
    stamps.insert(id, FileStamp{true, true, false, stamp});
    return Doc{id, withLineFeeds(*text), QFileInfo(path).fileTime(QFileDevice::FileModificationTime).toUTC()};
}

bool Library::divert(Shelf shelf, const QString& id, QList<Kept>& kept)
{
    QList<Doc>& list = listOf(shelf);
    const qsizetype i = indexOf(list, id);
    const auto path = sheetFilePath(folderOf(shelf), id);
    if (i < 0 || !path)
        return false;
    const QString fresh = newSheetID();
    qCWarning(lcModel, "reckonette: %s is a link; it is left as it is, and the sheet goes on as %s",
              shown(*path).constData(), qUtf8Printable(fresh + sheetSuffix));
    list[i].id = fresh;
    m_unsaved.remove(id);
    Stamps& stamps = stampsOf(shelf);
    stamps.remove(id);
    // What the link leads to is listed as a sheet, as a start would list it.
    kept.append({id, readKept(*path, id, stamps), shelf});
    if (m_currentID == id)
        setCurrent(fresh);
    return writeSheet(shelf, list[i]);
}

void Library::takeIn(const QList<Kept>& kept)
{
    bool archived = false;
    for (const Kept& one : kept) {
        if (!one.doc)
            continue;
        if (one.shelf == Shelf::Live) {
            m_docs.append(*one.doc);
        } else {
            m_archived.prepend(*one.doc);
            archived = true;
        }
    }
    sortNewestFirst(m_docs);
    emit docsChanged();
    if (archived)
        emit archivedChanged();
    for (const Kept& one : kept)
        emit keptElsewhere(one.id);
}

bool Library::isMissing(const QString& id) const
{
    const auto path = sheetFilePath(m_dir, id);
    const auto stamp = path ? stampOf(*path) : std::nullopt;
    return stamp && !stamp->exists;
}

std::optional<Library::FileStamp> Library::stampOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return FileStamp{};
        return std::nullopt;
    }
    return FileStamp{true, S_ISREG(info.st_mode), S_ISLNK(info.st_mode), DataFile::stampOf(info)};
}

void Library::setCurrent(const QString& id)
{
    m_currentID = id;
    emit currentIDChanged();
    const QString path = QDir(m_dataFolder).filePath(QStringLiteral("current-sheet"));
    if (const AtomicFile::Outcome written = TextFile::write(path, id); !written)
        qCWarning(lcModel, "reckonette: could not write %s: %s", shown(path).constData(),
                  qUtf8Printable(written.reason));
}

void Library::leave(const QString& id)
{
    if (id != m_currentID)
        return;
    // The first other sheet of the list, not the neighbour of the one going.
    for (const Doc& doc : m_docs) {
        if (doc.id != id) {
            setCurrent(doc.id);
            return;
        }
    }
    const Doc fresh = makeSheet(QString());
    m_docs.prepend(fresh);
    writeSheet(Shelf::Live, fresh);
    emit docsChanged();
    setCurrent(fresh.id);
}

void Library::remove(const QString& id, Removal why)
{
    if (indexOf(m_docs, id) < 0)
        return;
    m_docs.removeIf([&](const Doc& doc) { return doc.id == id; });
    emit docsChanged();
    m_unsaved.remove(id);
    QList<Kept> kept;
    const auto path = sheetFilePath(m_dir, id);
    const auto now = path ? stampOf(*path) : std::nullopt;
    if (now && now->link && why == Removal::Blank) {
        // Left as it is, as every link is: the sheet comes back at the next
        // start with whatever its link leads to then.
    } else if (keepAside(Shelf::Live, id, kept) && kept.isEmpty()) {
        // A file another program wrote into was kept instead; one that
        // could not be kept aside stays where it is.
        removeSheetFile(m_dir, id);
    }
    m_stamps.remove(id);
    if (!kept.isEmpty())
        takeIn(kept);
}

qsizetype Library::indexOf(const QList<Doc>& list, const QString& id)
{
    const auto it = std::find_if(list.cbegin(), list.cend(), [&](const Doc& doc) { return doc.id == id; });
    return it == list.cend() ? -1 : it - list.cbegin();
}

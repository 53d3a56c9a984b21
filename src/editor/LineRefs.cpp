// SPDX-License-Identifier: MIT
#include "editor/LineRefs.h"

#include "editor/SheetLayout.h"
#include "editor/SheetTextView.h"
#include "engine/Syntax.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Marks a slot of m_formatPills whose format has not been examined. It must differ from -1, which
// records that the format was examined and is no pill; values from 0 are pill ids.
constexpr int notLookedAt = -2;
// A block's user state: whether it may hold pills.
constexpr int noPills = 0;
constexpr int somePills = 1;

// A reference's number moved by `delta` lines, never below line 1 and
// never past the largest number: one that cannot grow stays as it is.
qint64 shifted(qint64 target, int delta)
{
    // Compares against the maximum less delta, because adding first could overflow.
    if (delta > 0)
        return target > std::numeric_limits<qint64>::max() - delta ? target : target + delta;
    // Moving reference 2 up by 3 lines gives -1, which is raised to 1.
    return std::max<qint64>(1, target + delta);
}

} // namespace

LineRefs::LineRefs(SheetTextView& view)
    : QObject(&view), m_view(view), m_table(std::make_shared<Table>())
{
    QTextDocument* document = view.document();
    // From here on the document's layout calls intrinsicSize() and drawObject() for characters
    // whose format has this object type.
    document->documentLayout()->registerHandler(objectType, this);
    m_blockCount = document->blockCount();
    connect(document, &QTextDocument::contentsChange, this, &LineRefs::contentsChanged);
    connect(&view, &QTextEdit::cursorPositionChanged, this, &LineRefs::selectionMoved);
    connect(&view, &QTextEdit::selectionChanged, this, &LineRefs::selectionMoved);
    view.viewport()->installEventFilter(this);
}

LineRefs::~LineRefs() = default;

// The block is a handle, so the state set on this copy lands in the document. An object mark alone
// is enough for somePills; whether it really is a pill is left to its format.
void LineRefs::notePills(QTextBlock block, const QString& text)
{
    block.setUserState(text.contains(objectMark) ? somePills : noPills);
}

// The pills in the text

QTextCharFormat LineRefs::makePill(qint64 target, qsizetype line)
{
    // The id is the entry's index in the table and the format stores nothing else about the
    // target. Taking an entry out of the middle would make the formats after it point at the wrong
    // pills.
    const int id = int(m_table->pills.size());
    m_table->pills.push_back({target, Pill::display(m_view.results(), target, line)});
    QTextCharFormat format;
    format.setObjectType(objectType);
    format.setProperty(idProperty, id);
    return format;
}

// Answers from a cache indexed by the document's character format index, so a format's properties
// are read once however many fragments use it. The cache is valid only for the present table and
// document formats, which is why load() clears it along with the pills.
int LineRefs::pillId(const QTextFragment& fragment) const
{
    const int index = fragment.charFormatIndex();
    if (index < 0)
        return -1;
    if (std::size_t(index) >= m_formatPills.size())
        m_formatPills.resize(std::size_t(index) + 1, notLookedAt);
    int& id = m_formatPills[std::size_t(index)];
    if (id == notLookedAt) {
        const QTextCharFormat format = fragment.charFormat();
        const bool pill = format.objectType() == objectType && format.hasProperty(idProperty);
        id = pill ? format.intProperty(idProperty) : -1;
        // An id the table does not hold is cached as no pill, so callers may index the table with
        // any result from 0 up.
        if (id < 0 || std::size_t(id) >= m_table->pills.size())
            id = -1;
    }
    return id;
}

int LineRefs::writtenPillId(const QTextFragment& fragment) const
{
    const int id = pillId(fragment);
    // Only the object mark is a pill; text never takes a pill's format, but
    // what the sheet stores must not hang on that.
    if (id >= 0 && fragment.text().front() != objectMark)
        return -1;
    return id;
}

template<typename Visit>
void LineRefs::forEachPill(Visit visit) const
{
    int number = 0;
    for (QTextBlock block = m_view.document()->begin(); block.isValid(); block = block.next(), ++number) {
        // Only an explicit noPills skips the block. A block whose state was never set has Qt's
        // default of -1 and is searched, so a missing note costs time but loses no pill.
        if (block.userState() == noPills)
            continue;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const int id = pillId(it.fragment());
            if (id >= 0)
                visit(number, id);
        }
    }
}

// The pointer leads into the table's vector: use it at once, since adding a pill may move the
// entries. Null means that no pill stands at the position.
const LineRefs::Entry* LineRefs::entryAt(int position) const
{
    const QTextBlock block = m_view.document()->findBlock(position);
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.contains(position))
            continue;
        const int id = writtenPillId(fragment);
        return id >= 0 ? &m_table->pills[std::size_t(id)] : nullptr;
    }
    return nullptr;
}

std::optional<qint64> LineRefs::targetAt(int position) const
{
    if (const Entry* entry = entryAt(position))
        return entry->target;
    return std::nullopt;
}

std::optional<Pill::Display> LineRefs::displayAt(int position) const
{
    if (const Entry* entry = entryAt(position))
        return entry->shown;
    return std::nullopt;
}

QString LineRefs::plainLine(const QTextBlock& block) const
{
    const QString text = block.text();
    if (!text.contains(objectMark))
        return text;
    // The formats tell which object marks are pills; the text itself tells
    // where the marks are.
    QString line;
    line.reserve(text.size() + 8);
    qsizetype copied = 0;
    qsizetype offset = 0;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const qsizetype length = fragment.length();
        const int id = pillId(fragment);
        for (qsizetype at = offset; id >= 0 && at < offset + length && at < text.size(); ++at) {
            if (text.at(at) != objectMark)
                continue;
            line += QStringView(text).sliced(copied, at - copied);
            line += u'@';
            line += QString::number(m_table->pills[std::size_t(id)].target);
            copied = at + 1;
        }
        offset += length;
    }
    line += QStringView(text).sliced(copied);
    return line;
}

// The range is half open in document positions, and a line end takes one position. With lines "ab"
// and "cd", the second starts at 3: from 1 to 4 gives "b", a line end and "c", while from 1 to 2
// stops before the line end.
QString LineRefs::plainText(int from, int to) const
{
    QString text;
    for (QTextBlock block = m_view.document()->findBlock(from); block.isValid(); block = block.next()) {
        const int start = block.position();
        if (start > to)
            break;
        // The line end before this line lies in the range.
        if (start > from)
            text += u'\n';
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int first = std::max(from, fragment.position());
            const int last = std::min(to, fragment.position() + fragment.length());
            if (first >= last)
                continue;
            const int id = writtenPillId(fragment);
            if (id < 0) {
                text += QStringView(fragment.text()).sliced(first - fragment.position(), last - first);
                continue;
            }
            const QString written = u'@' + QString::number(m_table->pills[std::size_t(id)].target);
            // A fragment spans all neighbouring characters of one format, so the reference is
            // written once per position in the range.
            for (int i = first; i < last; ++i)
                text += written;
        }
    }
    return text;
}

void LineRefs::load(const QString& text)
{
    QTextDocument* document = m_view.document();
    // The table, the replay list and the format cache go together: ids in the latter two index the
    // table, and old ones would point at the new text's pills.
    m_table->pills.clear();
    m_table->replayed.clear();
    m_formatPills.clear();
    m_unscanned.clear();
    m_pending.clear();
    m_loading = true;
    if (!text.contains(u'@')) {
        document->setPlainText(text);
    } else {
        // Undo off while the text is set, which also empties its history.
        document->setUndoRedoEnabled(false);
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        // Given explicitly with each piece of text; otherwise text inserted after a pill would
        // take on the pill's format from the cursor.
        const QTextCharFormat plain;
        qsizetype copied = 0;
        qsizetype line = 0;
        qsizetype counted = 0;   // line ends counted up to here
        auto matches = Syntax::lineRefPattern().globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            bool readable = false;
            const qint64 target = match.capturedView(2).toLongLong(&readable);
            // A number too large to read refers to no line and stays text.
            if (!readable)
                continue;
            const qsizetype at = match.capturedEnd(1);
            line += QStringView(text).sliced(counted, at - counted).count(u'\n');
            counted = at;
            cursor.insertText(text.sliced(copied, at - copied), plain);
            cursor.insertText(QString(objectMark), makePill(target, line));
            copied = match.capturedEnd(0);
        }
        cursor.insertText(text.sliced(copied), plain);
        cursor.endEditBlock();
        document->setUndoRedoEnabled(true);
    }
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        notePills(block, block.text());
    m_loading = false;
    // The new count is the baseline for later edits; without it the loaded lines would still be
    // measured against the old text.
    m_blockCount = document->blockCount();
    m_linesChanged = false;
}

// What a pill shows

void LineRefs::refresh(bool force)
{
    QTextDocument* document = m_view.document();
    if (document->isEmpty())
        return;
    const QList<LineResult>& results = m_view.results();
    std::vector<int> changed;   // block numbers, ascending
    forEachPill([&](int line, int id) {
        Entry& pill = m_table->pills[std::size_t(id)];
        Pill::Display shown = Pill::display(results, pill.target, line);
        if (!force && shown == pill.shown)
            return;
        pill.shown = std::move(shown);
        // Pills come in line order, so comparing with the last entry is enough to list a line with
        // several pills once.
        if (changed.empty() || changed.back() != line)
            changed.push_back(line);
    });
    // A new label is a new width: those lines alone are measured again.
    m_view.sheetLayout().remeasure(changed);
}

QSizeF LineRefs::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    const int id = format.intProperty(idProperty);
    const bool known = format.hasProperty(idProperty) && id >= 0 && std::size_t(id) < m_table->pills.size();
    // An id outside the table is measured as an empty label, and drawObject() paints nothing for
    // it.
    return Pill::size(known ? m_table->pills[std::size_t(id)].shown.label : QString());
}

void LineRefs::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format)
{
    const int id = format.intProperty(idProperty);
    if (!format.hasProperty(idProperty) || id < 0 || std::size_t(id) >= m_table->pills.size())
        return;
    m_view.renderer().pill(*painter, rect, m_table->pills[std::size_t(id)].shown);
}

// Renumbering

void LineRefs::renumber(int from, int delta)
{
    // `line` counts from 0 but targets count from 1, so the edited line is number line + 1. With
    // one line put in at index 2, a reference to 3 stays if the edit was inside the line and
    // becomes 4 if it was at its start; a reference to 4 becomes 5 either way.
    const QTextBlock first = m_view.document()->findBlock(from);
    const qint64 line = first.blockNumber();
    // Lines below the edited one move; so does the edited one itself when
    // lines were put in at its very start.
    const qint64 threshold = delta > 0 && from == first.position() ? line + 1 : line + 2;
    std::vector<int> lines;
    forEachPill([&](int line, int id) {
        qint64& target = m_table->pills[std::size_t(id)].target;
        if (target < threshold)
            return;
        const qint64 moved = shifted(target, delta);
        // A number that shifted() held at its limit has not changed, so neither it nor its line is
        // reported.
        if (moved == target)
            return;
        // Has to come before the assignment: `target` refers to the table's entry, and afterwards
        // the old number would be gone.
        m_pending.push_back({id, target, moved});
        target = moved;
        if (lines.empty() || lines.back() != line)
            lines.push_back(line);
    });
    // Told after the walk, so that whoever listens does not touch blocks or pills while they are
    // being visited. The lines are ascending and without repeats.
    if (!lines.empty())
        emit linesRenumbered(lines);
}

void LineRefs::refreshReplayed()
{
    std::vector<bool> changed(m_table->pills.size(), false);
    // The exchange empties the list, so the next call starts afresh. An id listed twice sets the
    // same flag again, and each id has to lie within the table, as it indexes the flags unchecked.
    for (const int id : std::exchange(m_table->replayed, {}))
        changed[std::size_t(id)] = true;
    std::vector<int> lines;
    // The replayed ids say nothing of where their pills stand now, so the whole document is walked
    // to find the lines.
    forEachPill([&](int line, int id) {
        if (changed[std::size_t(id)] && (lines.empty() || lines.back() != line))
            lines.push_back(line);
    });
    if (!lines.empty())
        emit linesRenumbered(lines);
}

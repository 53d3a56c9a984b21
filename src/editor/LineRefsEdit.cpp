// SPDX-License-Identifier: MIT
// The line references as the user edits: typed references becoming pills,
// the renumbering an edit causes put in its undo step, Undo and Redo.
#include "editor/LineRefs.h"

#include "editor/SheetLayout.h"
#include "editor/SheetTextView.h"
#include "engine/Syntax.h"

#include <QAbstractUndoItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Whether the text before the caret ends in "@" and digits: the next key
// may complete a reference.
bool endsInReference(QStringView text)
{
    const qsizetype at = text.lastIndexOf(u'@');
    if (at < 0 || at + 1 == text.size())
        return false;
    return std::all_of(text.begin() + at + 1, text.end(), [](QChar c) { return c.isDigit(); });
}

bool allSpace(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

// Sets pills back to their numbers before an edit, or again to those after.
class LineRefs::Renumbering : public QAbstractUndoItem {
public:
    Renumbering(std::shared_ptr<Table> table, std::vector<Change> changes)
        : m_table(std::move(table)), m_changes(std::move(changes))
    {
    }
    void undo() override { apply(false); }
    void redo() override { apply(true); }

private:
    void apply(bool forward)
    {
        for (const Change& change : m_changes) {
            m_table->pills[std::size_t(change.id)].target = forward ? change.after : change.before;
            m_table->replayed.push_back(change.id);
        }
    }

    std::shared_ptr<Table> m_table;
    std::vector<Change> m_changes;
};

// Typed references

void LineRefs::convertTyped()
{
    if (m_internal || m_loading || m_unscanned.empty())
        return;
    QTextDocument* document = m_view.document();
    const QTextCursor caret = m_view.textCursor();
    // An input method's composition is not text yet.
    if (!caret.block().layout()->preeditAreaText().isEmpty())
        return;
    const int selectionStart = caret.selectionStart();
    const bool empty = !caret.hasSelection();

    struct Span {
        int start;
        int end;
        qint64 target;
        int line;
    };
    std::vector<Span> spans;
    std::vector<int> kept;
    for (const int number : m_unscanned) {
        const QTextBlock block = document->findBlockByNumber(number);
        if (!block.isValid())
            continue;
        const QString text = block.text();
        if (!text.contains(u'@'))
            continue;
        auto matches = Syntax::lineRefPattern().globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const int start = block.position() + int(match.capturedEnd(1));
            const int end = block.position() + int(match.capturedEnd(0));
            // The user may still be typing the number.
            if (empty && selectionStart == end) {
                kept.push_back(number);
                continue;
            }
            bool readable = false;
            const qint64 target = match.capturedView(2).toLongLong(&readable);
            if (readable)
                spans.push_back({start, end, target, number});
        }
    }
    m_unscanned = std::move(kept);
    if (spans.empty())
        return;

    m_internal = true;
    // The caret's copy: an Undo of this alone puts the caret back there.
    QTextCursor cursor = caret;
    cursor.beginEditBlock();
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
        cursor.setPosition(span->start);
        cursor.setPosition(span->end, QTextCursor::KeepAnchor);
        cursor.insertText(QString(objectMark), makePill(span->target, span->line));
    }
    cursor.endEditBlock();
    m_internal = false;
    // What is typed next is text, not a part of the pill before it.
    if (!m_view.textCursor().hasSelection())
        m_view.setCurrentCharFormat(QTextCharFormat());
}

void LineRefs::insert(qint64 target, std::optional<int> at)
{
    QTextDocument* document = m_view.document();
    const int length = document->characterCount() - 1;
    int start = m_view.textCursor().selectionStart();
    int end = m_view.textCursor().selectionEnd();
    if (at)
        start = end = std::clamp(*at, 0, length);
    const int line = document->findBlock(start).blockNumber();
    // A space keeps the pill from touching a word; a half of a surrogate
    // pair is left alone.
    const auto spaced = [](QChar c, QStringView free) { return !c.isSpace() && !c.isSurrogate() && !free.contains(c); };
    const bool leading = start > 0 && spaced(document->characterAt(start - 1), u"(");
    const bool trailing = end < length && spaced(document->characterAt(end), u",)");
    step([&] {
        QTextCursor cursor(document);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        const QTextCharFormat plain;
        if (leading)
            cursor.insertText(QStringLiteral(" "), plain);
        cursor.insertText(QString(objectMark), makePill(target, line));
        if (trailing)
            cursor.insertText(QStringLiteral(" "), plain);
        m_view.setTextCursor(cursor);
    });
    m_view.setCurrentCharFormat(QTextCharFormat());
    m_view.setFocus();
}

// Edits and undo

void LineRefs::contentsChanged(int from, int, int charsAdded)
{
    QTextDocument* document = m_view.document();
    const int count = document->blockCount();
    const int delta = count - m_blockCount;
    const auto span = SheetLayout::span(document, from, charsAdded, m_blockCount);
    m_blockCount = count;
    ++m_changes;
    if (m_loading)
        return;

    // Lines holding "@" that the conversion has to look at again.
    bool fresh = false;
    std::vector<int> unscanned;
    const auto look = [&](const QTextBlock& block, int number) {
        const QString text = block.text();
        notePills(block, text);
        if (text.contains(u'@')) {
            unscanned.push_back(number);
            fresh = true;
        }
    };
    if (!span) {
        int number = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            look(block, number++);
    } else {
        auto old = m_unscanned.begin();
        for (; old != m_unscanned.end() && *old < span->first; ++old)
            unscanned.push_back(*old);
        QTextBlock block = document->findBlockByNumber(span->first);
        for (int number = span->first; number <= span->lastNew && block.isValid(); ++number, block = block.next())
            look(block, number);
        for (; old != m_unscanned.end(); ++old)
            if (*old > span->lastOld)
                unscanned.push_back(*old + delta);
    }
    m_unscanned = std::move(unscanned);

    if (!m_table->replayed.empty()) {
        refreshReplayed();
    } else if (delta != 0 && !m_replaying) {
        renumber(from, delta);
        m_linesChanged = true;
    }
    if (!m_inStep && !m_internal && !m_replaying && (!m_pending.empty() || fresh))
        queueSettle();
}

void LineRefs::flush(bool marker)
{
    // A step that changed the line count carries an item even without
    // pills to move, so that its Undo and Redo renumber nothing anew.
    const bool linesChanged = std::exchange(m_linesChanged, false);
    if (m_pending.empty() && !(marker && linesChanged))
        return;
    m_view.document()->appendUndoItem(new Renumbering(m_table, std::exchange(m_pending, {})));
}

void LineRefs::step(const std::function<void()>& edit)
{
    QTextCursor anchor = m_view.textCursor();
    const quint64 changes = m_changes;
    const bool outer = std::exchange(m_inStep, true);
    anchor.beginEditBlock();
    edit();
    // The edit's news arrives here, its renumbering with it.
    anchor.endEditBlock();
    m_inStep = outer;
    // Inside a larger edit still open, the news comes when that one closes.
    if (m_changes == changes)
        return;
    anchor.joinPreviousEditBlock();
    flush(true);
    convertTyped();
    anchor.endEditBlock();
}

bool LineRefs::needsStep(const QKeyEvent* event) const
{
    const int key = event->key();
    if (event->matches(QKeySequence::DeleteEndOfLine) || event->matches(QKeySequence::DeleteCompleteLine))
        return true;
    // Keys that only move the caret stay out of edit blocks: a block around
    // a move makes the caret forget its column.
    const bool types = (!event->text().isEmpty() && event->text().front().isPrint()) || key == Qt::Key_Tab;
    const bool edits = types || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Backspace
                       || key == Qt::Key_Delete;
    return edits && needsStep(key, event->text());
}

bool LineRefs::needsStep(int key, const QString& typed) const
{
    const QTextCursor cursor = m_view.textCursor();
    const QTextBlock block = cursor.block();
    if (m_view.document()->findBlock(cursor.anchor()) != block)
        return true;
    const QString text = block.text();
    const qsizetype at = cursor.selectionStart() - block.position();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || typed.contains(u'\n') || typed.contains(u'\r')
        || endsInReference(QStringView(text).first(at)))
        return true;
    // Deleting over nothing but spaces may join lines.
    const qsizetype caret = cursor.position() - block.position();
    if (key == Qt::Key_Backspace)
        return allSpace(QStringView(text).first(caret));
    if (key == Qt::Key_Delete)
        return allSpace(QStringView(text).sliced(caret));
    // Plain typing stays out of steps, so that Undo takes it back in runs.
    return false;
}

void LineRefs::settle()
{
    m_settleQueued = false;
    if (m_loading || m_internal)
        return;
    if (m_pending.empty() && m_unscanned.empty()) {
        m_linesChanged = false;
        return;
    }
    QTextCursor anchor(m_view.document());
    anchor.joinPreviousEditBlock();
    flush(false);
    convertTyped();
    anchor.endEditBlock();
}

bool LineRefs::replay(const std::function<void()>& undoOrRedo)
{
    if (!m_pending.empty()) {
        QTextCursor anchor(m_view.document());
        anchor.joinPreviousEditBlock();
        flush(false);
        anchor.endEditBlock();
    }
    m_replaying = true;
    undoOrRedo();
    m_replaying = false;
    m_linesChanged = false;
    // An undo step of numbers alone changes no text: its lines follow here.
    if (m_table->replayed.empty())
        return false;
    refreshReplayed();
    return true;
}

void LineRefs::queueSettle()
{
    if (m_settleQueued)
        return;
    m_settleQueued = true;
    QTimer::singleShot(0, this, [this] {
        if (m_settleQueued)
            settle();
    });
}

// The caret leaving a typed reference

void LineRefs::selectionMoved()
{
    if (m_internal || m_loading || m_replaying || m_mouseDown)
        return;
    queueConvert();
}

void LineRefs::queueConvert()
{
    if (m_convertQueued)
        return;
    m_convertQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_convertQueued = false;
        if (!m_mouseDown)
            convertTyped();
    });
}

bool LineRefs::eventFilter(QObject* watched, QEvent* event)
{
    // A selection made with the mouse is final when the button comes up.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_mouseDown = event->type() == QEvent::MouseButtonPress;
            if (!m_mouseDown)
                queueConvert();
        }
    }
    return QObject::eventFilter(watched, event);
}

// SPDX-License-Identifier: MIT
#include "editor/SheetLayout.h"

#include "editor/Look.h"
#include "editor/SheetRenderer.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Far enough to the right and down to cover anything a row paints.
constexpr qreal far = 1e9;
// How long one step of waiting blocks may hold the main thread.
constexpr auto stepBudget = 4ms;

// Where the words of a text end: where a row may wrap, or before a space
// it may wrap at. Asked in ascending order, it reads the text once in all.
class WordEnds {
public:
    explicit WordEnds(const QString& text)
        : m_text(text), m_breaks(QTextBoundaryFinder::Line, text)
    {
    }

    // The end of the word that starts at `from`.
    int after(int from)
    {
        const int length = int(m_text.size());
        if (m_break <= from) {
            m_breaks.setPosition(from);
            m_break = m_breaks.toNextBoundary();
            if (m_break < 0)
                m_break = length;
        }
        if (m_space <= from) {
            m_space = from + 1;
            while (m_space < length && !wraps(m_text.at(m_space)))
                ++m_space;
        }
        return std::min(m_break, m_space);
    }

private:
    static bool wraps(QChar c) { return c.isSpace() && c.decompositionTag() != QChar::NoBreak; }

    const QString& m_text;
    QTextBoundaryFinder m_breaks;
    int m_break = 0;
    int m_space = 0;
};

} // namespace

SheetLayout::SheetLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document)
{
    m_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_option.setTabStopDistance(28);
    m_anywhere = m_option;
    m_anywhere.setWrapMode(QTextOption::WrapAnywhere);
    // Every edit announces itself just before it reaches documentChanged().
    connect(document, &QTextDocument::contentsChange, this, [this] { m_edited = true; });
    m_steps.setSingleShot(true);
    m_steps.setInterval(0);
    connect(&m_steps, &QTimer::timeout, this, &SheetLayout::step);
    layoutAll();
}

std::optional<SheetLayout::Span> SheetLayout::span(const QTextDocument* document, int from, int charsAdded,
                                                   int oldCount)
{
    QTextBlock firstBlock = document->findBlock(from);
    if (!firstBlock.isValid())
        firstBlock = document->lastBlock();
    // The last character the change put in; a change that only removed
    // touched the block at `from`.
    QTextBlock lastBlock = document->findBlock(charsAdded > 0 ? from + charsAdded - 1 : from);
    if (!lastBlock.isValid())
        lastBlock = document->lastBlock();
    const int added = document->blockCount() - oldCount;
    Span changed;
    changed.first = firstBlock.blockNumber();
    // Blocks the change made follow the first one, even when the text after
    // the last line break it put in is old.
    changed.lastNew = std::max({changed.first, lastBlock.blockNumber(), changed.first + added});
    changed.lastOld = changed.lastNew - added;
    if (changed.lastOld < changed.first - 1 || changed.lastOld >= oldCount)
        return std::nullopt;
    // An Undo of edits on several lines comes as one change that may end
    // right before a line it took text from: a block after the change whose
    // text is not the one it had when last laid out is part of it.
    const auto* layout = qobject_cast<const SheetLayout*>(document->documentLayout());
    for (QTextBlock next = document->findBlockByNumber(changed.lastNew + 1); layout && next.isValid(); next = next.next()) {
        const std::size_t old = std::size_t(changed.lastOld + 1);
        if (old >= layout->m_revisions.size() || layout->m_revisions[old] == next.revision())
            break;
        ++changed.lastNew;
        ++changed.lastOld;
    }
    return changed;
}

void SheetLayout::setMetrics(const Metrics& metrics)
{
    if (metrics == m_metrics)
        return;
    m_metrics = metrics;
    relayout();
}

void SheetLayout::relayout()
{
    // Through the document, so that a change range it gathered meanwhile
    // (formats set without marking) is spent here and not on the next edit.
    m_own = true;
    document()->markContentsDirty(0, document()->characterCount());
    m_own = false;
}

// Asking

qreal SheetLayout::top(int blockNumber) const
{
    return m_metrics.top + m_before[std::size_t(blockNumber)] * m_metrics.lineHeight;
}

int SheetLayout::blockAt(qreal y) const
{
    const int total = rowCount();
    const int row = std::clamp(int(std::floor((y - m_metrics.top) / m_metrics.lineHeight)), 0, std::max(0, total - 1));
    const auto after = std::upper_bound(m_before.begin(), m_before.end() - 1, row);
    return std::clamp(int(after - m_before.begin()) - 1, 0, int(m_rows.size()) - 1);
}

QRectF SheetLayout::rect(int blockNumber) const
{
    return {m_metrics.left, top(blockNumber), m_metrics.width, rows(blockNumber) * m_metrics.lineHeight};
}

int SheetLayout::rowOf(const QTextBlock& block, int inBlock)
{
    settle(block);
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    return line.isValid() ? line.lineNumber() : 0;
}

void SheetLayout::draw(QPainter* painter, const PaintContext& context)
{
    // The view paints through its renderer; this serves anyone else who
    // draws the document, in the worn look with the context's ink.
    const QRectF exposed = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    prepare(exposed);
    Look::Colours colours = Look::colours();
    colours.ink = context.palette.color(QPalette::Text);
    SheetRenderer(colours, Look::fonts()).text(*painter, *this, exposed);
}

int SheetLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    const int number = blockAt(point.y());
    const QTextBlock block = document()->findBlockByNumber(number);
    const_cast<SheetLayout*>(this)->settle(block);
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return block.position();
    const qreal rowY = (point.y() - top(number)) / m_metrics.lineHeight;
    const int row = std::clamp(int(std::floor(rowY)), 0, layout->lineCount() - 1);
    const QTextLine line = layout->lineAt(row);
    const qreal x = point.x() - m_metrics.left;
    if (accuracy == Qt::ExactHit
        && (rowY < 0 || rowY >= layout->lineCount() || x < 0 || x > line.naturalTextWidth()))
        return -1;
    return block.position() + line.xToCursor(x);
}

QSizeF SheetLayout::documentSize() const
{
    const int rows = rowCount() + (m_rowBelow ? 1 : 0);
    return {m_metrics.left + m_metrics.width + 5, 2 * m_metrics.top + rows * m_metrics.lineHeight};
}

void SheetLayout::setRowBelow(bool shown)
{
    if (shown == m_rowBelow)
        return;
    m_rowBelow = shown;
    emit documentSizeChanged(documentSize());
    emit update(QRectF(0, top(int(m_rows.size()) - 1), far, far));
}

QRectF SheetLayout::frameBoundingRect(QTextFrame*) const
{
    return {QPointF(0, 0), documentSize()};
}

QRectF SheetLayout::blockBoundingRect(const QTextBlock& block) const
{
    const int number = block.blockNumber();
    if (!block.isValid() || number >= int(m_rows.size()))
        return {};
    // The cursor asks for a block's rect to get its rows laid out, also in
    // the middle of an edit, before the change reaches documentChanged().
    auto* self = const_cast<SheetLayout*>(this);
    if (!self->settle(block) && block.layout()->lineCount() == 0)
        self->layoutBlock(block);
    return rect(number);
}

// Laying out

void SheetLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument* doc = document();
    const bool edited = std::exchange(m_edited, false);
    if (m_own) {
        layoutAll();
        return;
    }
    // What the text edit sends when it sets a page size or a default font:
    // no text changed, and the view lays out again itself where it matters.
    if (!edited && from == 0 && charsRemoved == 0 && charsAdded == doc->characterCount()
        && doc->blockCount() == int(m_rows.size()))
        return;
    if (const auto changed = span(doc, from, charsAdded, int(m_rows.size())))
        layoutSpan(changed->first, changed->lastNew, changed->lastOld);
    else
        layoutAll();
}

void SheetLayout::resizeInlineObject(QTextInlineObject item, int posInDocument, const QTextFormat& format)
{
    QAbstractTextDocumentLayout::resizeInlineObject(item, posInDocument, format);
    if (!m_objectDescent)
        return;
    // The object's height is split around the baseline, not all above it.
    const qreal height = item.height();
    const qreal descent = std::clamp(m_objectDescent(format), qreal(0), height);
    item.setAscent(height - descent);
    item.setDescent(descent);
}

void SheetLayout::layoutBlock(const QTextBlock& block, bool keep)
{
    QTextLayout* layout = block.layout();
    // A row that starts a word longer than two rows can hold is filled at
    // any character: filled word by word, it would read the whole rest of
    // the word first, and a long line without spaces would cost its length
    // once for every row.
    QString text;
    std::optional<WordEnds> words;
    QTextOption option = m_option;
    QTextOption anywhere = m_anywhere;
    if (block.length() > m_longWord) {
        text = block.text();
        if (!layout->preeditAreaText().isEmpty())
            text.insert(layout->preeditAreaPosition(), layout->preeditAreaText());
        words.emplace(text);
        // The direction the text would be found to have, taken once: found
        // anew, each caret position asked would read a line of digits and
        // signs (no strong direction) to its end.
        const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        option.setTextDirection(direction);
        anywhere.setTextDirection(direction);
    }
    // The caret and the painting ask a line just typed in again at once: a
    // long one keeps its glyphs until it changes rather than have them
    // found anew for each question.
    layout->setCacheEnabled(keep && block.length() > keptFrom);
    layout->setTextOption(option);
    layout->beginLayout();
    for (int row = 0;; ++row) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        if (words) {
            const int start = line.textStart();
            layout->setTextOption(words->after(start) - start > m_longWord ? anywhere : option);
        }
        line.setLineWidth(m_metrics.width);
        // The baseline, not the top, is what stays put from row to row.
        line.setPosition(QPointF(0, row * m_metrics.lineHeight + m_metrics.baseline - line.ascent()));
    }
    layout->endLayout();
    layout->setTextOption(option);
}

void SheetLayout::layoutAll()
{
    // Twice what a row holds: a word longer than that never fits one.
    const qreal advance = QFontMetricsF(document()->defaultFont()).horizontalAdvance(u'0');
    m_longWord = std::max(64, 2 * int(std::ceil(m_metrics.width / std::max<qreal>(1, advance))));
    layoutSpan(0, document()->blockCount() - 1, int(m_rows.size()) - 1);
    m_moved = -1;
    recount(0);
    m_shownRows = rowCount();
    emit documentSizeChanged(documentSize());
    emit update();
}

void SheetLayout::layoutSpan(int first, int lastNew, int lastOld)
{
    const std::size_t at = std::size_t(first);
    const std::size_t oldCount = std::size_t(lastOld - first + 1);
    const std::size_t newCount = std::size_t(lastNew - first + 1);
    m_waiting -= int(std::count(m_waits.begin() + at, m_waits.begin() + at + oldCount, 1));
    std::vector<int> before(m_rows.begin() + at, m_rows.begin() + at + oldCount);
    m_rows.erase(m_rows.begin() + at, m_rows.begin() + at + oldCount);
    m_rows.insert(m_rows.begin() + at, newCount, 1);
    m_waits.erase(m_waits.begin() + at, m_waits.begin() + at + oldCount);
    m_waits.insert(m_waits.begin() + at, newCount, 0);
    m_revisions.erase(m_revisions.begin() + at, m_revisions.begin() + at + oldCount);
    m_revisions.insert(m_revisions.begin() + at, newCount, 0);

    // Many blocks at once: the ones asked for now, the rest in steps, on
    // rows estimated from the length of a monospaced text.
    const bool inSteps = newCount > std::size_t(laidOutAtOnce);
    const qreal advance = QFontMetricsF(document()->defaultFont()).horizontalAdvance(u'0');
    QTextBlock block = document()->findBlockByNumber(first);
    for (std::size_t i = at; i < at + newCount && block.isValid(); ++i, block = block.next()) {
        m_revisions[i] = block.revision();
        if (inSteps) {
            block.layout()->clearLayout();
            m_rows[i] = std::max(1, int(std::ceil((block.length() - 1) * advance / m_metrics.width)));
            m_waits[i] = 1;
            ++m_waiting;
        } else {
            layoutBlock(block, newCount == 1);
            m_rows[i] = std::max(1, block.layout()->lineCount());
        }
    }
    if (m_waiting > 0)
        m_steps.start();

    const bool moved = newCount != oldCount || !std::equal(before.begin(), before.end(), m_rows.begin() + first);
    if (moved) {
        recount(first);
        announce(first);
    } else {
        const qreal height = (m_before[std::size_t(lastNew) + 1] - m_before[at]) * m_metrics.lineHeight;
        emit update(QRectF(0, top(first), far, height));
    }
}

bool SheetLayout::settle(const QTextBlock& block)
{
    const std::size_t number = std::size_t(block.blockNumber());
    if (!block.isValid() || number >= m_waits.size() || !m_waits[number])
        return false;
    layoutBlock(block);
    m_waits[number] = 0;
    --m_waiting;
    const int rows = std::max(1, block.layout()->lineCount());
    if (rows != m_rows[number]) {
        m_rows[number] = rows;
        recount(int(number));
        // The rows below moved; the news waits for the next step, since this
        // may run inside a paint or a question from the text edit.
        m_moved = m_moved < 0 ? int(number) : std::min(m_moved, int(number));
        m_steps.start();
    }
    return true;
}

void SheetLayout::remeasure(const std::vector<int>& blocks)
{
    if (blocks.empty())
        return;
    const bool inSteps = int(blocks.size()) > remeasuredAtOnce;
    int firstMoved = -1;
    for (const int number : blocks) {
        const QTextBlock block = document()->findBlockByNumber(number);
        const std::size_t i = std::size_t(number);
        // A waiting block is measured when its turn comes.
        if (!block.isValid() || i >= m_rows.size() || m_waits[i])
            continue;
        if (inSteps) {
            block.layout()->clearLayout();
            m_waits[i] = 1;
            ++m_waiting;
            continue;
        }
        layoutBlock(block);
        const int rows = std::max(1, block.layout()->lineCount());
        if (rows != m_rows[i]) {
            m_rows[i] = rows;
            if (firstMoved < 0)
                firstMoved = number;
        }
    }
    if (inSteps) {
        m_steps.start();
        emit update();
    } else if (firstMoved >= 0) {
        recount(firstMoved);
        announce(firstMoved);
    } else {
        emit update(QRectF(0, top(blocks.front()), far, rect(blocks.back()).bottom() - top(blocks.front())));
    }
}

void SheetLayout::prepare(const QRectF& area)
{
    if (m_waiting == 0)
        return;
    int number = blockAt(area.top());
    for (QTextBlock block = document()->findBlockByNumber(number); block.isValid() && top(number) < area.bottom();
         block = block.next(), ++number)
        settle(block);
}

void SheetLayout::prepare(int blockNumber)
{
    if (m_waiting > 0)
        settle(document()->findBlockByNumber(blockNumber));
}

void SheetLayout::finish()
{
    for (QTextBlock block = document()->begin(); m_waiting > 0 && block.isValid(); block = block.next())
        settle(block);
    step();
}

void SheetLayout::step()
{
    QElapsedTimer clock;
    clock.start();
    auto next = std::find(m_waits.begin(), m_waits.end(), 1);
    QTextBlock block = next == m_waits.end() ? QTextBlock() : document()->findBlockByNumber(int(next - m_waits.begin()));
    const qint64 budget = std::chrono::nanoseconds(stepBudget).count();
    while (block.isValid() && m_waiting > 0 && clock.nsecsElapsed() < budget) {
        settle(block);
        block = block.next();
    }
    if (m_moved >= 0) {
        announce(std::exchange(m_moved, -1));
    }
    if (m_waiting > 0)
        m_steps.start();
}

void SheetLayout::announce(int firstMoved)
{
    if (rowCount() != m_shownRows) {
        m_shownRows = rowCount();
        emit documentSizeChanged(documentSize());
    }
    emit update(QRectF(0, top(firstMoved), far, far));
}

void SheetLayout::recount(int fromBlock)
{
    m_before.resize(m_rows.size() + 1);
    m_before[0] = 0;
    for (std::size_t i = std::size_t(std::max(0, fromBlock)); i < m_rows.size(); ++i)
        m_before[i + 1] = m_before[i] + m_rows[i];
}

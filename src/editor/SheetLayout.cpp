// SPDX-License-Identifier: MIT
#include "editor/SheetLayout.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Far enough to the right and down to cover anything a row paints.
constexpr qreal far = 1e9;

} // namespace

SheetLayout::SheetLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document)
{
    m_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_option.setTabStopDistance(28);
    // Every edit announces itself just before it reaches documentChanged().
    connect(document, &QTextDocument::contentsChange, this, [this] { m_edited = true; });
    layoutAll();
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

int SheetLayout::rowOf(const QTextBlock& block, int inBlock) const
{
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    return line.isValid() ? line.lineNumber() : 0;
}

void SheetLayout::drawText(QPainter* painter, const QRectF& exposed, const QColor& ink) const
{
    painter->setPen(ink);
    const qreal height = m_metrics.lineHeight;
    int number = blockAt(exposed.top());
    for (QTextBlock block = document()->findBlockByNumber(number); block.isValid(); block = block.next(), ++number) {
        const qreal blockTop = top(number);
        if (blockTop >= exposed.bottom())
            break;
        const QTextLayout* layout = block.layout();
        const QPointF origin(m_metrics.left, blockTop);
        for (int row = 0; row < layout->lineCount(); ++row) {
            const qreal rowTop = blockTop + row * height;
            if (rowTop >= exposed.bottom())
                break;
            if (rowTop + height > exposed.top())
                layout->lineAt(row).draw(painter, origin);
        }
    }
}

void SheetLayout::draw(QPainter* painter, const PaintContext& context)
{
    const QRectF all(QPointF(0, 0), documentSize());
    drawText(painter, context.clip.isValid() ? context.clip : all, context.palette.color(QPalette::Text));
}

int SheetLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    const int number = blockAt(point.y());
    const QTextBlock block = document()->findBlockByNumber(number);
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
    return {m_metrics.left + m_metrics.width + 5, 2 * m_metrics.top + rowCount() * m_metrics.lineHeight};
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
    if (block.layout()->lineCount() == 0)
        const_cast<SheetLayout*>(this)->layoutBlock(block);
    return rect(number);
}

void SheetLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument* doc = document();
    const int count = doc->blockCount();
    const bool edited = std::exchange(m_edited, false);
    if (m_own) {
        layoutAll();
        return;
    }
    // What the text edit sends when it sets a page size or a default font:
    // no text changed, and the view lays out again itself where it matters.
    if (!edited && from == 0 && charsRemoved == 0 && charsAdded == doc->characterCount() && count == int(m_rows.size()))
        return;
    if (const auto changed = span(doc, from, charsAdded, int(m_rows.size())))
        layoutSpan(changed->first, changed->lastNew, changed->lastOld);
    else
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
    return changed;
}

void SheetLayout::layoutBlock(const QTextBlock& block)
{
    QTextLayout* layout = block.layout();
    layout->setTextOption(m_option);
    layout->beginLayout();
    for (int row = 0;; ++row) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(m_metrics.width);
        // The baseline, not the top, is what stays put from row to row.
        line.setPosition(QPointF(0, row * m_metrics.lineHeight + m_metrics.baseline - line.ascent()));
    }
    layout->endLayout();
}

void SheetLayout::layoutAll()
{
    const QTextDocument* doc = document();
    m_rows.assign(std::size_t(doc->blockCount()), 1);
    int number = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++number) {
        layoutBlock(block);
        m_rows[std::size_t(number)] = std::max(1, block.layout()->lineCount());
    }
    recount(0);
    emit documentSizeChanged(documentSize());
    emit update();
}

void SheetLayout::layoutSpan(int first, int lastNew, int lastOld)
{
    std::vector<int> fresh;
    fresh.reserve(std::size_t(lastNew - first + 1));
    QTextBlock block = document()->findBlockByNumber(first);
    for (int number = first; number <= lastNew && block.isValid(); ++number, block = block.next()) {
        layoutBlock(block);
        fresh.push_back(std::max(1, block.layout()->lineCount()));
    }
    const auto at = m_rows.begin() + first;
    bool moved = lastNew != lastOld;
    if (!moved) {
        moved = !std::equal(fresh.begin(), fresh.end(), at);
        std::copy(fresh.begin(), fresh.end(), at);
    } else {
        m_rows.erase(at, m_rows.begin() + lastOld + 1);
        m_rows.insert(m_rows.begin() + first, fresh.begin(), fresh.end());
    }
    if (!moved) {
        emit update(QRectF(0, top(first), far, (m_before[std::size_t(lastNew) + 1] - m_before[std::size_t(first)])
                                                   * m_metrics.lineHeight));
        return;
    }
    const int before = rowCount();
    recount(first);
    if (rowCount() != before)
        emit documentSizeChanged(documentSize());
    emit update(QRectF(0, top(first), far, far));
}

void SheetLayout::recount(int fromBlock)
{
    m_before.resize(m_rows.size() + 1);
    m_before[0] = 0;
    for (std::size_t i = std::size_t(std::max(0, fromBlock)); i < m_rows.size(); ++i)
        m_before[i + 1] = m_before[i] + m_rows[i];
}

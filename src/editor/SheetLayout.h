// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextOption>

#include <optional>
#include <vector>

class QPainter;

// Lays a sheet out in rows of one fixed height: each block (a line of the
// sheet) wraps at the text width into as many rows as it needs, and a
// block's glyphs sit on the same baseline in every row whatever fonts or
// inline objects it holds. The rows of each block are kept as prefix sums,
// so finding the block at a height, a block's place, and the rows to paint
// cost a binary search, not a walk over the text.
//
// An edit lays out only the blocks it touched. Requests to lay out the whole
// text that no edit caused (a new page size or default font from the text
// edit) are not followed: the view changes fonts and widths itself and then
// calls relayout(). Anyone who needs a block measured again (a wider inline
// object) marks it with QTextDocument::markContentsDirty over that block.
//
// Coordinates are the document's: the first row's top is `top`, text
// starts at `left`.
class SheetLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    struct Metrics {
        qreal lineHeight = 24;   // every row
        qreal baseline = 18;     // from a row's top to the baseline
        qreal left = 19;         // where text starts
        qreal top = 8;           // the first row's top, and the room below the last
        qreal width = 400;       // where lines wrap
        friend bool operator==(const Metrics&, const Metrics&) = default;
    };

    explicit SheetLayout(QTextDocument* document);

    // The blocks a change of the text touched: old blocks [first, lastOld]
    // are now blocks [first, lastNew]. None when `oldCount` cannot be the
    // number of blocks before the change.
    struct Span {
        int first = 0;
        int lastNew = 0;
        int lastOld = 0;
    };
    static std::optional<Span> span(const QTextDocument* document, int from, int charsAdded, int oldCount);

    const Metrics& metrics() const { return m_metrics; }
    // A change of any metric lays the whole text out again.
    void setMetrics(const Metrics& metrics);
    // Lays every block out again, after the fonts changed.
    void relayout();

    int rowCount() const { return m_before.back(); }
    int rows(int blockNumber) const { return m_rows[std::size_t(blockNumber)]; }
    // The top of a block's first row.
    qreal top(int blockNumber) const;
    // The block whose rows cover height `y`; above the first row the first
    // block, below the last the last one.
    int blockAt(qreal y) const;
    // A block's rows: (left edge of the line area, top, wrap width, rows × height).
    QRectF rect(int blockNumber) const;
    // The row of a block that holds position `inBlock` of it.
    int rowOf(const QTextBlock& block, int inBlock) const;

    // The text of every row that meets `exposed`, with `ink` for text
    // that has no colour of its own.
    void drawText(QPainter* painter, const QRectF& exposed, const QColor& ink) const;

    // QAbstractTextDocumentLayout
    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    // Breaks one block into rows; virtual so a test can count the work.
    virtual void layoutBlock(const QTextBlock& block);

private:
    void layoutAll();
    // Replaces the rows of old blocks [first, lastOld] by those of the
    // blocks now numbered [first, lastNew].
    void layoutSpan(int first, int lastNew, int lastOld);
    void recount(int fromBlock);

    Metrics m_metrics;
    QTextOption m_option;
    std::vector<int> m_rows;     // rows of each block
    std::vector<int> m_before;   // rows above each block; one more entry: all rows
    bool m_own = false;          // our own request to lay everything out
    bool m_edited = false;       // the text changed since the last request
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextOption>
#include <QTimer>

#include <cstdint>
#include <functional>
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
// A change of many blocks at once (a long sheet loaded, a new width) lays
// out at once only what is asked for (the rows being painted, the block of
// a caret or a click); the other blocks wait with rows estimated from their
// length and are laid out in short steps between the events, so the window
// stays responsive.
//
// A word longer than any row (a long sum typed without spaces) wraps at
// any character, row by row, so a long line costs its length once.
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

    // A change of more blocks than this lays the rest out in steps.
    static constexpr int laidOutAtOnce = 400;
    // A block longer than this (in characters) that an edit changed alone
    // keeps its glyphs until its next change.
    static constexpr int keptFrom = 1000;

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

    // Measures these blocks (ascending) again, their text unchanged but an
    // inline object in them resized: a few at once, many in steps like a
    // long text.
    void remeasure(const std::vector<int>& blocks);
    static constexpr int remeasuredAtOnce = 64;

    // Lays out now the blocks that meet `area`, or one block.
    void prepare(const QRectF& area);
    void prepare(int blockNumber);
    // Lays out now every block still waiting.
    void finish();
    int waiting() const { return m_waiting; }

    int rowCount() const { return m_before.back(); }
    // A row under the last line that belongs to no line (the sheet's last
    // subtotal stands there); the document grows by it.
    bool rowBelow() const { return m_rowBelow; }
    void setRowBelow(bool shown);
    int rows(int blockNumber) const { return m_rows[std::size_t(blockNumber)]; }
    // The top of a block's first row.
    qreal top(int blockNumber) const;
    // The block whose rows cover height `y`; above the first row the first
    // block, below the last the last one.
    int blockAt(qreal y) const;
    // A block's rows: (left edge of the line area, top, wrap width, rows × height).
    QRectF rect(int blockNumber) const;
    // The row of a block that holds position `inBlock` of it.
    int rowOf(const QTextBlock& block, int inBlock);

    // How far an inline object hangs below the baseline; without it every
    // object stands on the baseline.
    void setObjectDescent(std::function<qreal(const QTextFormat&)> descent) { m_objectDescent = std::move(descent); }

    // QAbstractTextDocumentLayout
    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    void resizeInlineObject(QTextInlineObject item, int posInDocument, const QTextFormat& format) override;

private:
    // `keep`: a block edited alone, whose glyphs are kept when it is long.
    void layoutBlock(const QTextBlock& block, bool keep = false);
    void layoutAll();
    // Replaces the rows of old blocks [first, lastOld] by those of the
    // blocks now numbered [first, lastNew].
    void layoutSpan(int first, int lastNew, int lastOld);
    // Lays out a waiting block; false when it was not waiting.
    bool settle(const QTextBlock& block);
    // One step of laying out waiting blocks, then the news of it.
    void step();
    // Tells the text edit of rows that moved from block `firstMoved` on.
    void announce(int firstMoved);
    void recount(int fromBlock);

    Metrics m_metrics;
    QTextOption m_option;
    QTextOption m_anywhere;                 // for rows inside a word too long for any row
    int m_longWord = 64;                    // characters: a word this long fills rows at any character
    std::vector<int> m_rows;                // rows of each block
    std::vector<int> m_before = {0};        // rows above each block; one more entry: all rows
    std::vector<std::uint8_t> m_waits;      // the block's rows are an estimate
    std::vector<int> m_revisions;           // the block's text revision when its rows were taken
    int m_waiting = 0;
    int m_moved = -1;                       // first block whose rows changed since the last news
    int m_shownRows = 0;                    // the rows of the last news
    QTimer m_steps;
    bool m_own = false;                     // our own request to lay everything out
    bool m_edited = false;                  // the text changed since the last request
    bool m_rowBelow = false;
    std::function<qreal(const QTextFormat&)> m_objectDescent;
};

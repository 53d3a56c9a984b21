// SPDX-License-Identifier: MIT
// Where the sheet text view meets its results, the answer column that
// shows them, the mouse on that column and the caret.
#include "editor/SheetTextView.h"

#include "editor/AnswerColumn.h"
#include "editor/ColumnMouse.h"
#include "editor/Cursor.h"
#include "model/Preferences.h"

#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

// Results and the answer column

void SheetTextView::setResults(const QList<LineResult>& results)
{
    if (results == m_results)
        return;
    m_results = results;
    m_answers->measure();
    refreshPills(false);
    redraw();
}

void SheetTextView::setTrailingSubtotal(const std::optional<LineResult>& subtotal)
{
    if (subtotal == m_trailingSubtotal)
        return;
    m_trailingSubtotal = subtotal;
    // The layout learns only whether there is a subtotal; its value stays here.
    m_layout->setRowBelow(subtotal.has_value());
    m_answers->measure();
    redraw();
}

void SheetTextView::setColumn(std::optional<qreal> wanted)
{
    if (wanted == m_column)
        return;
    m_column = wanted;
    // containerWidth() gives the text what the answer column leaves over, so a new column width
    // also changes the width of the text.
    fitContainer();
    redraw();
}

void SheetTextView::setAnswersHidden(bool hidden)
{
    if (hidden == m_answersHidden)
        return;
    m_answersHidden = hidden;
    fitContainer();
    redraw();
}

qreal SheetTextView::columnWidth() const
{
    const Look::Set& fonts = Look::fonts();
    // Without a width set through setColumn(), the default of the current fonts counts.
    return Look::columnWidth(fonts.size, viewport()->width(), m_column.value_or(fonts.defaultColumn));
}

bool SheetTextView::onEdge(const QPointF& point) const
{
    // The edge can be caught 4 pixels to either side: in a viewport 800 wide with a column of 200,
    // from x 596 to 604. Hidden answers leave no edge to catch.
    return !m_answersHidden && std::abs(point.x() - (viewport()->width() - columnWidth())) <= 4;
}

qreal SheetTextView::containerWidth() const
{
    const qreal bounds = viewport()->width();
    const qreal width = m_answersHidden ? bounds - 2 * inset : bounds - inset - columnWidth() - 6;
    // Never below 60, however narrow the viewport or wide the column, so the width cannot reach
    // zero or turn negative.
    return std::max<qreal>(60, width);
}

qreal SheetTextView::widest() const
{
    return m_answers->widest();
}

void SheetTextView::setHovered(std::optional<qsizetype> row)
{
    if (row == m_hovered)
        return;
    // The exchange stores the new row and hands back the old one, so both get repainted: one loses
    // the highlight, the other gains it. redrawRow() ignores an empty row.
    redrawRow(std::exchange(m_hovered, row));
    redrawRow(row);
}

void SheetTextView::setCopied(std::optional<qsizetype> row)
{
    if (row == m_copied)
        return;
    redrawRow(std::exchange(m_copied, row));
    redrawRow(row);
}

void SheetTextView::setEdgeHot(bool hot)
{
    if (hot == m_edgeHot)
        return;
    m_edgeHot = hot;
    emit onEdgeHot(hot);
}

void SheetTextView::redrawRow(std::optional<qsizetype> row)
{
    if (!row)
        return;
    // The row's area is in document coordinates, the update in the viewport's. Rounding outwards
    // keeps partly covered pixels in the repaint.
    if (const auto area = m_answers->rowArea(*row))
        viewport()->update(area->translated(-scrolled()).toAlignedRect());
}

// The mouse

void SheetTextView::mousePressEvent(QMouseEvent* event)
{
    if (!m_mouse->press(*event))
        QTextEdit::mousePressEvent(event);
}

void SheetTextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_mouse->release(*event))
        QTextEdit::mouseReleaseEvent(event);
}

// The caret

void SheetTextView::updateCursor(bool fresh)
{
    const auto rect = caretInDocument();
    if (!rect) {
        m_cursor->hide();
        return;
    }
    const QColor colour = Look::caret();
    // Where nothing changed the blink keeps its phase and the hop its timer.
    if (!fresh && m_cursor->at() == rect && m_cursor->colour() == colour)
        return;
    m_cursor->place(*rect, colour);
    m_cursor->restart(Preferences::shared().cursorHops());
}

void SheetTextView::updateCursorLater(bool fresh)
{
    const bool queued = m_cursorQueued.has_value();
    // A fresh request sticks: false, then true, then false before the timer fires still ends in
    // one fresh update.
    m_cursorQueued = fresh || m_cursorQueued.value_or(false);
    if (queued)
        return;
    QTimer::singleShot(0, this, [this] {
        const bool fresh = m_cursorQueued.value_or(false);
        // Cleared before the update, so that a request made during it starts a timer of its own
        // instead of being lost.
        m_cursorQueued.reset();
        updateCursor(fresh);
    });
}

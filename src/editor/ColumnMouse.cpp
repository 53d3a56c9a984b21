// SPDX-License-Identifier: MIT
#include "editor/ColumnMouse.h"

#include "editor/AnswerColumn.h"
#include "editor/Gutter.h"
#include "editor/Look.h"
#include "editor/Motion.h"
#include "editor/SheetTextView.h"

#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <cmath>

ColumnMouse::ColumnMouse(SheetTextView& view)
    : m_view(view)
{
    m_copiedEnds.setSingleShot(true);
    connect(&m_copiedEnds, &QTimer::timeout, this, [this] { m_view.setCopied(std::nullopt); });
}

QPointF ColumnMouse::inDocument(const QPointF& point) const
{
    return point + m_view.scrolled();
}

bool ColumnMouse::isTrailing(qsizetype row) const
{
    return row == m_view.results().size();
}

bool ColumnMouse::press(QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return m_state != State::Idle;
    const QPointF point = event.position();
    if (m_view.onEdge(point)) {
        m_state = State::EdgeDragging;
        m_width = m_view.columnWidth();
        return true;
    }
    const auto row = m_view.answers().rowAt(inDocument(point));
    if (!row)
        return false;
    // Window managers keep Alt+click for moving windows, so Ctrl+click
    // makes the reference too. The last subtotal stands on no line: it is
    // only ever copied.
    if (!isTrailing(*row) && (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        m_state = State::Taken;
        m_view.insertLineReference(*row + 1);
        return true;
    }
    m_state = State::AnswerPressed;
    m_row = *row;
    m_pressed = point;
    m_drop.reset();
    return true;
}

bool ColumnMouse::doubleClick(QMouseEvent& event)
{
    if (event.button() == Qt::LeftButton && m_view.onEdge(event.position())) {
        m_state = State::Taken;
        emit onColumn(std::nullopt);
        return true;
    }
    // A second click on an answer copies it again.
    return press(event);
}

bool ColumnMouse::move(QMouseEvent& event)
{
    const QPointF point = event.position();
    switch (m_state) {
    case State::Idle:
        // A held button selects text; only a free pointer lights things up.
        if (event.buttons() != Qt::NoButton)
            return false;
        hover(point);
        return m_view.edgeHot() || m_view.hovered();
    case State::AnswerPressed:
        if (isTrailing(m_row) || std::hypot(point.x() - m_pressed.x(), point.y() - m_pressed.y()) <= dragDistance)
            return true;
        m_state = State::AnswerDragging;
        dragAnswer(point);
        return true;
    case State::AnswerDragging:
        dragAnswer(point);
        return true;
    case State::EdgeDragging:
        dragEdge(point);
        return true;
    case State::Taken:
        return true;
    }
    return false;
}

bool ColumnMouse::release(QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return m_state != State::Idle;
    const QPointF point = event.position();
    const State state = std::exchange(m_state, State::Idle);
    switch (state) {
    case State::Idle:
        return false;
    case State::AnswerPressed:
        copy(m_row);
        break;
    case State::AnswerDragging:
        if (m_drop)
            m_view.insertLineReference(m_row + 1, *m_drop);
        m_drop.reset();
        break;
    case State::EdgeDragging:
        dragEdge(point);
        if (std::abs(m_width - Look::fonts().defaultColumn) < snapDistance)
            emit onColumn(std::nullopt);
        break;
    case State::Taken:
        break;
    }
    // The column or the text may have moved under the pointer.
    if (m_view.viewport()->rect().contains(point.toPoint()))
        hover(point);
    else
        leave();
    return true;
}

void ColumnMouse::leave()
{
    if (m_state != State::Idle)
        return;
    m_view.setHovered(std::nullopt);
    m_view.setEdgeHot(false);
    m_view.gutter().setHot(false);
}

bool ColumnMouse::tooltip(const QHelpEvent& event)
{
    const AnswerColumn& answers = m_view.answers();
    const auto row = answers.rowAt(inDocument(event.pos()));
    const QString tip = row ? answers.tooltip(*row) : QString();
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // The tip goes when the pointer leaves the answer's chip.
    const QRect chip = answers.chipRect(*row)->translated(-m_view.scrolled()).toAlignedRect();
    QToolTip::showText(event.globalPos(), tip, m_view.viewport(), chip);
    return true;
}

void ColumnMouse::scrolled()
{
    QWidget* viewport = m_view.viewport();
    if (m_state == State::Idle && viewport->underMouse())
        hover(viewport->mapFromGlobal(QCursor::pos()));
}

void ColumnMouse::hover(const QPointF& point)
{
    m_view.gutter().setHot(point.x() < SheetTextView::textLeft);
    const bool edge = m_view.onEdge(point);
    m_view.setEdgeHot(edge);
    QWidget* viewport = m_view.viewport();
    if (edge) {
        m_view.setHovered(std::nullopt);
        viewport->setCursor(Qt::SizeHorCursor);
        return;
    }
    const auto row = m_view.answers().rowAt(inDocument(point));
    m_view.setHovered(row);
    viewport->setCursor(row ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void ColumnMouse::dragEdge(const QPointF& point)
{
    // The edge follows the pointer, and the text keeps its room.
    const qreal bounds = m_view.viewport()->width();
    m_width = Look::columnWidth(Look::fonts().size, bounds, bounds - point.x());
    m_view.viewport()->setCursor(Qt::SizeHorCursor);
    emit onColumn(m_width);
}

void ColumnMouse::dragAnswer(const QPointF& point)
{
    m_view.viewport()->setCursor(Qt::ClosedHandCursor);
    // Over the column or its edge the answer has nowhere to go.
    const qreal limit = m_view.viewport()->width() - m_view.columnWidth() - 4;
    if (point.x() >= limit) {
        m_drop.reset();
        return;
    }
    // The caret follows the pointer, showing where the reference goes.
    QTextCursor cursor = m_view.cursorForPosition(point.toPoint());
    m_drop = std::min(cursor.position(), m_view.document()->characterCount() - 1);
    cursor.setPosition(*m_drop);
    m_view.setTextCursor(cursor);
}

void ColumnMouse::copy(qsizetype row)
{
    const auto answer = m_view.answers().answer(row);
    if (!answer)
        return;
    emit onCopy(*answer);
    // A second click on the same answer leaves its mark to end when the
    // first one's would; another answer takes the mark, with a time of its own.
    const bool again = m_view.copied() == row && m_copiedEnds.isActive();
    m_view.setCopied(row);
    if (!again)
        m_copiedEnds.start(Motion::ms(copiedTime));
}

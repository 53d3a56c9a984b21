// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointF>
#include <QTimer>

#include <chrono>
#include <optional>

class QHelpEvent;
class QMouseEvent;
class SheetTextView;

// The mouse on a sheet's answer column, one state a press, its moves and
// its release pass through:
//
//   idle ── press on an answer ──> answer pressed ── release ──> copied
//                                        │ moved more than 4 px
//                                        v
//                                  answer dragging ── release left of the
//                                                     column ──> reference
//   idle ── press on the column's edge ──> edge dragging ── release ──> width
//
// A click copies an answer and shows "Copied" in its place for a moment; a
// click with Ctrl (or Alt, where the window manager lets it through)
// inserts a reference to the answer's line at the caret, and so does an
// answer dragged onto the text, where it is dropped. The edge follows the
// pointer, snaps to the default width near it, and goes back to the
// default on a double click. Without buttons the pointer lights up the
// answer under it, the edge and the line numbers.
//
// Each handler tells whether it took the event; what it leaves goes to
// the text view's own handling. The marks it sets (the answer under the
// pointer, the copied one, the edge, the line numbers) are the view's,
// which paints them. Points are the viewport's.
class ColumnMouse : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, AnswerPressed, AnswerDragging, EdgeDragging, Taken };

    // How long an answer reads "Copied", and how far a pressed answer
    // moves before it is dragged.
    static constexpr auto copiedTime = std::chrono::milliseconds(1200);
    static constexpr qreal dragDistance = 4;
    // A column width ending this near the default is the default.
    static constexpr qreal snapDistance = 6;

    explicit ColumnMouse(SheetTextView& view);

    bool press(QMouseEvent& event);
    bool doubleClick(QMouseEvent& event);
    bool move(QMouseEvent& event);
    bool release(QMouseEvent& event);
    void leave();
    // The tip over an answer: its detail and what a click does.
    bool tooltip(const QHelpEvent& event);
    // The text scrolled under a pointer that stayed.
    void scrolled();

    State state() const { return m_state; }
    // Where a dragged answer would go: a position in the text, none while
    // the pointer is over the column.
    std::optional<int> drop() const { return m_drop; }

signals:
    // An answer clicked to copy; a column width dragged from its edge,
    // none for the default width.
    void onCopy(const QString& answer);
    void onColumn(std::optional<qreal> width);

private:
    void hover(const QPointF& point);
    void dragEdge(const QPointF& point);
    void dragAnswer(const QPointF& point);
    void copy(qsizetype row);
    QPointF inDocument(const QPointF& point) const;
    bool isTrailing(qsizetype row) const;

    SheetTextView& m_view;
    State m_state = State::Idle;
    qsizetype m_row = 0;
    QPointF m_pressed;
    std::optional<int> m_drop;
    qreal m_width = 0;   // the column width the edge drag last asked for
    QTimer m_copiedEnds;
};

// SPDX-License-Identifier: MIT
#pragma once

#include "editor/SheetRenderer.h"

#include <QFontMetricsF>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QFont;
class SheetTextView;

// The answers at the right of a sheet's text: each line's answer on the
// last row of its line, right-aligned 14 pixels from the view's edge and
// cut with an ellipsis when wider than the column; totals and subtotals in
// a heavier font under a rule; a chip behind the answer under the pointer
// or the one just copied, which reads "Copied" for a moment; the sheet's
// last subtotal in a row of its own under the last line.
//
// Answers are measured when they change (or the text size, or the number
// of lines), never while painting, so a paint only places the rows it
// exposes, and a chip's place is worked out on demand from the row under a
// point. The view's renderer paints what it places. The widest answer is
// told on a later turn, once per change.
//
// A row is a line's index; the last subtotal's row is the number of lines
// with answers. Geometry is the view's document's.
class AnswerColumn : public QObject {
    Q_OBJECT
public:
    explicit AnswerColumn(SheetTextView& view);

    // Measures every answer again, after new results or a new text size.
    void measure();
    // The widest answer over the lines there are, after their count changed.
    void countLines();
    qreal widest() const { return m_widest; }

    // The row whose chip holds `point`, when it has an answer.
    std::optional<qsizetype> rowAt(const QPointF& point) const;
    // A row's answer, and the chip around it.
    std::optional<QString> answer(qsizetype row) const;
    std::optional<QRectF> chipRect(qsizetype row) const;
    // The column's part of a row, all that the row paints.
    std::optional<QRectF> rowArea(qsizetype row) const;
    // What the pointer over a row's answer tells: its detail and what a
    // click does.
    QString tooltip(qsizetype row) const;

    // The answers of the rows that meet `area`, placed for painting.
    std::vector<SheetRenderer::Answer> painted(const QRectF& area) const;

signals:
    void onWidest(qreal widest);

private:
    struct Row {
        qreal exact = 0;      // the answer's width
        qreal width = -1;     // rounded up; -1 without an answer
        qreal rule = -1;      // the widest answer above that the rule spans; -1 without a rule
        qreal runAfter = 0;   // the widest plain answer of the block so far
        bool total = false;   // total or subtotal: the heavier font
    };
    struct Place {
        qreal top = 0;
        const Row* row = nullptr;
        const QString* text = nullptr;
    };
    // The row's place, when the row stands on a line there is.
    std::optional<Place> place(qsizetype row) const;
    void setWidest(qreal widest);
    // What a row shows: its answer, or "Copied", cut to the column.
    struct Shown {
        QString text;
        qreal exact = 0;
        qreal width = 0;
    };
    Shown shown(qsizetype row, const Row& measures, const QString& text, qreal room) const;
    QRectF chip(const Place& place, const Shown& shown) const;
    qreal right() const;
    qreal room() const;

    // The widths of texts in one font. The font is monospaced, so a text of
    // plain characters is as wide as their advances together, which are
    // looked up; any other text is shaped whole, once.
    class Widths {
    public:
        explicit Widths(const QFont& font);
        qreal operator()(const QString& text);

    private:
        QFontMetricsF m_metrics;
        std::vector<qreal> m_advances;   // by UTF-16 unit; 0: not known yet, -1: not plain
        QHash<QString, qreal> m_shaped;
    };

    SheetTextView& m_view;
    std::vector<Row> m_rows;
    std::vector<qreal> m_widestTo;   // the widest answer of rows 0 … i
    Row m_trailing;
    qreal m_size = 0;                // the text size measured at
    std::optional<Widths> m_widths[2];   // plain and total answers
    qreal m_copied[2] = {0, 0};      // "Copied" in either font
    qreal m_widest = 0;
    qreal m_reported = 0;
    bool m_reportQueued = false;
};

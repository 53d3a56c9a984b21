// SPDX-License-Identifier: MIT
// The sheet text view's one paint pass.
#include "editor/SheetTextView.h"

#include "editor/AnswerColumn.h"
#include "editor/Cursor.h"
#include "editor/Gutter.h"
#include "model/Fonts.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

// Paints the visible part of the sheet in layers, back to front: paper, selection boxes or the
// current line's band, text, answers, line numbers and last the caret. The painter is shifted once
// by the scroll offset, so the layers after the paper work in document coordinates and take the
// repainted area in them too. The layout prepares that area before any layer asks it for line
// positions. Selection and band come before the text, which would otherwise be covered by their
// fills.
void SheetTextView::paintEvent(QPaintEvent* event)
{
    const Look::Colours colours = Look::colours();
    QPainter painter(viewport());
    painter.fillRect(event->rect(), colours.paper);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF shift = scrolled();
    painter.translate(-shift);
    // From here on the document's coordinates.
    const QRectF area = QRectF(event->rect()).translated(shift);
    m_layout->prepare(area);
    paintSelection(painter, area, colours);
    paintBand(painter, colours);
    m_layout->drawText(&painter, area, colours.ink);
    m_answers->paint(painter, area, colours);
    paintGutter(painter, area, colours);
    m_cursor->paint(painter);
}

void SheetTextView::paintSelection(QPainter& painter, const QRectF& area, const Look::Colours& colours) const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const SheetLayout::Metrics& metrics = m_layout->metrics();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.rule);
    // Starts at the first selected line or the first one in the area, whichever is later: with a
    // selection from block 2 and block 40 at the top, at 40.
    int number = std::max(document()->findBlock(start).blockNumber(), m_layout->blockAt(area.top()));
    for (QTextBlock block = document()->findBlockByNumber(number); block.isValid() && block.position() < end;
         block = block.next(), ++number) {
        const qreal top = m_layout->top(number);
        if (top >= area.bottom())
            break;
        const QString text = block.text();
        const QTextLayout* layout = block.layout();
        for (int row = 0; row < layout->lineCount(); ++row) {
            const QTextLine line = layout->lineAt(row);
            // Both ends count from the block's start and are clamped to this wrapped row. With the
            // block at 100, a selection from 105 to 130 and a row of characters 0 to 19, the box
            // runs from 5 to 20.
            int from = std::max(start - block.position(), line.textStart());
            int to = std::min(end - block.position(), line.textStart() + line.textLength());
            // Trailing spaces and line ends are not boxed.
            while (to > from && to <= text.size() && !text.at(to - 1).isSurrogate() && text.at(to - 1).isSpace())
                --to;
            // Also skips rows outside the selection, where the clamped end falls before the start.
            if (to <= from)
                continue;
            const qreal a = line.cursorToX(from);
            const qreal b = line.cursorToX(to);
            // In right-to-left text the end can lie left of the start, hence the minimum and the
            // absolute width. Boxes of neighbouring rows stay 4 pixels apart.
            const QRectF box(metrics.left + std::min(a, b) - 3, top + row * metrics.lineHeight + 2,
                             std::abs(b - a) + 6, metrics.lineHeight - 4);
            painter.drawRoundedRect(box, 4, 4);
        }
    }
}

void SheetTextView::paintBand(QPainter& painter, const Look::Colours& colours) const
{
    if (textCursor().hasSelection() || !showsCurrentLine())
        return;
    const QRectF rows = m_layout->rect(int(currentLineIndex()));
    // Cancels the painter's sideways shift, so the band spans the viewport at any horizontal
    // scroll position.
    const qreal left = scrolled().x();
    painter.fillRect(QRectF(left, rows.top(), viewport()->width(), rows.height()), colours.band);
    painter.fillRect(QRectF(left, rows.top() + 4, 2.5, rows.height() - 8), colours.answerInk);
}

void SheetTextView::paintGutter(QPainter& painter, const QRectF& area, const Look::Colours& colours) const
{
    const qreal opacity = m_gutter->opacity();
    if (opacity <= 0 || area.left() >= textLeft)
        return;
    const QFont font = Fonts::font(std::lround(Look::fonts().size * 0.72));
    const QFontMetricsF metrics(font);
    const qreal lineHeight = m_layout->metrics().lineHeight;
    const qsizetype current = currentLineIndex();
    // The caret is painted next with the same painter and must not inherit the gutter's opacity.
    painter.save();
    painter.setOpacity(opacity);
    painter.setFont(font);
    int number = m_layout->blockAt(area.top());
    for (QTextBlock block = document()->findBlockByNumber(number); block.isValid(); block = block.next(), ++number) {
        const qreal top = m_layout->top(number);
        if (top >= area.bottom())
            break;
        const QString label = QString::number(number + 1);
        const qreal x = (textLeft - metrics.horizontalAdvance(label)) / 2;
        painter.setPen(number == current ? colours.soft : colours.faint);
        // The text is placed by its baseline: half the capital height below the middle of the
        // line's first row centres the digits there. With top 100, line height 24 and capital
        // height 10, that is 117.
        painter.drawText(QPointF(scrolled().x() + x, top + lineHeight / 2 + metrics.capHeight() / 2), label);
    }
    painter.restore();
}

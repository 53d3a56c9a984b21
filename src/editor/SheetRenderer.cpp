// SPDX-License-Identifier: MIT
#include "editor/SheetRenderer.h"

#include "editor/SheetLayout.h"
#include "model/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Paints a sheet in layers, each over the one before: selection, current-line band, text,
// placeholder, answers, line numbers, caret. paint() does not fill the paper. The loops over
// blocks start at the one blockAt() finds for the area's top and stop at the first below the area,
// so their cost follows what is exposed and not the sheet's length. Selection and text read the
// lines already in each block's layout: a block still waiting in SheetLayout has none and shows
// nothing, so prepare() must have run over the area before.
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace

SheetRenderer::SheetRenderer(const Look::Colours& colours, const Look::Set& fonts)
    : m_colours(colours), m_fonts(fonts)
{
}

SheetRenderer SheetRenderer::worn()
{
    return {Look::colours(), Look::fonts()};
}

Look::Styles SheetRenderer::styles(bool italicComments) const
{
    return Look::styles(m_colours, m_fonts, italicComments);
}

// The parts

void SheetRenderer::paper(QPainter& painter, const QRectF& area) const
{
    painter.fillRect(area, m_colours.paper);
}

void SheetRenderer::selectionBox(QPainter& painter, const QRectF& box) const
{
    // Without this the box would get an outline in whatever pen was set last.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colours.rule);
    painter.drawRoundedRect(box, 4, 4);
}

void SheetRenderer::band(QPainter& painter, const QRectF& rows, qreal radius) const
{
    // A square band needs neither pen nor brush, so the painter's own stay as they were.
    if (radius <= 0) {
        painter.fillRect(rows, m_colours.band);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colours.band);
    painter.drawRoundedRect(rows, radius, radius);
}

void SheetRenderer::bandMark(QPainter& painter, const QRectF& rows) const
{
    // Stops 4 short of the band at both ends: beside two rows of 24 the mark is 40 high.
    painter.fillRect(QRectF(rows.left(), rows.top() + 4, 2.5, rows.height() - 8), m_colours.answerInk);
}

void SheetRenderer::text(QPainter& painter, const QTextLayout& layout, const QPointF& origin) const
{
    painter.setPen(m_colours.ink);
    layout.draw(&painter, origin);
}

void SheetRenderer::answer(QPainter& painter, const Answer& answer) const
{
    // Rule, chip, text: the chip may cover the rule's end, never the text.
    if (answer.rule)
        painter.fillRect(*answer.rule, m_colours.rule);
    if (answer.chip) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(m_colours.answerInk, 0.13));
        painter.drawRoundedRect(*answer.chip, 6, 6);
    }
    painter.setFont(answer.total ? m_fonts.total : m_fonts.answer);
    // Set after the chip, which switched the pen off; drawText() paints with the pen.
    painter.setPen(answer.copied ? m_colours.title : m_colours.answerInk);
    painter.drawText(answer.baseline, answer.text);
}

void SheetRenderer::caret(QPainter& painter, const Caret& caret) const
{
    const qreal h = caret.size.height();
    painter.save();
    // Added to the painter's transform, not put in its place. The bar below has the middle of its
    // foot at (0, 0), so `place` moves, turns or scales it about that point; a 2 × 20 caret is
    // drawn from (-1, -20).
    painter.setTransform(caret.place, true);
    // Multiplied, so a fade already set on the painter still counts: 0.5 of 0.5 gives 0.25.
    painter.setOpacity(painter.opacity() * caret.opacity);
    // The parameter hides the method's name, hence `this->`.
    this->caret(painter, QRectF(-caret.size.width() / 2, -h, caret.size.width(), h));
    painter.restore();
}

void SheetRenderer::caret(QPainter& painter, const QRectF& bar) const
{
    // Drawn where it stands, not moved there: a translation would round
    // its corners' edges differently.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colours.caret);
    painter.drawRoundedRect(bar, 1, 1);
}

void SheetRenderer::pill(QPainter& painter, const QRectF& frame, const Pill::Display& display) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a unit inside the frame: the 0.75 outline reaches 0.375 out from the path and so stays
    // within the frame.
    path.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(path, display.resolved ? withAlpha(m_colours.answerInk, 0.16) : withAlpha(m_colours.rule, 0.55));
    painter.setPen(
        QPen(display.resolved ? withAlpha(m_colours.answerInk, 0.38) : withAlpha(m_colours.faint, 0.35), 0.75));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);

    const QFont& font = m_fonts.medium;
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(display.label);
    const qreal height = metrics.ascent() + metrics.descent();
    painter.setFont(font);
    painter.setPen(display.resolved ? m_colours.ink : m_colours.faint);
    // Centres the box of ascent and descent, but drawText() wants the baseline, so the ascent is
    // added below. In a frame 22 high, ascent 14 and descent 4 leave 2 above the text and put the
    // baseline at 16.
    const QPointF topLeft(frame.left() + (frame.width() - width) * 0.5, frame.top() + (frame.height() - height) * 0.5);
    painter.drawText(topLeft + QPointF(0, metrics.ascent()), display.label);
    painter.restore();
}

void SheetRenderer::placeholder(QPainter& painter, const QPointF& baseline) const
{
    painter.setFont(m_fonts.text);
    painter.setPen(m_colours.faint);
    painter.drawText(baseline, QStringLiteral("One question a line"));
}

// A sheet view's rows

void SheetRenderer::paint(QPainter& painter, const QRectF& area, const Sheet& sheet) const
{
    selection(painter, area, sheet);
    if (sheet.band) {
        const QRectF rows = sheet.layout->rect(int(sheet.currentLine));
        // rect() spans only the wrap width. The band keeps its top and height, which cover all
        // rows of a wrapped line, and runs across the visible width.
        const QRectF across(sheet.visible.left(), rows.top(), sheet.visible.width(), rows.height());
        band(painter, across);
        bandMark(painter, across);
    }
    text(painter, *sheet.layout, area);
    if (sheet.document->isEmpty()) {
        const SheetLayout::Metrics& metrics = sheet.layout->metrics();
        // The baseline of the first row, where typed text will stand: 8 + 18 = 26 down with the
        // default metrics.
        placeholder(painter, QPointF(metrics.left, metrics.top + metrics.baseline));
    }
    for (const Answer& shown : sheet.answers)
        answer(painter, shown);
    lineNumbers(painter, area, sheet);
    if (sheet.caret)
        caret(painter, *sheet.caret);
}

void SheetRenderer::selection(QPainter& painter, const QRectF& area, const Sheet& sheet) const
{
    const int start = sheet.selectionStart;
    const int end = sheet.selectionEnd;
    // The start must not lie after the end: reversed, no row gets a `from` below its `to` and
    // nothing is boxed.
    if (start == end)
        return;
    const SheetLayout& layout = *sheet.layout;
    const SheetLayout::Metrics& metrics = layout.metrics();
    // The later of the first selected and the first exposed block, so a selection begun far above
    // the area costs nothing there.
    int number = std::max(sheet.document->findBlock(start).blockNumber(), layout.blockAt(area.top()));
    for (QTextBlock block = sheet.document->findBlockByNumber(number); block.isValid() && block.position() < end;
         block = block.next(), ++number) {
        const qreal top = layout.top(number);
        if (top >= area.bottom())
            break;
        const QString text = block.text();
        const QTextLayout* rows = block.layout();
        for (int row = 0; row < rows->lineCount(); ++row) {
            const QTextLine line = rows->lineAt(row);
            // Cuts the selection to this row, in positions within the block. With the block at 100
            // and 105 to 130 selected, a row holding 0 to 20 gets 5 to 20, and the next one 20 to
            // 30.
            int from = std::max(start - block.position(), line.textStart());
            int to = std::min(end - block.position(), line.textStart() + line.textLength());
            // Trailing spaces and line ends are not boxed.
            while (to > from && to <= text.size() && !text.at(to - 1).isSurrogate() && text.at(to - 1).isSpace())
                --to;
            // Also skips rows the selection does not reach and those where it holds only spaces.
            if (to <= from)
                continue;
            // In right-to-left text the end lies left of the start, so the box takes the smaller x
            // and the absolute width.
            const qreal a = line.cursorToX(from);
            const qreal b = line.cursorToX(to);
            // 3 wider on each side and 2 short at top and bottom, which leaves a gap of 4 between
            // the boxes of neighbouring rows.
            selectionBox(painter, QRectF(metrics.left + std::min(a, b) - 3, top + row * metrics.lineHeight + 2,
                                         std::abs(b - a) + 6, metrics.lineHeight - 4));
        }
    }
}

void SheetRenderer::text(QPainter& painter, const SheetLayout& layout, const QRectF& area) const
{
    // Colours only the text whose format sets no foreground of its own.
    painter.setPen(m_colours.ink);
    const SheetLayout::Metrics& metrics = layout.metrics();
    int number = layout.blockAt(area.top());
    for (QTextBlock block = layout.document()->findBlockByNumber(number); block.isValid();
         block = block.next(), ++number) {
        const qreal blockTop = layout.top(number);
        if (blockTop >= area.bottom())
            break;
        const QTextLayout* rows = block.layout();
        // One origin serves all rows of the block, since layoutBlock() gave each line its offset
        // within the block; adding the row's top here would count it twice.
        const QPointF origin(metrics.left, blockTop);
        for (int row = 0; row < rows->lineCount(); ++row) {
            const qreal rowTop = blockTop + row * metrics.lineHeight;
            if (rowTop >= area.bottom())
                break;
            // A long line may have many rows outside the area. With rows of 24 from 8 and an area
            // from 56, row 1 ends at exactly 56 and is skipped; row 2 is the first drawn.
            if (rowTop + metrics.lineHeight > area.top())
                rows->lineAt(row).draw(&painter, origin);
        }
    }
}

void SheetRenderer::lineNumbers(QPainter& painter, const QRectF& area, const Sheet& sheet) const
{
    const SheetLayout& layout = *sheet.layout;
    const qreal textLeft = layout.metrics().left;
    // `numbers` is the opacity of the numbers, and at 0 there is nothing to paint; nor is there
    // when the area leaves out the margin left of the text.
    if (sheet.numbers <= 0 || area.left() >= textLeft)
        return;
    const QFont font = Fonts::font(std::lround(m_fonts.size * 0.72));
    const QFontMetricsF metrics(font);
    const qreal lineHeight = layout.metrics().lineHeight;
    // The opacity set next replaces the painter's; left in place, it would fade the caret painted
    // afterwards.
    painter.save();
    painter.setOpacity(sheet.numbers);
    painter.setFont(font);
    int number = layout.blockAt(area.top());
    for (QTextBlock block = sheet.document->findBlockByNumber(number); block.isValid(); block = block.next(), ++number) {
        const qreal top = layout.top(number);
        if (top >= area.bottom())
            break;
        const QString label = QString::number(number + 1);
        // Centred in the margin: a label 9 wide in a margin of 19 starts at 5.
        const qreal x = (textLeft - metrics.horizontalAdvance(label)) / 2;
        painter.setPen(number == sheet.currentLine ? m_colours.soft : m_colours.faint);
        // Centred by cap height on the block's first row, so a wrapped line has its number beside
        // its beginning. With rows of 24 and a cap height of 10 the baseline is 17 below the top.
        painter.drawText(QPointF(sheet.visible.left() + x, top + lineHeight / 2 + metrics.capHeight() / 2), label);
    }
    painter.restore();
}

// SPDX-License-Identifier: MIT
#include "editor/AnswerColumn.h"

#include "editor/SheetTextView.h"
#include "model/Keys.h"

#include <QFontMetricsF>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

using Kind = LineResult::Kind;

// Room between the answers and the view's right edge, and what the column
// keeps beside its widest answer.
constexpr qreal rightMargin = 14;
// Together 26: a column 200 wide leaves 174 for the text of an answer, which is what room() gives.
constexpr qreal columnMargins = 12 + rightMargin;

bool isTotal(Kind kind)
{
    return kind == Kind::Total || kind == Kind::Subtotal;
}

// Used both by measure() and by shown(), so the stored width fits the text that is drawn.
QString copiedMark()
{
    return QStringLiteral("Copied");
}

} // namespace

AnswerColumn::AnswerColumn(SheetTextView& view)
    : m_view(view)
{
}

// Measuring

AnswerColumn::Widths::Widths(const QFont& font)
    : m_metrics(font), m_advances(0x2400, 0)
{
}

// Adds up stored advances of single characters, so that most numbers need no text layout. In the
// table 0 means not measured yet, a negative value means the character must be measured within its
// text, and a positive one is its advance. A single negative one sends the whole text to the
// slower way.
qreal AnswerColumn::Widths::operator()(const QString& text)
{
    qreal sum = 0;
    for (const QChar c : text) {
        // The table covers the characters below 0x2400; those above count as negative.
        qreal advance = c.unicode() < m_advances.size() ? m_advances[c.unicode()] : -1;
        if (advance == 0) {
            // Marks join the character before them, controls and format
            // characters move or vanish, and a character the font lacks
            // comes from another font that may kern.
            const QChar::Category category = c.category();
            const bool plain = !(category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing)
                               && category != QChar::Other_Control && category != QChar::Other_Format
                               && !c.isSurrogate() && m_metrics.inFont(c);
            advance = plain ? m_metrics.horizontalAdvance(c) : -1;
            m_advances[c.unicode()] = advance;
        }
        if (advance < 0) {
            auto known = m_shaped.constFind(text);
            if (known == m_shaped.cend()) {
                // Keeps the store bounded as answers change. `known` is set anew right after, so
                // clearing leaves no stale iterator behind.
                if (m_shaped.size() > 4096)
                    m_shaped.clear();
                known = m_shaped.insert(text, m_metrics.horizontalAdvance(text));
            }
            // The width of the whole text replaces the sum so far.
            return *known;
        }
        sum += advance;
    }
    return sum;
}

// Rebuilds the measures of all rows from the view's results. It has to run after the results
// change: place() finds nothing while the number of rows differs from the number of results.
void AnswerColumn::measure()
{
    const Look::Set& fonts = Look::fonts();
    const QList<LineResult>& results = m_view.results();
    // Stored advances hold for one font size only; at the same size they serve every later call.
    if (fonts.size != m_size || !m_widths[0]) {
        m_size = fonts.size;
        m_widths[0].emplace(fonts.answer);
        m_widths[1].emplace(fonts.total);
        for (int total = 0; total < 2; ++total)
            m_copied[total] = (*m_widths[total])(copiedMark());
    }
    const auto width = [this](const QString& text, bool total) { return (*m_widths[total])(text); };

    m_rows.assign(std::size_t(results.size()), Row{});
    // Entry i holds the widest answer of rows 0 to i, so countLines() can read the maximum for any
    // shorter text without a scan.
    m_widestTo.resize(std::size_t(results.size()));
    // The rule over a total spans the widest plain answer since the last
    // blank line or subtotal; a total without an answer leaves it be.
    qreal run = 0;
    qreal widest = 0;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const LineResult& result = results.at(i);
        Row& row = m_rows[std::size_t(i)];
        row.total = isTotal(result.kind);
        if (result.kind == Kind::Blank) {
            run = 0;
        } else if (!result.display) {
            if (result.kind == Kind::Subtotal)
                run = 0;
        } else {
            // The exact width aligns the text to the right; the rounded one serves the column, the
            // rules and the chips.
            row.exact = width(*result.display, row.total);
            row.width = std::ceil(row.exact);
            // Of totals one under another only the first has a rule.
            const bool underTotal = i > 0 && isTotal(results.at(i - 1).kind) && results.at(i - 1).display;
            if (row.total && !underTotal)
                row.rule = run;
            // A total leaves the run as it is, a subtotal ends it. Answers 40 and 60 wide give a
            // total below them a rule of 60; after a further answer of 30 a subtotal also gets 60,
            // and the run starts again at 0.
            if (!row.total)
                run = std::max(run, row.width);
            else if (result.kind == Kind::Subtotal)
                run = 0;
            widest = std::max(widest, row.width);
        }
        // Kept for the trailing subtotal, whose rule depends on the row that countLines() finds to
        // be the last.
        row.runAfter = run;
        m_widestTo[std::size_t(i)] = widest;
    }

    m_trailing = Row{};
    const std::optional<LineResult>& subtotal = m_view.trailingSubtotal();
    if (subtotal && subtotal->display) {
        m_trailing.total = isTotal(subtotal->kind);
        m_trailing.exact = width(*subtotal->display, m_trailing.total);
        m_trailing.width = std::ceil(m_trailing.exact);
    }
    countLines();
}

// Works from stored measures alone. With five rows measured and three lines left in the text, the
// widest answer is m_widestTo[2].
void AnswerColumn::countLines()
{
    // Answers of lines the text no longer has are neither shown nor measured.
    const std::size_t count = std::min(m_rows.size(), std::size_t(m_view.document()->blockCount()));
    qreal widest = count > 0 ? m_widestTo[count - 1] : 0;
    // Negative means no rule. A rule of 0 is still drawn, as painted() widens it to the answer.
    m_trailing.rule = -1;
    if (m_trailing.width >= 0) {
        widest = std::max(widest, m_trailing.width);
        if (m_trailing.total)
            m_trailing.rule = count > 0 ? m_rows[count - 1].runAfter : 0;
    }
    setWidest(widest);
}

void AnswerColumn::setWidest(qreal widest)
{
    if (widest == m_widest)
        return;
    m_widest = widest;
    if (m_reportQueued)
        return;
    // Told once the change is over: one report for a burst of changes.
    m_reportQueued = true;
    // The report reads m_widest when it fires, so the last value counts: 120 to 150 and back
    // within one burst emits nothing. With `this` as context, the call is dropped if the column
    // goes first.
    QTimer::singleShot(0, this, [this] {
        m_reportQueued = false;
        if (m_widest == m_reported)
            return;
        m_reported = m_widest;
        emit onWidest(m_widest);
    });
}

// Places

qreal AnswerColumn::right() const
{
    return m_view.viewport()->width() - rightMargin;
}

qreal AnswerColumn::room() const
{
    return m_view.columnWidth() - columnMargins;
}

// Rows below results.size() are lines of the text; the row equal to it is the trailing subtotal.
// The Place points into m_rows or m_trailing and into the view's results, so it must be used
// before any of them changes.
std::optional<AnswerColumn::Place> AnswerColumn::place(qsizetype row) const
{
    const QList<LineResult>& results = m_view.results();
    if (row < 0 || m_rows.size() != std::size_t(results.size()))
        return std::nullopt;
    const SheetLayout& layout = m_view.sheetLayout();
    const int lines = m_view.document()->blockCount();
    const qreal lineHeight = layout.metrics().lineHeight;
    if (row < results.size()) {
        const Row& measures = m_rows[std::size_t(row)];
        if (row >= lines || measures.width < 0)
            return std::nullopt;
        // A wrapped line has its answer on its last row.
        const int number = int(row);
        // A line at 100 that wraps into three rows of 20 has its answer at 140.
        return Place{layout.top(number) + (layout.rows(number) - 1) * lineHeight, &measures, &*results.at(row).display};
    }
    const std::optional<LineResult>& subtotal = m_view.trailingSubtotal();
    if (row > results.size() || m_trailing.width < 0 || !subtotal)
        return std::nullopt;
    // One row below the end of the last line, wherever that is, even while the results count more
    // or fewer lines than the text.
    return Place{layout.top(lines - 1) + layout.rows(lines - 1) * lineHeight, &m_trailing, &*subtotal->display};
}

AnswerColumn::Shown AnswerColumn::shown(qsizetype row, const Row& measures, const QString& text, qreal room) const
{
    Shown shown;
    const bool copied = m_view.copied() == row;
    shown.text = copied ? copiedMark() : text;
    // The flag picks the font: index 0 is the answer font, 1 the total font.
    shown.exact = copied ? m_copied[measures.total] : measures.exact;
    shown.width = std::ceil(shown.exact);
    if (shown.width > room) {
        const Look::Set& fonts = Look::fonts();
        const QFontMetricsF metrics(measures.total ? fonts.total : fonts.answer);
        shown.text = metrics.elidedText(shown.text, Qt::ElideRight, room);
        shown.exact = metrics.horizontalAdvance(shown.text);
        // The shortened text may be narrower than the room; the chip takes the full room, while
        // `exact` still aligns the text.
        shown.width = room;
    }
    return shown;
}

std::optional<qsizetype> AnswerColumn::rowAt(const QPointF& point) const
{
    if (m_view.answersHidden())
        return std::nullopt;
    const SheetLayout& layout = m_view.sheetLayout();
    const int last = m_view.document()->blockCount() - 1;
    const qreal bottom = layout.top(last) + layout.rows(last) * layout.metrics().lineHeight;
    // Below the last line only the trailing subtotal can be hit.
    const qsizetype row = point.y() >= bottom ? m_view.results().size() : layout.blockAt(point.y());
    // The same rectangle painted() uses, so the pointer finds the answer just where its chip
    // appears, and not elsewhere on the line.
    const auto chip = chipRect(row);
    if (chip && chip->contains(point))
        return row;
    return std::nullopt;
}

// Gives the full answer, even while the column shows it shortened or shows the copied mark.
std::optional<QString> AnswerColumn::answer(qsizetype row) const
{
    if (const auto place = this->place(row))
        return *place->text;
    return std::nullopt;
}

QRectF AnswerColumn::chip(const Place& place, const Shown& shown) const
{
    const qreal lineHeight = m_view.sheetLayout().metrics().lineHeight;
    return {right() - shown.width - 6, place.top + 3, shown.width + 12, lineHeight - 6};
}

std::optional<QRectF> AnswerColumn::chipRect(qsizetype row) const
{
    const auto place = this->place(row);
    if (!place || m_view.answersHidden())
        return std::nullopt;
    return chip(*place, shown(row, *place->row, *place->text, room()));
}

// Spans the whole width of the column, not just the chip, but only the one row that carries the
// answer.
std::optional<QRectF> AnswerColumn::rowArea(qsizetype row) const
{
    const auto place = this->place(row);
    if (!place || m_view.answersHidden())
        return std::nullopt;
    const qreal width = m_view.columnWidth();
    return QRectF(m_view.viewport()->width() - width, place->top, width, m_view.sheetLayout().metrics().lineHeight);
}

QString AnswerColumn::tooltip(qsizetype row) const
{
    const QList<LineResult>& results = m_view.results();
    const LineResult* result = nullptr;
    QString hint;
    if (row >= 0 && row < results.size()) {
        result = &results.at(row);
        hint = Keys::fromGlyphs(u"Click to copy · ⌘-click or drag to reference");
    } else if (row == results.size() && m_view.trailingSubtotal()) {
        // The last subtotal stands on no line there could be a reference to.
        result = &*m_view.trailingSubtotal();
        hint = QStringLiteral("Click to copy");
    } else {
        return {};
    }
    // The detail, where there is one, stands on top with the hint below it.
    return result->detail ? *result->detail + u'\n' + hint : hint;
}

// Painting

std::vector<SheetRenderer::Answer> AnswerColumn::painted(const QRectF& area) const
{
    std::vector<SheetRenderer::Answer> answers;
    // An area that ends left of the column touches no answer, which spares the walk over the
    // lines.
    if (m_view.answersHidden() || area.right() <= m_view.viewport()->width() - m_view.columnWidth())
        return answers;
    const SheetLayout& layout = m_view.sheetLayout();
    const SheetLayout::Metrics& metrics = layout.metrics();
    const qreal right = this->right();
    const qreal room = this->room();
    const qreal lineHeight = metrics.lineHeight;
    const auto add = [&](qsizetype row, const Place& place) {
        // A wrapped line can reach into the area while its last row, the one with the answer, does
        // not.
        if (place.top >= area.bottom() || place.top + lineHeight <= area.top())
            return;
        const Shown shown = this->shown(row, *place.row, *place.text, room);
        SheetRenderer::Answer answer;
        answer.text = shown.text;
        answer.baseline = QPointF(right - shown.exact, place.top + metrics.baseline);
        answer.total = place.row->total;
        answer.copied = m_view.copied() == row;
        if (place.row->rule >= 0) {
            // At least as wide as the answer, at most the room, and 6 more to the left: a run of
            // 60 over a total 45 wide draws a rule of 66.
            const qreal width = std::min(room, std::max(place.row->rule, shown.width)) + 6;
            answer.rule = QRectF(right - width, place.top, width, 1);
        }
        if (answer.copied || m_view.hovered() == row)
            answer.chip = chip(place, shown);
        answers.push_back(std::move(answer));
    };

    const qsizetype count = std::min<qsizetype>(m_view.results().size(), m_view.document()->blockCount());
    // Starts at the line under the area's top and stops at the first one past its bottom, so the
    // cost follows the area and not the length of the sheet.
    for (int number = layout.blockAt(area.top()); number < count && layout.top(number) < area.bottom(); ++number)
        if (const auto place = this->place(number))
            add(number, *place);
    // Asked for on every call; add() drops it when it lies outside the area.
    if (const auto place = this->place(m_view.results().size()))
        add(m_view.results().size(), *place);
    return answers;
}

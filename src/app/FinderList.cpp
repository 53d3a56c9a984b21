// SPDX-License-Identifier: MIT
#include "app/FinderList.h"

#include "app/RelativeDate.h"
#include "app/SheetFinder.h"
#include "editor/Look.h"
#include "engine/Syntax.h"
#include "model/Fonts.h"
#include "model/Sheet.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QFontMetricsF>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {

// Paints the sheets found by a SheetFinder as a scrolling list. The model supplies only the number
// of rows; the delegate takes each row's sheet straight from the finder, by row number, to measure
// and to draw it. A new listing resets the model and then settles the highlight, while a mere move
// of the highlight repaints the old and new rows and scrolls. Each paint of the list also reports
// to the finder where the shown rows lie in the window.
constexpr int rowPadding = 7;
constexpr int dotSide = 5;
constexpr int spacing = 8;
constexpr int lineSpacing = 2;
// Between the title column and the date: the row's spacing on both sides
// of a gap of at least 8.
constexpr int dateGap = spacing + 8 + spacing;

// At least two lines with something on them: the row then has a snippet,
// whatever the query (the second line stands in when no line matches).
bool hasSecondLine(const QString& text)
{
    // Lines of nothing but trimmable characters do not count: for Rent, a blank line and 900, the
    // count reaches 2 at the 9 and the scan ends there.
    int lines = 0;
    bool filled = false;
    for (const QChar c : text) {
        if (c == u'\n') {
            filled = false;
        } else if (!filled && !Syntax::isTrimmable(c)) {
            filled = true;
            if (++lines == 2)
                return true;
        }
    }
    return false;
}

// The fonts with their measures, kept so that sizing and painting a row use the same numbers and
// no row has to measure a font's height again. Heights are rounded up, ascents are not.
struct RowFonts {
    QFont title;
    QFont snippet = Fonts::font(11);
    QFont date = Fonts::font(10);
    qreal titleHeight = 0;
    qreal titleAscent = 0;
    qreal snippetHeight = 0;
    qreal snippetAscent = 0;

    RowFonts() { restyle(); }
    void restyle()
    {
        title = Look::fonts().medium;
        const QFontMetricsF t(title);
        const QFontMetricsF s(snippet);
        titleHeight = std::ceil(t.height());
        titleAscent = t.ascent();
        snippetHeight = std::ceil(s.height());
        snippetAscent = s.ascent();
    }
};

QString elided(const QFont& font, const QString& text, qreal width)
{
    // In a narrow list the room left of the date can come out negative, hence the floor of 0.
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max<qreal>(width, 0));
}

// Both overrides check the row against found() first, since the finder's list can change before
// the model is reset and a view may still ask about an old row.
class RowDelegate : public QAbstractItemDelegate {
public:
    RowDelegate(SheetFinder& finder, QObject* parent) : QAbstractItemDelegate(parent), m_finder(finder) {}

    void restyle() { m_fonts.restyle(); }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const QList<Library::Doc>& found = m_finder.found();
        const int row = index.row();
        if (row < 0 || row >= found.size())
            return {};
        qreal height = rowPadding + m_fonts.titleHeight + rowPadding;
        if (twoLines(found[row]))
            height += lineSpacing + m_fonts.snippetHeight;
        height += pad(row, found.size()).top() + pad(row, found.size()).bottom();
        // The width is a token: painting goes by the rectangle the view hands it.
        return {1, int(std::ceil(height))};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QList<Library::Doc>& found = m_finder.found();
        const int row = index.row();
        if (row < 0 || row >= found.size())
            return;
        const Library::Doc& doc = found[row];
        const Look::Colours c = Look::colours();
        // The end padding belongs to the first and last row's height but is taken off here, so the
        // band colour does not spread into it.
        const QRectF r = QRectF(option.rect).marginsRemoved(pad(row, found.size()));
        painter->save();
        painter->fillRect(r, row == m_finder.selected() ? c.band : c.paper);

        const qreal baseline = r.top() + rowPadding + m_fonts.titleAscent;
        const qreal left = r.left() + FinderList::sidePadding;
        const bool current = !m_finder.inArchive() && doc.id == m_finder.sheet().library().currentID();
        if (current) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(c.answerInk);
            // A shape sits on the text's baseline.
            painter->drawEllipse(QRectF(left, baseline - dotSide, dotSide, dotSide));
        }

        const QString date = relativeDate(doc.modified);
        const qreal dateWidth = QFontMetricsF(m_fonts.date).horizontalAdvance(date);
        const qreal dateLeft = r.right() - FinderList::sidePadding - dateWidth;
        painter->setFont(m_fonts.date);
        painter->setPen(c.faint);
        painter->drawText(QPointF(dateLeft, baseline), date);

        // The dot's place is kept free in rows without one, so that all titles start at the same
        // x.
        const qreal textLeft = left + dotSide + spacing;
        // In a row 300 wide with a date of 40, the date starts at 246 and the text at 27, which
        // leaves 246 - 24 - 27 = 195 for the title.
        const qreal textWidth = dateLeft - dateGap - textLeft;
        painter->setFont(m_fonts.title);
        painter->setPen(c.ink);
        painter->drawText(QPointF(textLeft, baseline), elided(m_fonts.title, doc.title(), textWidth));
        // The room for this line was set aside by sizeHint() through twoLines(). Both must agree
        // on which sheets have a snippet, or the text would run out of its row.
        if (const auto snippet = m_finder.snippet(doc)) {
            painter->setFont(m_fonts.snippet);
            painter->setPen(c.soft);
            const qreal second = r.top() + rowPadding + m_fonts.titleHeight + lineSpacing + m_fonts.snippetAscent;
            painter->drawText(QPointF(textLeft, second), elided(m_fonts.snippet, *snippet, textWidth));
        }
        painter->restore();
    }

private:
    static QMarginsF pad(int row, qsizetype count)
    {
        return QMarginsF(0, row == 0 ? FinderList::endPadding : 0, 0,
                         row == count - 1 ? FinderList::endPadding : 0);
    }

    // Asked for every row at each listing: kept per sheet while its text
    // is the very same string.
    bool twoLines(const Library::Doc& doc) const
    {
        auto at = m_lines.find(doc.id);
        // Comparing address and length spares comparing the text. It holds because the entry
        // shares the string's buffer: the buffer cannot be freed and its address reused, and an
        // edit of the sheet's text has to detach to a new one.
        if (at == m_lines.end() || at->text.constData() != doc.text.constData() || at->text.size() != doc.text.size())
            at = m_lines.insert(doc.id, {doc.text, hasSecondLine(doc.text)});
        return at->two;
    }

    struct Lines {
        QString text;
        bool two = false;
    };

    SheetFinder& m_finder;
    RowFonts m_fonts;
    mutable QHash<QString, Lines> m_lines;
};

} // namespace

class FinderList::Model : public QAbstractListModel {
public:
    Model(SheetFinder& finder, QObject* parent) : QAbstractListModel(parent), m_finder(finder) {}

    int rowCount(const QModelIndex& parent) const override
    {
        // A list has rows under its root only, so a valid parent has none.
        return parent.isValid() ? 0 : int(m_finder.found().size());
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    void relist()
    {
        // An empty reset is enough, as the rows live in the finder: it makes the view ask for
        // their number and heights again.
        beginResetModel();
        endResetModel();
    }

private:
    SheetFinder& m_finder;
};

FinderList::FinderList(SheetFinder& finder, QWidget* parent)
    : QListView(parent), m_finder(finder), m_model(new Model(finder, this))
{
    setModel(m_model);
    setItemDelegate(new RowDelegate(finder, this));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // The highlight is the finder's selected row, drawn by the delegate; the view's own selection
    // would be a second one beside it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setContextMenuPolicy(Qt::CustomContextMenu);

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { m_finder.pick(index.row()); });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = indexAt(at);
        if (!index.isValid() || index.row() >= m_finder.found().size())
            return;
        m_finder.menu(m_finder.found()[index.row()], window())->popup(viewport()->mapToGlobal(at));
    });
    connect(&finder, &SheetFinder::foundChanged, this, &FinderList::relist);
    connect(&finder, &SheetFinder::selectedChanged, this, &FinderList::follow);
    // The list is still hidden here, so this notes the highlight and leaves the scrolling to
    // showEvent().
    follow();
}

void FinderList::restyle()
{
    // The cast relies on the constructor's delegate staying in place; a delegate of another class
    // set later would break it.
    static_cast<RowDelegate*>(itemDelegate())->restyle();
    relist();
}

void FinderList::relist()
{
    m_model->relist();
    // Old row numbers mean nothing after a reset. Forgetting the last one also gets follow() past
    // its equality check when the new listing highlights the same number.
    m_highlighted = -1;
    follow();
}

void FinderList::follow()
{
    const int row = m_finder.selected();
    if (row == m_highlighted)
        return;
    // The range check leaves out -1 and an old row beyond the end of the present list.
    for (const int r : {m_highlighted, row})
        if (r >= 0 && r < m_model->rowCount({}))
            viewport()->update(visualRect(m_model->index(r)));
    m_highlighted = row;
    keepInView();
}

void FinderList::keepInView()
{
    // Until the list is on the screen it has no height of its own, and
    // bringing a row into view would scroll it to the top, hiding the rows
    // above it: that waits until the list is shown at its size.
    if (!isVisible()) {
        m_keepWhenShown = true;
        return;
    }
    m_keepWhenShown = false;
    // Read now rather than when the highlight moved, so a list shown later scrolls to the latest
    // row.
    const int row = m_finder.selected();
    if (row >= 0 && row < m_model->rowCount({}))
        scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
}

void FinderList::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    // Qt already counts the widget as visible during its show event, so keepInView() gets past its
    // own guard.
    if (m_keepWhenShown)
        keepInView();
}

void FinderList::paintEvent(QPaintEvent* event)
{
    {
        // This painter must end before the base class opens its own on the same viewport, which is
        // what the inner block is for.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), Look::paper());
    }
    QListView::paintEvent(event);
    // Where the shown rows are in the window, for the row menu.
    const QList<Library::Doc>& found = m_finder.found();
    // The row at the top edge of the viewport, possibly cut off by it; none when the list is
    // empty.
    const QModelIndex first = indexAt(QPoint(1, 0));
    if (!first.isValid())
        return;
    for (int row = first.row(); row < found.size(); ++row) {
        QRect frame = visualRect(m_model->index(row));
        // Rows lie in order downwards, so the first one below the viewport ends the walk and a
        // long list costs only its shown rows.
        if (frame.top() > viewport()->height())
            break;
        // The row itself, without the list's padding at either end.
        frame.adjust(0, row == 0 ? endPadding : 0, 0, row == found.size() - 1 ? -endPadding : 0);
        m_finder.setRowFrame(found[row].id, QRect(viewport()->mapTo(window(), frame.topLeft()), frame.size()));
    }
}

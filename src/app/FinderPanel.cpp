// SPDX-License-Identifier: MIT
#include "app/FinderPanel.h"

#include "app/FinderList.h"
#include "app/FlatControls.h"
#include "app/Glyphs.h"
#include "app/SheetFinder.h"
#include "editor/Look.h"
#include "model/Fonts.h"
#include "model/Keys.h"
#include "model/Preferences.h"
#include "model/Sheet.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Builds the finder's panel: a search row with two tabs, a rule, a body that is either the list or
// a note, and a row of key hints. Typing goes from the field to the finder as its query; the
// finder's change signal comes back to sync(), which picks the body and repaints. Tabs, note and
// hints keep no results of their own but read the finder as they paint. A change of the
// preferences goes through restyle(), which ends in sync() as well.
constexpr int sidePadding = 18;

int ceiled(qreal value)
{
    return int(std::ceil(value));
}

// The same magnifier as the title strip's.
class Magnifier : public QWidget {
public:
    explicit Magnifier(QWidget* parent) : QWidget(parent)
    {
        // The size asked for here and the one painted below are both 11 and have to change
        // together, or the glyph no longer fits its widget.
        const QSizeF size = Glyphs::size(Glyphs::Glyph::Magnifier, 11);
        setFixedSize(ceiled(size.width()), ceiled(size.height()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        Glyphs::paint(painter, Glyphs::Glyph::Magnifier, rect(), Look::soft(), 11, QFont::DemiBold);
    }
};

class SearchField : public QLineEdit {
public:
    explicit SearchField(QWidget* parent) : QLineEdit(parent)
    {
        setFrame(false);
        setAttribute(Qt::WA_MacShowFocusRect, false);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Flat::wearTheme(*this);
        QLineEdit::paintEvent(event);
    }
};

// "Sheets" and "Archive" (with the number of archived sheets); a click on
// the other one switches the view.
class Tabs : public QWidget {
public:
    Tabs(SheetFinder& finder, QWidget* parent) : QWidget(parent), m_finder(finder)
    {
        setToolTip(Keys::fromGlyphs(u"\u21E5 switches"));
        // With a fixed policy the layout gives exactly sizeHint(), so a longer archive label gets
        // its room only after updateGeometry(), which sync() calls.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const auto [sheets, archive] = boxes();
        // The boxes start at 0, so the right edge of the second one is the whole width.
        return {ceiled(archive.right()), ceiled(QFontMetricsF(font(true)).height())};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const Look::Colours c = Look::colours();
        const auto [sheets, archive] = boxes();
        const bool inArchive = m_finder.inArchive();
        const auto draw = [&](const QRectF& box, const QString& text, bool current) {
            painter.setFont(font(current));
            painter.setPen(current ? c.ink : c.faint);
            painter.drawText(box.translated(0, (height() - box.height()) / 2), Qt::AlignLeft | Qt::AlignVCenter, text);
        };
        draw(sheets, sheetsLabel(), !inArchive);
        draw(archive, archiveLabel(), inArchive);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const auto [sheets, archive] = boxes();
        // The gap between the labels is split in the middle: with Sheets 40 wide, Archive starts
        // at 50 and a click from 45 on counts as Archive.
        const bool onArchive = event->position().x() >= (sheets.right() + archive.left()) / 2;
        // flip() only toggles, so a click on the view already shown must not reach it.
        if (onArchive != m_finder.inArchive())
            m_finder.flip();
    }

private:
    static QFont font(bool current) { return Fonts::font(11, current ? QFont::DemiBold : QFont::Normal); }
    static QString sheetsLabel() { return QStringLiteral("Sheets"); }
    QString archiveLabel() const { return FinderPanel::archiveTab(m_finder.sheet().library().archived().size()); }
    std::pair<QRectF, QRectF> boxes() const
    {
        // Each label as wide as its heavier form, so a switch moves nothing.
        const QFontMetricsF metrics(font(true));
        const QRectF sheets(0, 0, metrics.horizontalAdvance(sheetsLabel()), metrics.height());
        const QRectF archive(sheets.right() + 10, 0, metrics.horizontalAdvance(archiveLabel()), metrics.height());
        return {sheets, archive};
    }

    SheetFinder& m_finder;
};

class EmptyNote : public QWidget {
public:
    explicit EmptyNote(SheetFinder& finder, QWidget* parent) : QWidget(parent), m_finder(finder) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(Fonts::font(12));
        painter.setPen(Look::soft());
        painter.drawText(rect().adjusted(sidePadding, 0, -sidePadding, 0), Qt::AlignCenter | Qt::TextWordWrap,
                         m_finder.emptyNote());
    }

private:
    SheetFinder& m_finder;
};

class Hints : public QWidget {
public:
    explicit Hints(SheetFinder& finder, QWidget* parent) : QWidget(parent), m_finder(finder)
    {
        setFixedHeight(FinderPanel::hintsHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const Look::Colours c = Look::colours();
        painter.fillRect(QRect(0, 0, width(), 1), c.rule);
        const QFont font = Fonts::font(10);
        const QFontMetricsF metrics(font);
        // Chosen anew at each paint, so hints dropped in a narrow panel return when it widens.
        const QList<FinderHints::Hint> shown =
            FinderHints::fitting(FinderHints::hints(m_finder.inArchive()), width() - 2 * sidePadding, font);
        painter.setFont(font);
        // Centres the text's full height: at a height of 24, with ascent 10 and descent 3, the
        // baseline is 15.5 and the text spans 5.5 to 18.5.
        const qreal baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
        qreal x = sidePadding;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const FinderHints::Hint& hint = shown[i];
            const qreal keys = metrics.horizontalAdvance(hint.keys);
            // The 5 between keys and label and the 14 between hints are the same as in fitting();
            // if they differed, hints judged to fit could overlap or run off the edge.
            const qreal whole = keys + 5 + metrics.horizontalAdvance(hint.label);
            // The last hint, the view switch, sits at the right end.
            if (i == shown.size() - 1)
                x = std::max(x, width() - sidePadding - whole);
            painter.setPen(c.soft);
            painter.drawText(QPointF(x, baseline), hint.keys);
            painter.setPen(c.faint);
            painter.drawText(QPointF(x + keys + 5, baseline), hint.label);
            x += whole + 14;
        }
    }

private:
    SheetFinder& m_finder;
};

} // namespace

namespace FinderHints {

QList<Hint> hints(bool inArchive)
{
    const auto hint = [](const char16_t* keys, const char* label) {
        return Hint{Keys::fromGlyphs(keys), QString::fromLatin1(label)};
    };
    // The order is part of the contract: fitting() drops hints by their index, and the painting
    // moves the last one to the right end.
    return {
        hint(u"\u21A9", "Open"),
        hint(u"\u2318E", inArchive ? "Bring back" : "Archive"),
        hint(u"\u21E7\u2318E", "Export"),
        hint(u"\u2318\u232B", "Delete"),
        hint(u"\u21E5", inArchive ? "Sheets" : "Archive"),
    };
}

// Drops whole hints until the rest fit the width, and keeps the order of those left. The fifth
// hint, the view switch, is not among the candidates, so it stays even when it alone is too wide.
QList<Hint> fitting(const QList<Hint>& hints, qreal width, const QFont& font)
{
    const QFontMetricsF metrics(font);
    QList<bool> kept(hints.size(), true);
    const auto needed = [&] {
        qreal total = 0;
        int count = 0;
        for (qsizetype i = 0; i < hints.size(); ++i) {
            if (!kept[i])
                continue;
            total += metrics.horizontalAdvance(hints[i].keys) + 5 + metrics.horizontalAdvance(hints[i].label);
            ++count;
        }
        // Gaps lie only between hints: three of 40, 50 and 60 need 150 + 2 * 14 = 178. The floor
        // of 0 avoids a negative gap when none is left.
        return total + 14 * std::max(count - 1, 0);
    };
    // Least needed first: export, delete, archive, open.
    for (const qsizetype drop : {2, 3, 1, 0}) {
        // Measured again before each drop, so no more hints go than needed.
        if (needed() <= width)
            break;
        // A list shorter than the usual five may lack this index.
        if (drop < kept.size())
            kept[drop] = false;
    }
    QList<Hint> out;
    for (qsizetype i = 0; i < hints.size(); ++i)
        if (kept[i])
            out.append(hints[i]);
    return out;
}

} // namespace FinderHints

// The finder is made first because the panel holds a reference to it, and deleting the returned
// panel frees both. Nothing is shown here; that is left to the caller.
QWidget* FinderPanel::open(Sheet& sheet, QWidget* parent)
{
    auto* finder = new SheetFinder(sheet);
    auto* panel = new FinderPanel(*finder, parent);
    // Destroyed after the panel's own widgets, which look at it to the end.
    finder->setParent(panel);
    // Comes after the panel is built, so that a change signalled from here finds sync() already
    // connected.
    finder->appear();
    return panel;
}

FinderPanel::FinderPanel(SheetFinder& finder, QWidget* parent) : QWidget(parent), m_finder(finder)
{
    m_search = new QWidget(this);
    auto* row = new QHBoxLayout(m_search);
    row->setContentsMargins(sidePadding, 0, sidePadding, 0);
    row->setSpacing(8);
    row->addWidget(new Magnifier(m_search), 0, Qt::AlignVCenter);
    m_field = new SearchField(m_search);
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    m_tabs = new Tabs(finder, m_search);
    row->addWidget(m_tabs, 0, Qt::AlignVCenter);

    m_list = new FinderList(finder, this);
    m_note = new EmptyNote(finder, this);
    auto* body = new QWidget(this);
    m_body = new QStackedLayout(body);
    m_body->addWidget(m_list);
    m_body->addWidget(m_note);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_search);
    stack->addSpacing(1);   // the rule, painted by the panel
    stack->addWidget(body, 1);
    stack->addWidget(new Hints(finder, this));

    // Giving the panel the focus thus puts the cursor in the search field.
    setFocusProxy(m_field);
    connect(m_field, &QLineEdit::textChanged, &finder, &SheetFinder::setQuery);
    connect(&finder, &SheetFinder::foundChanged, this, &FinderPanel::sync);
    // With the panel as receiver, Qt drops this connection when the panel goes, though the shared
    // preferences live on.
    connect(&Preferences::shared(), &Preferences::versionChanged, this, &FinderPanel::restyle);
    restyle();
}

QString FinderPanel::archiveTab(qsizetype archived)
{
    // None archived gives the bare word, three give "Archive 3".
    return archived < 1 ? QStringLiteral("Archive") : QStringLiteral("Archive ") + QString::number(archived);
}

QString FinderPanel::note() const
{
    // Empty while the list is showing, so the result also tells which of the two pages is up.
    return m_body->currentWidget() == m_note ? m_finder.emptyNote() : QString();
}

void FinderPanel::sync()
{
    m_field->setPlaceholderText(m_finder.inArchive() ? QStringLiteral("Find an archived sheet")
                                                     : QStringLiteral("Find a sheet"));
    m_body->setCurrentWidget(m_finder.found().isEmpty() ? m_note : m_list);
    // The number in the archive label may have gained or lost a digit, which changes the width the
    // tabs need.
    m_tabs->updateGeometry();
    // Tabs, note and hints fill no background of their own, so repainting the panel beneath them
    // draws them again too.
    update();
}

void FinderPanel::restyle()
{
    const QFont font = Look::fonts().text;
    // This runs at every change of the preferences, whereas restyling the list resets it and
    // measures its rows again: that is kept for a real change of font.
    if (m_field->font() != font) {
        m_field->setFont(font);
        m_list->restyle();
    }
    // A field taller than the row at the largest sizes still fits in it.
    m_search->setFixedHeight(std::max(searchHeight, m_field->sizeHint().height() + 4));
    // Called even when the font is the same, so that other changes of the look are painted; from
    // the constructor it also sets the first placeholder and page.
    sync();
}

void FinderPanel::showEvent(QShowEvent* event)
{
    // Up on the screen: the search field takes the keyboard from the sheet.
    m_field->setFocus(Qt::OtherFocusReason);
    QWidget::showEvent(event);
}

void FinderPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Look::Colours c = Look::colours();
    painter.fillRect(rect(), c.paper);
    // The search row is at the top of the layout without margins, so its height is where the
    // single pixel of spacing left for the rule begins.
    painter.fillRect(QRect(0, m_search->height(), width(), 1), c.rule);
}

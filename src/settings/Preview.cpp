// SPDX-License-Identifier: MIT
#include "settings/Preview.h"

#include "app/FlatControls.h"
#include "editor/Look.h"
#include "editor/SheetRenderer.h"
#include "engine/Syntax.h"
#include "model/Preferences.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

// Paints a small fixed sheet in a given theme with the same renderer and syntax roles as a sheet.
// The sample lines sit in one static list, and their places come from the constants below and the
// text font's metrics, so that the size hint, the band, the caret and the painting agree. setTheme
// and a change of the preferences both lead to a repaint, and paintEvent reads the theme and the
// italic setting afresh each time.
constexpr qreal textSize = 12;
constexpr qreal padding = 10;
constexpr qreal lineSpacing = 4;
constexpr qreal rowPadding[2] = {4, 2};   // across, down
constexpr QSizeF caretSize{2, 15};
constexpr qreal caretGap = 1;

// Built on the first call rather than at start-up, because QFont needs the application object,
// then kept, so that measuring and painting use the same fonts.
const Look::Set& previewFonts()
{
    static const Look::Set fonts = Look::fonts(textSize);
    return fonts;
}

} // namespace

Preview::Preview(Preferences& preferences, QWidget* parent) : QWidget(parent), m_preferences(preferences)
{
    // A layout may stretch the width, but the height is what sizeHint says.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The comment follows the italic setting.
    connect(&preferences, &Preferences::versionChanged, this, qOverload<>(&QWidget::update));
}

const QList<Preview::Line>& Preview::lines()
{
    // The naming sign is always ":=" here, whatever the settings choose.
    static const QList<Line> all = {
        {QStringLiteral("# the month"), QString(), false},
        {QStringLiteral("rent := 1,450 usd"), QStringLiteral("1,450.00 USD"), false},
        {QStringLiteral("price in eur"), QStringLiteral("21.84 EUR"), true},
        {QStringLiteral("sum"), QStringLiteral("1,795.60 USD"), false},
    };
    return all;
}

void Preview::setTheme(const Theme& theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    update();
}

qreal Preview::textHeight() const
{
    // Rounded up so that the line tops stay whole numbers, as the other terms in them are.
    return std::ceil(QFontMetricsF(previewFonts().text).height());
}

qreal Preview::rowHeight() const
{
    // The taller of text and caret decides, so a small font still leaves room for the caret: text
    // 14 high gives 15 + 2 * 2 = 19.
    return std::max(textHeight(), caretSize.height()) + 2 * rowPadding[1];
}

// With text 15 high and rows 19 high, the tops are 10, 29, 52 and 75.
qreal Preview::lineTop(int index) const
{
    // The comment is a plain line; the others are rows with padding.
    return index == 0 ? padding : padding + textHeight() + lineSpacing + (index - 1) * (rowHeight() + lineSpacing);
}

QSize Preview::sizeHint() const
{
    const int count = int(lines().size());
    // The last line is a row, so its height and the lower padding close the sum: 75 + 19 + 10 =
    // 104 for text 15 high.
    return {320, int(std::ceil(lineTop(count - 1) + rowHeight() + padding))};
}

QSize Preview::minimumSizeHint() const
{
    return {200, sizeHint().height()};
}

QRectF Preview::bandRect() const
{
    for (int i = 1; i < lines().size(); ++i)
        if (lines()[i].current)
            return QRectF(padding, lineTop(i), width() - 2 * padding, rowHeight());
    return {};
}

QRectF Preview::caretRect() const
{
    const QRectF band = bandRect();
    for (const Line& line : lines()) {
        if (!line.current)
            continue;
        // Follows the question's last glyph: a question 60 wide in a band starting at 10 puts the
        // caret at 10 + 4 + 60 + 1 = 75.
        const qreal x = band.left() + rowPadding[0]
                        + QFontMetricsF(previewFonts().text).horizontalAdvance(line.question) + caretGap;
        return QRectF(QPointF(x, band.center().y() - caretSize.height() / 2), caretSize);
    }
    return {};
}

void Preview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SheetRenderer renderer(Look::colours(m_theme), previewFonts());
    const Look::Colours& colours = renderer.colours();
    Flat::paintShape(painter, rect(), 8, colours.paper, colours.rule);

    // Coloured as a sheet that defines rent and price colours these lines.
    const Look::Styles styles = renderer.styles(m_preferences.italicComments());
    static const QSet<QString> names = {QStringLiteral("rent"), QStringLiteral("price")};
    const qreal text = textHeight();
    const qreal row = rowHeight();
    const QFontMetricsF answerFont(previewFonts().total);
    for (int i = 0; i < lines().size(); ++i) {
        const Line& line = lines()[i];
        const bool plain = line.answer.isEmpty();
        const QRectF box = plain ? QRectF(padding, lineTop(i), width() - 2 * padding, text)
                                 : QRectF(padding, lineTop(i), width() - 2 * padding, row);
        if (line.current)
            renderer.band(painter, box, 4);
        const QRectF inside = plain ? box : box.adjusted(rowPadding[0], rowPadding[1], -rowPadding[0], -rowPadding[1]);
        // Centres the text when the caret, not the font, sets the row's height.
        const qreal textTop = inside.top() + (inside.height() - text) / 2;

        QTextLayout layout(line.question, previewFonts().text);
        layout.setFormats(Look::formats(Syntax::roles(line.question, names, Syntax::Sign::Define), styles));
        layout.beginLayout();
        // The line is given no width, so the question is not wrapped.
        layout.createLine();
        layout.endLayout();
        renderer.text(painter, layout, QPointF(inside.left(), textTop));

        if (line.current)
            renderer.caret(painter, caretRect());
        if (!plain) {
            // Right-aligned and centred in the row, as a column's answer.
            SheetRenderer::Answer answer;
            answer.text = line.answer;
            answer.total = true;
            // Text is drawn from its baseline, so the ascent is added to the centred top: in 15
            // high, an ascent of 11 and a descent of 3 put it 0.5 + 11 below the inner top.
            const qreal glyphs = answerFont.ascent() + answerFont.descent();
            answer.baseline = QPointF(inside.right() - answerFont.horizontalAdvance(line.answer),
                                      inside.top() + (inside.height() - glyphs) / 2 + answerFont.ascent());
            renderer.answer(painter, answer);
        }
    }
}

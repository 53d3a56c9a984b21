// SPDX-License-Identifier: MIT
#include "editor/Look.h"

#include "model/Appearance.h"
#include "model/Fonts.h"
#include "model/Preferences.h"
#include "model/Sheet.h"
#include "model/Theme.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// Resolved afresh on each call, and every single-colour function below calls it separately; code
// that needs several colours at once gets them from one lookup through colours().
Theme worn()
{
    return Preferences::shared().theme(Appearance::shared().isDark());
}

QColor colour(const QString& hex)
{
    return Theme::fromHex(hex);
}

qreal fontSize()
{
    return Preferences::shared().fontSize();
}

} // namespace

namespace Look {

QColor paper() { return colour(worn().base); }
QColor ink() { return colour(worn().text); }
QColor title() { return colour(worn().title); }
QColor answerInk() { return colour(worn().answer); }
QColor soft() { return colour(worn().soft); }
QColor faint() { return colour(worn().faint); }
QColor rule() { return colour(worn().rule); }
QColor band() { return colour(worn().band); }
QColor caret() { return colour(worn().caret()); }

Colours colours()
{
    return colours(worn());
}

Colours colours(const Theme& theme)
{
    // Filled by position, so the order must match the members of Colours: all nine are QColor, and
    // a swapped pair would still compile.
    return {colour(theme.base),   colour(theme.text),  colour(theme.title),
            colour(theme.answer), colour(theme.soft),  colour(theme.faint),
            colour(theme.rule),   colour(theme.band),  colour(theme.caret())};
}

const Set& fonts()
{
    // Callers get a reference to this one object. A call after the text size changed assigns over
    // it, so a reference kept from before then shows the new fonts.
    static std::optional<Set> made;
    const qreal size = fontSize();
    if (!made || made->size != size)
        made = fonts(size);
    return *made;
}

Set fonts(qreal size)
{
    Set set;
    set.size = size;
    set.text = Fonts::font(size);
    set.medium = Fonts::font(size, QFont::Medium);
    set.italic = Fonts::font(size, QFont::Normal, true);
    set.answer = Fonts::font(size, QFont::Medium);
    set.total = Fonts::font(size, QFont::DemiBold);
    const qreal wide = QFontMetricsF(set.answer).horizontalAdvance(QStringLiteral("1,000,000,000"));
    // The sample's width is rounded up before 26 of margins are added: 95.3 gives 96 + 26 = 122.
    set.defaultColumn = std::ceil(wide) + 12 + 14;
    return set;
}

int lineHeight(qreal size)
{
    // Size 13 gives exactly 24; size 14 gives 25.85, so 26.
    return int(std::lround(size * 24 / 13));
}

int lineHeight()
{
    return lineHeight(fontSize());
}

qreal baseline()
{
    const QFontMetricsF metrics(fonts().text);
    // Centres ascent plus descent in the row, then moves down one pixel: a row of 24 with ascent
    // 12 and descent 3 gives 33 / 2 + 1 = 17.5.
    return (lineHeight() + metrics.ascent() - metrics.descent()) / 2 + 1;
}

QTextCharFormat base()
{
    QTextCharFormat format;
    format.setFont(fonts().text);
    format.setForeground(ink());
    return format;
}

namespace {

QTextCharFormat styled(const QColor& foreground, const QFont* font = nullptr)
{
    QTextCharFormat format;
    format.setForeground(foreground);
    // Without a font the format sets only the colour. With one, just the properties explicitly set
    // on it are taken over.
    if (font)
        format.setFont(*font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    return format;
}

} // namespace

Styles styles()
{
    return styles(colours(), fonts(), Preferences::shared().italicComments());
}

Styles styles(const Colours& c, const Set& f, bool italic)
{
    // Indexed by the numeric value of Syntax::Role, so the order here has to follow that enum.
    return {
        styled(c.faint, italic ? &f.italic : nullptr),   // comment
        styled(c.title, &f.medium),                       // label
        styled(c.title, &f.medium),                       // variable
        styled(c.soft),                                   // assign
        styled(c.ink, &f.medium),                         // number
        styled(c.soft),                                   // keyword
        styled(c.soft),                                   // symbol
    };
}

QList<QTextLayout::FormatRange> formats(const QList<Syntax::RoleRange>& roles, const Styles& styles)
{
    QList<QTextLayout::FormatRange> ranges;
    ranges.reserve(roles.size());
    for (const Syntax::RoleRange& role : roles)
        ranges.append({int(role.range.start), int(role.range.length), styles[std::size_t(role.role)]});
    return ranges;
}

QTextCharFormat style(Syntax::Role role)
{
    // Builds the styles of all roles to return one; for a whole line, formats() takes a set made
    // once.
    return styles()[std::size_t(role)];
}

qreal columnWidth(qreal size, qreal available, qreal wanted)
{
    // The minimum wins over the 140 left for text. At size 13 it is 56: with 600 available and 500
    // wanted the result is 460, with 180 available it is 56, not 40.
    return std::max(qreal(std::lround(size * 4.3)), std::min(available - 140, wanted));
}

qreal columnWidth(const Sheet& sheet, qreal available)
{
    // Returns before the minimum width applies, which would otherwise keep a hidden column open.
    if (sheet.answersHidden())
        return 0;
    return columnWidth(fontSize(), available, sheet.column().value_or(fonts().defaultColumn));
}

} // namespace Look

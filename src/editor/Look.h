// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Syntax.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextCharFormat>
#include <QTextLayout>

#include <array>
#include <optional>

class Sheet;
struct Theme;

// The one styling namespace of the windows: the worn theme's colours in the
// current light or dark appearance, the editor's fonts at the current text
// size, and the text formats of a sheet's colouring roles. Colours are
// resolved anew on every call, so a change of theme, of the light or dark
// choice or of the desktop's appearance shows at the next paint; only the
// font set is kept, per text size. Main thread only.
namespace Look {

// The colour roles.
QColor paper();       // the sheet's and the windows' background
QColor ink();         // the main text and numbers
QColor title();       // names, labels, the copied answer
QColor answerInk();   // answers and accents
QColor soft();        // signs, operators, keywords, the current line's number
QColor faint();       // comments, the placeholder, line numbers
QColor rule();        // the selection fill and the rules above totals
QColor band();        // the current-line band
QColor caret();       // the caret

// All nine at once, for one paint pass.
struct Colours {
    QColor paper, ink, title, answerInk, soft, faint, rule, band, caret;
};
Colours colours();
// Those of any theme, for a sheet drawn in a theme it does not wear.
Colours colours(const Theme& theme);

// The editor's fonts for one text size.
struct Set {
    qreal size = 0;
    QFont text;      // regular
    QFont medium;
    QFont italic;    // regular italic
    QFont answer;    // medium: the answers
    QFont total;     // semibold: totals and subtotals
    // The answer column's width while the sheet has none of its own: room
    // for "1,000,000,000" in the answer font and the column's margins.
    qreal defaultColumn = 0;
};
// The set of the current text size, made again only when the size changed.
const Set& fonts();
// The set of any text size.
Set fonts(qreal size);

// Every row of a sheet is this high: the text size × 24 / 13, to the
// nearest whole pixel.
int lineHeight(qreal fontSize);
int lineHeight();
// From a row's top to the baseline of its text: the glyphs sit centred in
// the row, one pixel below its middle.
qreal baseline();

// The base format of sheet text, and what a colouring role adds over it.
QTextCharFormat base();
QTextCharFormat style(Syntax::Role role);
// The styles of all roles, resolved once, in the order of Syntax::Role.
using Styles = std::array<QTextCharFormat, 7>;
Styles styles();
// The same in any colours and fonts.
Styles styles(const Colours& colours, const Set& fonts, bool italicComments);
// A line's colouring roles as formats over its text.
QList<QTextLayout::FormatRange> formats(const QList<Syntax::RoleRange>& roles, const Styles& styles);

// The answer column's width in a view `available` wide that wants `wanted`:
// never narrower than the text size × 4.3, else leaving 140 for the text.
// The editor, the window and the demo all size the column by this rule.
qreal columnWidth(qreal fontSize, qreal available, qreal wanted);
// The same for a sheet in a view `available` wide, at the current text size:
// its own column width or else the default one; 0 while its answers are hidden.
qreal columnWidth(const Sheet& sheet, qreal available);

} // namespace Look

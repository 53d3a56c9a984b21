// SPDX-License-Identifier: MIT
#pragma once

#include "editor/Look.h"
#include "editor/Pill.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <optional>
#include <vector>

class QPainter;
class QTextDocument;
class QTextLayout;
class SheetLayout;

// Paints a sheet on any QPainter: the paper, the selection's boxes, the
// current line's band, the text in the colours of its roles, the pills, the
// answers with their rules and chips, the line numbers and the caret. It
// paints in the colours and fonts it is given and reads neither the worn
// theme nor the text size, so the sheet view (in the worn look), the
// settings' preview (a sheet in another theme, at a size of its own) and,
// through the view, the demo's grabs of the window all paint with it. Where
// each part goes is the caller's: the view's rows come from its layout, the
// preview places its few lines itself.
class SheetRenderer {
public:
    SheetRenderer(const Look::Colours& colours, const Look::Set& fonts);
    // The worn theme at the current text size.
    static SheetRenderer worn();

    const Look::Colours& colours() const { return m_colours; }
    const Look::Set& fonts() const { return m_fonts; }
    // The formats of the colouring roles in these colours and fonts.
    Look::Styles styles(bool italicComments) const;

    // One answer as the column shows it.
    struct Answer {
        QString text;                  // already cut to the column
        QPointF baseline;              // where the text starts on its baseline
        bool total = false;            // in the heavier font
        bool copied = false;           // in the title colour: it reads "Copied"
        std::optional<QRectF> chip;    // behind it: under the pointer, or copied
        std::optional<QRectF> rule;    // above a total
    };

    // The caret: a bar of `size` standing on the point `place` takes the
    // origin to (the hop turns and squashes it with the same transform), at
    // `opacity` in its blink.
    struct Caret {
        QSizeF size;
        QTransform place;
        qreal opacity = 1;
    };

    // The parts, each where the caller puts it.
    void paper(QPainter& painter, const QRectF& area) const;
    void selectionBox(QPainter& painter, const QRectF& box) const;
    // The current line's band over `rows`, with rounded corners when
    // `radius`; and the accent mark at its left end.
    void band(QPainter& painter, const QRectF& rows, qreal radius = 0) const;
    void bandMark(QPainter& painter, const QRectF& rows) const;
    // Laid-out text whose formats carry its roles' colours; `ink` for the rest.
    void text(QPainter& painter, const QTextLayout& layout, const QPointF& origin) const;
    // The text of every row of a sheet's layout that meets `area`.
    void text(QPainter& painter, const SheetLayout& layout, const QRectF& area) const;
    void answer(QPainter& painter, const Answer& answer) const;
    void caret(QPainter& painter, const Caret& caret) const;
    // A caret standing still over `bar`.
    void caret(QPainter& painter, const QRectF& bar) const;
    void pill(QPainter& painter, const QRectF& frame, const Pill::Display& display) const;
    void placeholder(QPainter& painter, const QPointF& baseline) const;

    // What a sheet view shows of its sheet, in the document's coordinates.
    struct Sheet {
        const QTextDocument* document = nullptr;
        const SheetLayout* layout = nullptr;   // the exposed rows laid out
        int selectionStart = 0;                // none when the two are equal
        int selectionEnd = 0;
        qsizetype currentLine = 0;             // its number is stronger
        bool band = false;                     // the current line has its band
        QRectF visible;                        // the band spans it, the numbers stand at its left
        qreal numbers = 0;                     // the line numbers' opacity
        std::vector<Answer> answers;           // those in the exposed area
        std::optional<Caret> caret;
    };
    // Everything of `sheet` that meets `area`, in the order the parts
    // overlap: selection, band, text, answers, line numbers, caret. The
    // paper is the caller's, under it.
    void paint(QPainter& painter, const QRectF& area, const Sheet& sheet) const;

private:
    void selection(QPainter& painter, const QRectF& area, const Sheet& sheet) const;
    void lineNumbers(QPainter& painter, const QRectF& area, const Sheet& sheet) const;

    Look::Colours m_colours;
    Look::Set m_fonts;
};

// SPDX-License-Identifier: MIT
// The sheet renderer paints in the colours it is given, whatever the
// windows wear, and places a sheet's parts from its layout alone.
#include "EditorTestSupport.h"

#include "editor/SheetLayout.h"
#include "editor/SheetRenderer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <functional>

namespace {

// Colours no theme wears, one per role.
Look::Colours odd()
{
    // The values all differ, so a pixel's colour tells which role it was painted with.
    Look::Colours colours;
    colours.paper = QColor(1, 2, 3);
    colours.ink = QColor(10, 20, 30);
    colours.title = QColor(40, 50, 60);
    colours.answerInk = QColor(70, 80, 90);
    colours.soft = QColor(100, 110, 120);
    colours.faint = QColor(130, 140, 150);
    colours.rule = QColor(160, 170, 180);
    colours.band = QColor(190, 200, 210);
    colours.caret = QColor(220, 230, 240);
    return colours;
}

// Paints the paper first and then the part under test. A new QImage has undefined pixels, so
// without the paper any spot the part leaves out could hold anything.
QImage canvas(const SheetRenderer& renderer, const std::function<void(QPainter&)>& draw)
{
    QImage image(200, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    renderer.paper(painter, QRectF(image.rect()));
    draw(painter);
    return image;
}

} // namespace

TEST(SheetRendererTest, EachPartTakesItsColourFromTheRenderer)
{
    const SheetRenderer renderer(odd(), Look::fonts(13));
    const Look::Colours c = odd();
    const struct {
        const char* part;
        std::function<void(QPainter&)> draw;
        // A point well inside the part, away from edges and rounded corners where blending could
        // change the colour. The caret, for one, spans x from 50 to 54 and is read at 52.
        QPoint at;
        QColor colour;
    } cases[] = {
        {"paper", [](QPainter&) {}, {100, 50}, c.paper},
        {"band", [&](QPainter& p) { renderer.band(p, QRectF(0, 20, 200, 24)); }, {100, 30}, c.band},
        {"rounded band", [&](QPainter& p) { renderer.band(p, QRectF(10, 20, 100, 24), 4); }, {50, 30}, c.band},
        {"band's mark", [&](QPainter& p) { renderer.bandMark(p, QRectF(0, 20, 200, 24)); }, {1, 32}, c.answerInk},
        {"selection", [&](QPainter& p) { renderer.selectionBox(p, QRectF(20, 20, 60, 20)); }, {50, 30}, c.rule},
        {"caret", [&](QPainter& p) { renderer.caret(p, QRectF(50, 20, 4, 20)); }, {52, 30}, c.caret},
        {"answer's rule", [&](QPainter& p) {
             // Only the rule is filled in, so the other parts of the answer keep their defaults
             // and the rule can be checked alone.
             SheetRenderer::Answer answer;
             answer.rule = QRectF(100, 40, 80, 1);
             renderer.answer(p, answer);
         }, {150, 40}, c.rule},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.part);
        EXPECT_EQ(canvas(renderer, k.draw).pixelColor(k.at), k.colour);
    }
}

TEST(SheetRendererTest, ASheetIsPaintedFromItsLayoutWithoutAView)
{
    QTextDocument document;
    auto* layout = new SheetLayout(&document);
    // The document takes ownership of the layout, which is why nothing here deletes it.
    document.setDocumentLayout(layout);
    document.setPlainText(QStringLiteral("alpha\nbeta\ngamma"));
    SheetLayout::Metrics metrics;   // rows 24 high from y = 8
    layout->setMetrics(metrics);
    const QRectF area(0, 0, 200, 100);
    // There is no view to do this, so the test itself gives the layout the area before it is
    // painted.
    layout->prepare(area);

    SheetRenderer::Sheet sheet;
    sheet.document = &document;
    sheet.layout = layout;
    // Counted from 0: this is "beta", whose row runs from 8 + 24 = 32 to 56.
    sheet.currentLine = 1;
    sheet.band = true;
    sheet.visible = area;
    const SheetRenderer renderer(odd(), Look::fonts(13));
    QImage image = canvas(renderer, [&](QPainter& p) { renderer.paint(p, area, sheet); });
    // The band spans the visible width on line 2's row, its mark at the left.
    EXPECT_EQ(image.pixelColor(190, 34), odd().band);
    // The middle of that row, 32 + 12, where the mark is present whatever gap it leaves at the
    // row's ends.
    EXPECT_EQ(image.pixelColor(1, 44), odd().answerInk);
    // The row of "alpha", from 8 to 32, has no band.
    EXPECT_EQ(image.pixelColor(190, 20), odd().paper);

    // A selection takes the band's place: boxes over the selected text only.
    sheet.band = false;
    // Covers "alp", the first three characters of the first line.
    sheet.selectionStart = 0;
    sheet.selectionEnd = 3;
    image = canvas(renderer, [&](QPainter& p) { renderer.paint(p, area, sheet); });
    // Only 3 below the row's top, so the point meets the box and not the ink of a letter.
    EXPECT_EQ(image.pixelColor(30, 11), odd().rule);
    // Same row, but past the selected letters: the box does not run on to the edge as the band
    // does.
    EXPECT_EQ(image.pixelColor(150, 20), odd().paper);
    // The point that showed the band before; currentLine is still 1, so the flag alone turns the
    // band off.
    EXPECT_EQ(image.pixelColor(190, 34), odd().paper);
}

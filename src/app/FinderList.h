// SPDX-License-Identifier: MIT
#pragma once

#include <QListView>

class SheetFinder;

// The finder's list of sheets. Rows are drawn as they scroll into sight and
// hold no widgets, so a library of thousands scrolls and narrows at once.
// Each row shows the current-sheet dot, the title, the snippet and the age
// of the last change; the highlighted row wears the band colour and is
// kept in view by the least scrolling. A click opens a row's sheet, a
// right click gives its menu without moving the highlight.
class FinderList : public QListView {
    Q_OBJECT
public:
    explicit FinderList(SheetFinder& finder, QWidget* parent = nullptr);

    // Rows start 14 in from the sides; the list has 4 above its first row
    // and below its last.
    static constexpr int sidePadding = 14;
    static constexpr int endPadding = 4;

    // The fonts changed with the text size.
    void restyle();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relist();
    void follow();
    void keepInView();

    SheetFinder& m_finder;
    class Model;
    Model* m_model = nullptr;
    int m_highlighted = -1;
    bool m_keepWhenShown = false;   // the highlight moved while the list was not on the screen
};

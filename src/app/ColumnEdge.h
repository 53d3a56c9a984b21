// SPDX-License-Identifier: MIT
#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The line between the sheet's text and its answer column: shown while the
// widest answer overflows the column or the pointer is on the edge, and
// stronger while it is. It takes no mouse: the editor drags the edge.
class ColumnEdge : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeShown = 450;   // ms, ease in and out
    static constexpr int fadeHot = 120;     // ms, ease out

    // Answers wider than the column less its margins (12 and 14) and half a
    // pixel overflow it; hidden answers never do.
    static bool overflows(qreal widest, qreal column, bool answersHidden);
    // The line's left edge in a view `width` wide, centred on the column's
    // boundary: 1 wide, or 2 while hot.
    static qreal lineLeft(qreal width, qreal column, bool hot);

    explicit ColumnEdge(QWidget* parent = nullptr);

    // Places the edge for a column `column` wide at the right of `area`.
    void place(const QRect& area, qreal column);
    void setShown(bool shown);
    void setHot(bool hot);

    bool isShown() const { return m_shown; }
    bool isHot() const { return m_hot; }
    // The line's left edge in the area the edge was placed in.
    qreal lineX() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fade(QVariantAnimation& motion, qreal& value, qreal to, int ms, QEasingCurve::Type curve);

    QRect m_area;
    qreal m_column = 0;
    bool m_shown = false;
    bool m_hot = false;
    qreal m_opacity = 0;
    qreal m_heat = 0;   // 0 cold … 1 hot
    QVariantAnimation m_showMotion;
    QVariantAnimation m_hotMotion;
};

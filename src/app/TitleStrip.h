// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QHBoxLayout;

// The strip along the top of a frameless window, in place of the desktop's
// title bar: 30 pixels high, no background of its own, a row for the
// window's buttons and controls. A drag on its free space moves the window
// and a double click there zooms it.
class TitleStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 30;

    explicit TitleStrip(QWidget* parent = nullptr);

    // The row: 13 pixels in from the leading edge, 8 from the trailing one,
    // items 2 apart and centred vertically.
    QHBoxLayout* row() const { return m_row; }

private:
    QHBoxLayout* m_row;
};

// SPDX-License-Identifier: MIT
#pragma once

#include "app/Glyphs.h"

#include <QAbstractButton>

// A small symbol that acts on a click: in the soft colour, in ink on a band
// of rounded corners while the pointer is over it; all of its box takes the
// click. It never takes the keyboard from the sheet. Its tooltip names the
// command's key.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    // `help` may write keys with glyphs ("Find a sheet (⌘F)").
    IconButton(Glyphs::Glyph glyph, const QString& help, QSize size, QFont::Weight weight, QWidget* parent = nullptr);

    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Glyphs::Glyph m_glyph;
    QSize m_size;
    QFont::Weight m_weight;
    bool m_hovering = false;
};

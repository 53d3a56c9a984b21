// SPDX-License-Identifier: MIT
#pragma once

#include "app/Icons.h"

#include <QAbstractButton>

// A small symbol that acts on a click: in the soft colour, in ink on a band
// of rounded corners while the pointer is over it; all of its box takes the
// click. It never takes the keyboard from the sheet. Its tooltip names the
// command's key.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    // `help` may write keys with glyphs ("Find a sheet (⌘F)").
    IconButton(Icons::Icon icon, const QString& help, QSize size, Icons::Weight weight, QWidget* parent = nullptr);

    Icons::Icon icon() const { return m_icon; }
    bool hovering() const { return m_hovering; }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Icons::Icon m_icon;
    QSize m_size;
    Icons::Weight m_weight;
    bool m_hovering = false;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QWidget>

#include <array>

// The window's own close, minimise and zoom buttons: three small circles in
// their colours while the window is active or the pointer is over the row,
// else in the theme's rule colour; their glyphs show while the pointer is
// over the row. Without minimising, minimise and zoom stay grey and take no
// clicks. They act on the window they sit in.
class WindowButtons : public QWidget {
    Q_OBJECT
public:
    enum Button { Close, Minimise, Zoom };
    static constexpr std::array<const char*, 3> colours = {"#EC6A5E", "#F4BF4F", "#62C654"};
    static constexpr int diameter = 12;
    static constexpr int spacing = 8;

    explicit WindowButtons(bool canMinimise = true, QWidget* parent = nullptr);

    bool enabled(Button button) const { return button == Close || m_canMinimise; }
    // In its colour rather than grey.
    bool lit(Button button) const { return enabled(button) && (m_key || m_hovering); }
    bool showsGlyph(Button button) const { return enabled(button) && m_hovering; }
    // Where a button's circle is drawn.
    QRectF circle(Button button) const;

    QSize sizeHint() const override;

    // What the zoom button does: maximised windows come back, others fill
    // the screen.
    static void zoom(QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The button whose circle, with a little room around it, holds `point`.
    int buttonAt(const QPointF& point) const;
    void act(Button button);

    bool m_canMinimise;
    bool m_hovering = false;
    // The window is the active one; true until the window says otherwise.
    bool m_key = true;
    int m_pressed = -1;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <optional>

class QWidget;
class QWindow;

// What a frameless window needs to move and resize like any other.

// Moves the window by a drag that starts on `handle` itself (a press that
// its children leave alone reaches it too): through the window manager
// where there is one, else by moving the window along with the pointer.
// With `zooms`, a double click zooms the window.
class WindowDrag : public QObject {
    Q_OBJECT
public:
    WindowDrag(QWidget* handle, bool zooms);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_handle;
    bool m_zooms;
    std::optional<QPointF> m_pressed;              // where the press was, on the screen
    std::optional<QPoint> m_manual;                // the window's place at the press, while moved by hand
};

// Resizes a frameless window by bands along its edges: over them the
// pointer shows the resize shape, and a press there hands the resize to the
// window manager. Maximised and full-screen windows have no bands.
class ResizeEdges : public QObject {
    Q_OBJECT
public:
    static constexpr int band = 6;
    // Over a scroll bar at the edge the band is narrower, so the bar stays
    // in reach.
    static constexpr int bandOverScrollBar = 3;

    // Watches the window's native window, which must exist.
    explicit ResizeEdges(QWidget* window);
    ~ResizeEdges() override;

    // The edges a point of a window of `size` lies on, within `width`.
    static Qt::Edges edgesAt(const QPointF& point, const QSize& size, int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showShape(Qt::Edges edges);

    QWidget* m_window;
    Qt::Edges m_shown;
};

// Brings a window that was hidden or closed back where it was. A window
// manager places a window that is mapped again afresh unless the window
// says where it goes, and Qt says so only for a window the program itself
// placed, not for one the user moved.
class KeptPlace : public QObject {
    Q_OBJECT
public:
    explicit KeptPlace(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::optional<QPoint> m_place;   // where it was when it was last hidden
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QWidget>

// The stage's backdrop: a soft violet-grey gradient, light at the top left
// and darker towards the bottom right, that fills whatever it is painted on.
namespace Backdrop {

inline const QColor topLeft = QColor(0xC7, 0xC3, 0xD4);
inline const QColor bottomRight = QColor(0x9E, 0x99, 0xB0);

// Spans the bounding rectangle of each shape it fills, corner to corner.
QLinearGradient gradient();

} // namespace Backdrop

// The window that fills the stage with the backdrop.
class BackdropView : public QWidget {
public:
    explicit BackdropView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

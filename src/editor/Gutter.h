// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QVariantAnimation>

// The line numbers in the sheet text view's left inset: off, shown while
// the pointer is over them, or always, as the setting says; they fade in
// and out. The view paints them at the opacity this keeps; no layer of
// their own stands over the text.
class Gutter : public QObject {
    Q_OBJECT
public:
    explicit Gutter(QObject* parent = nullptr);

    bool shown() const { return m_shown; }
    // The pointer is over the numbers.
    bool hot() const { return m_hot; }
    void setHot(bool hot);
    qreal opacity() const { return m_opacity; }

    // Shows or hides the numbers as the setting and the pointer ask.
    void follow();

signals:
    // A step of the fade: the numbers' strip needs painting.
    void faded();
    // Shown or hidden at once, without a fade (animations are off).
    void switched();

private:
    bool m_hot = false;
    bool m_shown = false;
    qreal m_opacity = 0;
    QVariantAnimation m_fade;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>

#include <functional>

class QColorDialog;

// The one colour picker of the application: a colour dialog without
// opacity that stays open beside the window and feeds every change, as
// "#RRGGBB" in upper case, to the last receiver it was given. Main thread
// only.
namespace ColourPanel {

// Shows the panel on `hex` (black when it is not a colour) without taking
// the keyboard, and makes `set` the only receiver of its changes.
void edit(const QString& hex, std::function<void(const QString&)> set, QWidget* beside = nullptr);

// The panel, once it was first shown.
QColorDialog* dialog();

} // namespace ColourPanel

// A colour chip, 36 × 20: its colour (black when the text is not one) with
// a rule outline and the colour's text as its tooltip. A click opens the
// colour panel on it; the panel's changes then arrive in colourChosen()
// until another swatch is clicked.
class Swatch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Swatch(const QString& hex = QString(), QWidget* parent = nullptr);

    const QString& hex() const { return m_hex; }
    // Shows another colour; emits nothing.
    void setHex(const QString& hex);

    QSize sizeHint() const override { return {36, 20}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void colourChosen(const QString& hex);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_hex;
};

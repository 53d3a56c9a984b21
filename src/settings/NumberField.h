// SPDX-License-Identifier: MIT
#pragma once

#include "app/FlatControls.h"

#include <optional>

// A field for one whole size in pixels (the width or height a new sheet
// window opens at): it shows the whole part of its value, and Return
// commits what was typed when that is a number of at least 200. Anything
// else puts the value back. Leaving the field commits nothing.
class NumberField : public FlatField {
    Q_OBJECT
public:
    static constexpr double smallest = 200;

    explicit NumberField(QWidget* parent = nullptr);

    double value() const { return m_value; }
    // Shows another value; the text changes only when the value does.
    void setValue(double value);

    // The number a text commits: all of it read in the C locale (a point
    // for decimals, an optional sign and exponent, nothing else), finite,
    // within a 64-bit whole number and at least 200.
    static std::optional<double> accepted(const QString& text);
    // The whole part of a value, cut toward zero: 640.9 shows as "640".
    static QString shown(double value);

signals:
    // Return on an accepted text; the value is already the new one.
    void committed(double value);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void commit();

    double m_value = 0;
};

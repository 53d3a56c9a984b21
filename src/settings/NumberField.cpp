// SPDX-License-Identifier: MIT
#include "settings/NumberField.h"

#include <charconv>
#include <cmath>

// Keeps a number apart from the text that shows it, and lets typed text become the value only on
// submission. A submitted text goes through accepted(), then setValue(), and committed() follows;
// a refused text is replaced by the stored value. The field starts at 0, below what typing can
// commit, until setValue() gives it a size.
NumberField::NumberField(QWidget* parent) : FlatField(QStringLiteral("0"), parent)
{
    setFixedWidth(64);
    setText(shown(m_value));
    connect(this, &FlatField::submitted, this, &NumberField::commit);
}

void NumberField::setValue(double value)
{
    // A typed text that means the value already set stays as typed.
    if (value == m_value)
        return;
    m_value = value;
    setText(shown(value));
}

std::optional<double> NumberField::accepted(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // from_chars takes a minus but no plus.
    if (bytes.startsWith('+') && !bytes.startsWith("+-") && !bytes.startsWith("++"))
        bytes.remove(0, 1);
    if (bytes.isEmpty())
        return std::nullopt;
    double number = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [stop, error] = std::from_chars(bytes.constData(), end, number);
    if (error != std::errc() || stop != end || !std::isfinite(number))
        return std::nullopt;
    // 2^63 is the first number past the 64-bit whole numbers.
    if (number < -9223372036854775808.0 || number >= 9223372036854775808.0 || number < smallest)
        return std::nullopt;
    return number;
}

QString NumberField::shown(double value)
{
    return QString::number(std::trunc(value), 'f', 0);
}

// Typing left uncommitted is dropped when the field is shown again.
void NumberField::showEvent(QShowEvent* event)
{
    setText(shown(m_value));
    FlatField::showEvent(event);
}

// The value is stored before the signal, so receivers can read value(). Typing 640.9 over 500
// stores and emits 640.9, while the field shows 640.
void NumberField::commit()
{
    const std::optional<double> number = accepted(text());
    if (!number) {
        setText(shown(m_value));
        return;
    }
    setValue(*number);
    emit committed(*number);
}

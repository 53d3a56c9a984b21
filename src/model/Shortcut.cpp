// SPDX-License-Identifier: MIT
#include "model/Shortcut.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// A JSON number that is a whole number from 0 to `largest`.
std::optional<double> wholeNumber(const QJsonValue& value, double largest)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < 0 || number > largest || std::floor(number) != number)
        return std::nullopt;
    return number;
}

} // namespace

QJsonObject Shortcut::toJson() const
{
    // JSON numbers are doubles; flags past 2^53 would lose bits either way.
    const QJsonValue flags = modifiers <= std::uint64_t(std::numeric_limits<qint64>::max())
        ? QJsonValue(qint64(modifiers))
        : QJsonValue(double(modifiers));
    return QJsonObject{{QStringLiteral("keyCode"), qint64(keyCode)}, {QStringLiteral("modifiers"), flags}};
}

std::optional<Shortcut> Shortcut::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto keyCode = wholeNumber(object.value(QLatin1String("keyCode")), 4294967295.0);
    // The largest double below 2^64: every whole number up to it fits the flags.
    const auto modifiers = wholeNumber(object.value(QLatin1String("modifiers")), 18446744073709549568.0);
    if (!keyCode || !modifiers)
        return std::nullopt;
    return Shortcut{std::uint32_t(*keyCode), std::uint64_t(*modifiers)};
}

// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CalcEngine.h"

#include <QStringList>
#include <QTemporaryDir>

namespace BenchSupport {

// A sheet as people keep them: blocks of numbers, names, references, sums,
// conversions and prose, repeated to `count` lines.
inline QStringList realisticSheet(int count)
{
    const QStringList block = {
        QStringLiteral("# groceries"),
        QStringLiteral("rent := 2,400"),
        QStringLiteral("rent / 3"),
        QStringLiteral("Lunch: 12 × 3"),
        QStringLiteral("20 kg in lb"),
        QStringLiteral("in kg"),
        QStringLiteral("1,250 + 300"),
        QStringLiteral("buy milk and eggs"),
        QStringLiteral("@3 * 2"),
        QStringLiteral("31% tip on 197.50"),
        QStringLiteral("$1,200"),
        QStringLiteral("(1 + 2) * 3 ^ 2"),
        QStringLiteral("sum"),
        QStringLiteral(""),
    };
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString line = block[i % block.size()];
        // References point into the current block.
        if (line.startsWith(u'@'))
            line = u'@' + QString::number(i - 6 + 1) + line.mid(2);
        lines.append(line);
    }
    return lines;
}

// A sheet of n names, each defined on one line and used on the next:
// "item_a := 0", "item_a * 2", "item_b := 1", ...
inline QStringList namesSheet(int n)
{
    QStringList lines;
    lines.reserve(2 * n);
    for (int i = 0; i < n; ++i) {
        QString name;
        for (int k = i;; k /= 26) {
            name.prepend(QChar(u'a' + k % 26));
            if (k < 26)
                break;
        }
        name.prepend(QStringLiteral("item_"));
        lines.append(name + QStringLiteral(" := ") + QString::number(i));
        lines.append(name + QStringLiteral(" * 2"));
    }
    return lines;
}

// An engine that keeps its rates cache in `data` and never asks for rates.
inline EngineOptions offline(const QTemporaryDir& data)
{
    EngineOptions options;
    options.dataFolder = data.path();
    options.ratesURL = QString();
    options.coinbaseURL = QString();
    return options;
}

} // namespace BenchSupport

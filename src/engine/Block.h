// SPDX-License-Identifier: MIT
#pragma once

#include "engine/LineResult.h"

#include <QString>
#include <QStringList>

#include <optional>

class ScriptContext;

// The values of the block being read, as shown and in full, and the
// figures worked out from them: its sum, and the aggregates that lines such
// as "average" ask for. The script's running sum gets each value once, so
// the sums of a long block cost its length, not its square.
class Block {
public:
    // A figure worked out from the block: its display and, when that is
    // rounded, its full value.
    struct Figure {
        QString display;
        std::optional<QString> value;
    };

    // A numeric answer of the block that no other line gave.
    void add(const QString& display, const QString& full)
    {
        m_values.append(display);
        m_full.append(full);
    }

    qsizetype size() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }

    // The sum of the values, as the script adds them up. Asked again with
    // no value added, it gives the same without asking the script.
    std::optional<Figure> sum(ScriptContext& api);
    // A total line's result for an aggregate ("sum", "average", "min",
    // "max", "median", "count"); the reason as detail when it can't be had.
    LineResult aggregate(const QString& kind, ScriptContext& api);

private:
    // The sum of two or more values, from the script.
    std::optional<Figure> scriptSum(ScriptContext& api);
    // A total line showing a figure, or the reason there is none.
    LineResult figure(const QString& kind, const Figure& figure) const;
    static LineResult failed(const QString& reason);
    LineResult average(ScriptContext& api);
    // The smallest, the largest or the median.
    LineResult ranked(const QString& kind, ScriptContext& api);

    QStringList m_values;          // as shown, grouping kept
    QStringList m_full;            // as later lines read them, grouping removed
    qsizetype m_summed = 0;        // values handed to the script's running sum
    qsizetype m_measured = 0;      // values counted in m_questionLength
    qsizetype m_questionLength = 0;   // of "v1 + v2 + ...", grouping removed
    // The last sum, and how many values it added.
    std::optional<Figure> m_sum;
    qsizetype m_sumOf = 0;
};

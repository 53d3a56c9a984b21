// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the sheet shows beside one line.
struct LineResult {
    enum class Kind { Blank, Comment, Text, Answer, Assignment, Total, Subtotal, Error };

    Kind kind = Kind::Blank;
    std::optional<QString> display = std::nullopt;    // answer column text, exactly as the script wrote it
    std::optional<QString> detail = std::nullopt;     // explanation or error; several parts joined by '\n'
    std::optional<QString> variable = std::nullopt;   // name this line defines
    bool derived = false;             // the answer used other lines
    // The full value behind a numeric display, as later lines read it
    // (references, names, the last answer, block sums): "0.6666666666666666"
    // for "0.6667", "1.1111111111111112 USD" for "1.11 USD". Absent where
    // the display says it all.
    std::optional<QString> value = std::nullopt;

    friend bool operator==(const LineResult&, const LineResult&) = default;
};

// The total of a block of lines (those between two blank lines) that holds
// numeric answers: the sum of those that no other line gave, as the block's
// subtotal shows it.
struct BlockTotal {
    qsizetype first = 0;   // the block's first and last lines
    qsizetype last = 0;
    QString total = {};

    // The total that the footer shows for `line` (clamped to the lines):
    // none on a blank line, a subtotal line's own, else that of the line's
    // block, when it has one. `totals` are in line order.
    static std::optional<QString> around(const QList<LineResult>& lines, const QList<BlockTotal>& totals,
                                         qsizetype line);

    friend bool operator==(const BlockTotal&, const BlockTotal&) = default;
};

// One result per input line, plus the subtotal of a last block that no blank
// line closes, and the total of each block that has one.
struct SheetEvaluation {
    QList<LineResult> lines;
    std::optional<LineResult> trailingSubtotal;
    QList<BlockTotal> totals = {};

    friend bool operator==(const SheetEvaluation&, const SheetEvaluation&) = default;
};

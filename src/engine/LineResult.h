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

// One result per input line, plus the subtotal of a last block that no blank
// line closes.
struct SheetEvaluation {
    QList<LineResult> lines;
    std::optional<LineResult> trailingSubtotal;

    friend bool operator==(const SheetEvaluation&, const SheetEvaluation&) = default;
};

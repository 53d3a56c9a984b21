// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the sheet shows beside one line.
struct LineResult {
    enum class Kind { Blank, Comment, Text, Answer, Assignment, Total, Subtotal, Error };

    Kind kind = Kind::Blank;
    std::optional<QString> display;   // answer column text, exactly as the script wrote it
    std::optional<QString> detail;    // explanation or error; several parts joined by '\n'
    std::optional<QString> variable;  // name this line defines
    bool derived = false;             // the answer used other lines

    friend bool operator==(const LineResult&, const LineResult&) = default;
};

// One result per input line, plus the subtotal of a last block that no blank
// line closes.
struct SheetEvaluation {
    QList<LineResult> lines;
    std::optional<LineResult> trailingSubtotal;

    friend bool operator==(const SheetEvaluation&, const SheetEvaluation&) = default;
};

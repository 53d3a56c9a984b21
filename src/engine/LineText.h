// SPDX-License-Identifier: MIT
#pragma once

#include "engine/LineResult.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

// What the line pipeline reads and writes of a line's text without asking
// the script: references to lines above, continuations, dangling phrases,
// amounts, aggregate words, and the values lines pass on.
namespace LineText {

// The text with each reference to a line above ("@N", "line N") that has a
// value replaced by that value, bracketed unless it is a bare number.
// `used` tells whether any was.
struct LineRefs {
    QString text;
    bool used = false;
};
LineRefs withLineRefs(const QString& text, const QList<std::optional<QString>>& lineValues, qsizetype currentIndex);

// A line that goes on from the last answer: "in eur", "+ 5", "^2".
bool isContinuation(const QString& text);
// A phrase that waits for the next line: "15% of", "100 +".
bool isPendingPrefix(const QString& text);

// An amount without its grouping: "1 000 000 usd" is "1000000 usd".
QString compactAmount(const QString& text);

// An answer read back as its number and its unit, lowercased.
struct Amount {
    double value = 0;
    QString unit;
};
std::optional<Amount> amount(const QString& text);

// Aggregate words and the aggregate each stands for ("avg": "average").
const QHash<QString, QString>& aggregates();
// An aggregate word inside an expression ("sum * 2"); group 1 is the word.
const QRegularExpression& aggregateWord();
// "30 min", "km/min", "in min": after a number, a slash or a word that
// converts or divides, "min" is minutes, which the block's minimum must not
// replace.
bool readsAsMinutes(QStringView expression, const QRegularExpressionMatch& match);
// A signed percentage, which passes on as a line's value.
const QRegularExpression& signedPercent();

// "×", "÷" and "−" as the script reads them, trimmed.
QString normalisedOperators(QString text);
QString withoutGrouping(const QString& text);
bool hasAsciiLetter(const QString& text);
// What later lines read of a result with a display: its full value, or the
// display without grouping.
QString fullValue(const LineResult& r);
// The full value to keep beside a display, when it differs from what the
// display reads as.
std::optional<QString> beside(const QString& display, const QString& full);

} // namespace LineText

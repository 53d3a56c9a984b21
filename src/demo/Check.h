// SPDX-License-Identifier: MIT
#pragma once

#include "demo/Task.h"
#include "engine/LineResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class Sheet;

// The check mode: sample sheets run through the real sheet model, every
// line's answer printed to standard output. It works on a new sheet, so the
// sheet the user had open is never overwritten.
namespace Check {

// Each text's answers are awaited this long after the pause; answers that
// have not come by then print as "·", never an older text's.
inline constexpr auto answerDeadline = std::chrono::seconds(10);
// A sheet line takes this many UTF-16 units in the report.
inline constexpr qsizetype columnWidth = 34;

// The six sample sheets, in order.
QStringList samples();
// The texts to check: the whole file at `path` when it is a regular file of
// UTF-8 text, else the samples.
QStringList texts(const std::optional<QString>& path);

// A sheet line padded or cut to the column width; a cut never splits a
// surrogate pair (a space takes the place of its first half).
QString column(const QString& line);
// One sheet line's report line, ended by a line feed: the line, an arrow,
// the answer or "·", the detail in parentheses, "derived".
QString line(const QString& sheetLine, const LineResult* result);
// "total: ", the total or "·", " " and a line feed, then an empty line.
QString totalLine(const std::optional<QString>& total);
// The report of one text from the sheet's answers and total. Without
// current answers every line and the total report "·".
QString report(const QString& text, const QList<LineResult>& results, const std::optional<QString>& total,
               bool current);

// Runs the check on the sheet, with the texts `texts(RECKONETTE_CHECK)`
// gives; `status` becomes 1 when standard output could not be written.
Demo::Task run(Sheet& sheet, int& status);

} // namespace Check

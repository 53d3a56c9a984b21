// SPDX-License-Identifier: MIT
#pragma once

#include "engine/LineResult.h"
#include "engine/Syntax.h"
#include "model/Library.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

// The texts that leave a sheet: copies with answers, the web address of a
// line, exported sheets and their file names. Lines count from 0; line
// references in the text ("@N") count from 1.
namespace SheetText {

// User-perceived characters: "é" written as e plus an accent, or a family
// emoji, counts once.
qsizetype graphemeCount(QStringView text);

// The displayed answer of line `line`; nullopt out of range or without one.
std::optional<QString> answerOf(const QList<LineResult>& results, qsizetype line);

// Line `line` of the sheet text; empty out of range.
QString lineOf(const QString& text, qsizetype line);

// Line `index` with each "@N" that refers to an earlier line with an
// answer replaced by that answer; every other reference stays as written.
QString resolvedLine(const QString& line, qsizetype index, const QList<LineResult>& results);

// The copy of one line: "rent / 3 = 800", references resolved, trimmed.
// nullopt when the line has no answer.
std::optional<QString> lineCopy(const QString& text, qsizetype line, const QList<LineResult>& results);

// The copy of the whole sheet: answered lines followed by " = " and the
// answer, subtotals as "total = " and the answer.
QString sheetCopy(const QString& text, const QList<LineResult>& results,
                  const std::optional<LineResult>& trailingSubtotal);

// The line's expression, references resolved and signs made typeable,
// percent-encoded for the fragment of the web site's address; empty when
// there is nothing to send (comments, blank lines).
QString webFragment(const QString& text, qsizetype line, const QList<LineResult>& results, Syntax::Sign sign);

// The widest answered line that the answers of an export align to.
inline constexpr qsizetype exportWidthCap = 48;

// The exported sheet: every line, the answered ones padded to one width and
// followed by "  = " and the answer.
QString exportedText(const QString& text, const QList<LineResult>& results,
                     const std::optional<LineResult>& trailingSubtotal);

// A file name for an exported sheet, made from its title: never one of
// `taken` (lower-cased names in use), always one name of at most 255 bytes.
QString exportFileName(const Library::Doc& doc, const QSet<QString>& taken);

// The name of a file that keeps a sheet which could not be saved: its
// title, the time and its id, "Lunch (recovered 2024-05-01 14.25.30)
// 3F2A….txt", one name of at most 255 bytes.
QString recoveryFileName(const Library::Doc& doc, const QDateTime& time);

} // namespace SheetText

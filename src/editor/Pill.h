// SPDX-License-Identifier: MIT
#pragma once

#include "engine/LineResult.h"

#include <QList>
#include <QSizeF>
#include <QString>

// A line reference as the sheet text view shows it: a small rounded chip
// holding the referenced line's answer, or "@" and the line's number while
// that line lies below, has no answer, or does not exist. Sizes follow the
// editor's fonts at the current text size; SheetRenderer draws the chip.
namespace Pill {

struct Display {
    QString label;
    bool resolved = false;   // the label is the referenced line's answer
    friend bool operator==(const Display&, const Display&) = default;
};

// What a reference to line `target` (from 1) shows on line `line` (from 0):
// only a line strictly above can lend its answer.
Display display(const QList<LineResult>& results, qint64 target, qsizetype line);

// The chip's size for `label`, and how far it hangs below the baseline.
QSizeF size(const QString& label);
qreal descent();

} // namespace Pill

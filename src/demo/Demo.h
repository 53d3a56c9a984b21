// SPDX-License-Identifier: MIT
#pragma once

#include "app/DemoMarks.h"

#include <QString>

class Sheet;

// The scripted demo: the door into it at start, and what its modes share.
namespace Demo {

// Runs once while the application is built, before any window: with
// RECKONETTE_DEMO unset it returns at once; otherwise it logs the
// application's activation changes, starts the demo on the sheet and
// returns. The demo ends the process by itself.
void start(Sheet& sheet);

// Writes `line` and a line feed to standard error in one write, so lines of
// the demo never interleave with other output.
void log(const QString& line);

// Ends the demo: the sheet is written, the output flushed and the event
// loop ended with `status`, whatever the quit rule would say.
void end(Sheet& sheet, int status);

// The line logged when the application becomes active or resigns; `front`
// is the application in front, none when it is not known.
QString activationLine(bool active, const QString& front);

} // namespace Demo

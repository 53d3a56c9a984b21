// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// A sheet's text in the form the text view can hold line for line. The
// text document starts a new block at "\r", U+2029 and its own frame marks
// U+FDD0 and U+FDD1, so a sheet holding them would show more rows than the
// sheet has lines: "\r\n" becomes "\n", and each of the others the line
// separator U+2028, which stays inside its line.
namespace ViewText {

QString viewForm(const QString& text);
// Whether the text is its own view form.
bool isViewForm(const QString& text);

} // namespace ViewText

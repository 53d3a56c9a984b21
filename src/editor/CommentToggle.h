// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Turning the lines a selection touches into comments, or back into lines
// when every one of them that is not blank already is a comment. Comments
// get "# " after the line's indentation; uncommenting takes away the "#" or
// "//" and one space after it, and leaves the indentation. Blank lines are
// left alone, unless the caret stands on one alone.
namespace CommentToggle {

// Replace `removed` characters at `at` by `inserted`.
struct Edit {
    qsizetype at = 0;
    qsizetype removed = 0;
    QString inserted;
    friend bool operator==(const Edit&, const Edit&) = default;
};

struct Toggle {
    QList<Edit> edits;   // from the last to the first: each leaves the earlier positions valid
    qsizetype selectionStart = 0;
    qsizetype selectionLength = 0;
};

// The toggle of the lines that the selection (start, length) of `text`
// touches, lines ending in "\n"; none when nothing would change.
std::optional<Toggle> toggle(QStringView text, qsizetype start, qsizetype length);

} // namespace CommentToggle

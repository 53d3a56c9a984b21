// SPDX-License-Identifier: MIT
#include "editor/CommentToggle.h"

#include "engine/Syntax.h"

#include <QRegularExpression>

#include <algorithm>

namespace CommentToggle {

namespace {

// Group 1 is the marker alone, while the whole match also takes in the indentation before it and
// one optional space after it; the removal below relies on that difference.
const QRegularExpression& marker()
{
    // Unicode white space before the marker, as every other reading of a line.
    static const QRegularExpression re = Syntax::compile(QStringLiteral("^\\s*(#|//) ?"));
    return re;
}

} // namespace

// Widens the range to whole lines, picks one direction for all of them, then gathers the edits and
// carries the selection along by the lengths they change.
std::optional<Toggle> toggle(QStringView text, qsizetype start, qsizetype length)
{
    start = std::clamp<qsizetype>(start, 0, text.size());
    length = std::clamp<qsizetype>(length, 0, text.size() - start);
    // The whole lines touched, with the line end of the last one.
    const qsizetype blockStart = start > 0 ? text.lastIndexOf(u'\n', start - 1) + 1 : 0;
    // Looking from the last selected character keeps out a line the selection merely ends in front
    // of: in "a\nb", start 0 and length 2 touch only "a".
    const qsizetype lastCharacter = length > 0 ? start + length - 1 : start;
    const qsizetype lineEnd = lastCharacter < text.size() ? text.indexOf(u'\n', lastCharacter) : -1;
    const qsizetype blockEnd = lineEnd < 0 ? text.size() : lineEnd + 1;
    const QStringView block = text.sliced(blockStart, blockEnd - blockStart);
    const bool endsInBreak = block.endsWith(u'\n');

    QList<QStringView> lines = block.split(u'\n');
    if (endsInBreak)
        lines.removeLast();
    const auto blank = [](QStringView line) { return Syntax::trimmed(line).isEmpty(); };
    // Without this, blank lines alone would count as all commented, and a caret on an empty line
    // could not start a comment.
    const bool anyText = std::any_of(lines.begin(), lines.end(), [&](QStringView line) { return !blank(line); });
    const bool uncomment = anyText && std::all_of(lines.begin(), lines.end(), [&](QStringView line) {
        return blank(line) || marker().match(line).hasMatch();
    });

    Toggle result;
    qsizetype total = 0;
    qsizetype first = 0;
    qsizetype at = blockStart;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        qsizetype change = 0;
        if (uncomment) {
            const QRegularExpressionMatch match = marker().match(line);
            if (match.hasMatch()) {
                // For "  # x" this is 4 - 2 = 2: the marker and its space go, the indentation
                // stays.
                const qsizetype removed = match.capturedEnd(0) - match.capturedStart(1);
                result.edits.prepend({at + match.capturedStart(1), removed, QString()});
                change = -removed;
            }
        } else if (!blank(line) || lines.size() == 1) {
            const auto indent = std::find_if(line.begin(), line.end(), [](QChar c) { return c != u' ' && c != u'\t'; });
            result.edits.prepend({at + (indent - line.begin()), 0, QStringLiteral("# ")});
            change = 2;
        }
        total += change;
        if (i == 0)
            first = change;
        // Counts in the unedited text, plus one for the line break that split() dropped.
        at += line.size() + 1;
    }
    if (result.edits.isEmpty())
        return std::nullopt;
    if (length > 0) {
        result.selectionStart = blockStart;
        // Leaves out the final line break: "a\nb\n" gives 4 + 4 - 1 = 7, selecting "# a\n# b".
        result.selectionLength = std::max<qsizetype>(0, block.size() + total - (endsInBreak ? 1 : 0));
    } else {
        // A caret within a removed marker would otherwise land on the line before.
        result.selectionStart = std::max(blockStart, start + first);
    }
    return result;
}

} // namespace CommentToggle

// SPDX-License-Identifier: MIT
#include "engine/LineResult.h"

#include <algorithm>

std::optional<QString> BlockTotal::around(const QList<LineResult>& lines, const QList<BlockTotal>& totals,
                                          qsizetype line)
{
    if (lines.isEmpty())
        return std::nullopt;
    const qsizetype k = std::clamp<qsizetype>(line, 0, lines.size() - 1);
    if (lines[k].kind == LineResult::Kind::Blank)
        return std::nullopt;
    if (lines[k].kind == LineResult::Kind::Subtotal)
        return lines[k].display;
    // The last block that starts at or above the line.
    const auto after = std::upper_bound(totals.cbegin(), totals.cend(), k,
                                        [](qsizetype at, const BlockTotal& block) { return at < block.first; });
    if (after == totals.cbegin() || std::prev(after)->last < k)
        return std::nullopt;
    return std::prev(after)->total;
}

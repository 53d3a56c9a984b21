// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

// The one way the application writes its files whole: sheets,
// "current-sheet", exports, the settings and the rates cache.
namespace AtomicFile {

// Replaces the file at `path` with `bytes` at once: they go to a temporary
// file beside it, which is then renamed over it, so a crash mid-write leaves
// the old file and a reader never sees half of the new one. A link is
// followed and the file keeps its permissions. False when it could not be
// written; the file is then as it was. Only a regular file is ever
// replaced: a pipe or a device in its place (or at the end of a link) is
// left alone.
bool write(const QString& path, const QByteArray& bytes);

// Whether `name` is what a write of `target` (a file name, no folder)
// leaves behind when the process dies mid-write: the target's name, a dot
// and six random letters of both cases. Names of one case only are spared:
// they are more likely a copy someone made by hand ("settings.json.backup").
bool isLeftover(const QString& name, const QString& target);

// Removes, in `folder` only, the regular files older than `age` whose
// names are leftovers of a target that `isOurs` accepts. Links, folders
// and everything else stay.
void removeLeftovers(const QString& folder, const std::function<bool(const QString& target)>& isOurs,
                     std::chrono::seconds age = std::chrono::minutes(1));

} // namespace AtomicFile

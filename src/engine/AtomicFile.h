// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// The one way the application writes its files whole: sheets,
// "current-sheet", exports, the settings and the rates cache.
namespace AtomicFile {

// Replaces the file at `path` with `bytes` at once: they go to a temporary
// file beside it, which is then renamed over it, so a crash mid-write leaves
// the old file and a reader never sees half of the new one. A link is
// followed and the file keeps its permissions. False when it could not be
// written; the file is then as it was.
bool write(const QString& path, const QByteArray& bytes);

} // namespace AtomicFile

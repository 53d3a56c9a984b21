// SPDX-License-Identifier: MIT
#pragma once

#include "engine/AtomicFile.h"
#include "engine/DataFile.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reading and writing the user's text files: sheets, "current-sheet",
// exported sheets.
namespace TextFile {

// Strict UTF-8: bytes in any other encoding give nullopt, so a file that is
// not ours is never taken for text and later written back changed. A
// leading byte-order mark is dropped.
std::optional<QString> decodeUtf8(const QByteArray& bytes);

// The whole file, decoded strictly; nullopt when it cannot be read, is no
// regular file or holds more than `limit` bytes.
std::optional<QString> read(const QString& path, qint64 limit = DataFile::sheetLimit);

// Replaces the whole file at once, so a crash mid-write leaves the old text
// and readers never see half of the new one (AtomicFile::write). A failure
// says why, and leaves the old file as it was.
AtomicFile::Outcome write(const QString& path, const QString& text);

} // namespace TextFile

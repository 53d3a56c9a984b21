// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// Reading the application's own files in the data folder, where anything
// may have taken a file's place: a pipe, a device, a link to either, a file
// far larger than any we write. None of them may stall a start or fill the
// memory.
namespace DataFile {

inline constexpr qint64 mebibyte = 1024 * 1024;
// The settings, the rates cache and the other small files we keep.
inline constexpr qint64 smallLimit = 8 * mebibyte;
// A sheet, and the questions of the terminal mode.
inline constexpr qint64 sheetLimit = 64 * mebibyte;

enum class Status {
    Read,
    Missing,
    NotAFile,   // a folder, a pipe, a device, or a link to one
    TooLarge,
    Unreadable,
};

struct Contents {
    Status status = Status::Missing;
    QByteArray bytes;   // everything, when read

    bool isRead() const { return status == Status::Read; }
};

// The whole file, when it is a regular file (after following links) of at
// most `limit` bytes. Opened without waiting, so a pipe is turned away at
// once instead of blocking until a writer comes.
Contents read(const QString& path, qint64 limit);

// Everything left on an open descriptor, such as standard input; TooLarge
// once it gives more than `limit` bytes.
Contents readStream(int fd, qint64 limit);

} // namespace DataFile

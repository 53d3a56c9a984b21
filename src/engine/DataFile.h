// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

struct stat;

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

// What a file was when it was read: a later rewrite, or another file
// renamed into its place, gives another one.
struct Stamp {
    qint64 size = 0;
    qint64 seconds = 0;   // the modification time
    qint64 nanoseconds = 0;
    quint64 inode = 0;
    quint64 device = 0;

    friend bool operator==(const Stamp&, const Stamp&) = default;
};

struct Contents {
    Status status = Status::Missing;
    QByteArray bytes;   // everything, when read
    Stamp stamp;        // of the file read, when read by path

    bool isRead() const { return status == Status::Read; }
};

// The whole file, when it is a regular file (after following links) of at
// most `limit` bytes. Opened without waiting, so a pipe is turned away at
// once instead of blocking until a writer comes.
Contents read(const QString& path, qint64 limit);

// The stamp of what `info` describes.
Stamp stampOf(const struct stat& info);

// Everything left on an open descriptor, such as standard input; TooLarge
// once it gives more than `limit` bytes.
Contents readStream(int fd, qint64 limit);

} // namespace DataFile

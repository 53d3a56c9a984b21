// SPDX-License-Identifier: MIT
#include "engine/DataFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DataFile {

namespace {

// Owns the descriptor so that each early return in `read` closes it. Copying is deleted because
// two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

Contents read(const QString& path, qint64 limit)
{
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    // O_NONBLOCK lets a pipe without a writer open at once, to be turned away below, and O_NOCTTY
    // keeps a terminal from becoming the process's own. A signal during the open only repeats it.
    do
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return {errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::Unreadable, {}};
    const Descriptor file(fd);

    struct stat info {};
    // Asks the open descriptor, not the path, so a file renamed into place meanwhile cannot differ
    // from the one read.
    if (::fstat(file.get(), &info) != 0)
        return {Status::Unreadable, {}};
    if (!S_ISREG(info.st_mode))
        return {Status::NotAFile, {}};
    if (info.st_size > limit)
        return {Status::TooLarge, {}};
    // The size seen above may be outdated if the file grows, so `readStream` counts again.
    Contents contents = readStream(file.get(), limit);
    contents.stamp = stampOf(info);
    return contents;
}

Stamp stampOf(const struct stat& info)
{
    return {qint64(info.st_size), qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec), quint64(info.st_ino),
            quint64(info.st_dev)};
}

Contents readStream(int fd, qint64 limit)
{
    Contents contents{Status::Read, {}};
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return contents;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A descriptor left non-blocking by whoever started us.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{fd, POLLIN, 0};
                // Waits without a time limit; the next read then reports data, end or error.
                if (::poll(&ready, 1, -1) >= 0 || errno == EINTR)
                    continue;
            }
            return {Status::Unreadable, {}};
        }
        // Exactly `limit` bytes still pass. With a limit of 100000, a first read of 65536 fits,
        // and a second of 40000 makes 105536 and drops everything.
        if (contents.bytes.size() + n > limit)
            return {Status::TooLarge, {}};
        contents.bytes.append(buffer, n);
    }
}

} // namespace DataFile

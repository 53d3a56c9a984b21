// SPDX-License-Identifier: MIT
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace FullDisk {

namespace {

// Moves the calling thread into a mount namespace of its own, once, whose
// mounts never reach the one it came from. Nullopt when that worked.
std::optional<QString> privateMounts()
{
    // The static initializer runs once, so the namespace is set up by the first call and later
    // calls get that same answer, failure included.
    static const std::optional<QString> failure = []() -> std::optional<QString> {
        if (::geteuid() != 0)
            return QStringLiteral("only root mounts a file system");
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace of its own: ") + QString::fromLocal8Bit(std::strerror(errno));
        // A new namespace starts with copies of the old mounts, which keep their sharing. Without
        // making them private, from the root down, a later mount could spread back to the original
        // namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("mounts stay shared: ") + QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }();
    return failure;
}

} // namespace

std::unique_ptr<SmallDisk> SmallDisk::mount(const QString& folder, qint64 bytes, QString* why)
{
    if (const auto failure = privateMounts()) {
        if (why)
            *why = *failure;
        return nullptr;
    }
    // For 1 MiB this reads "size=1048576,mode=0700".
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        != 0) {
        if (why)
            *why = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    // Built only after the mount succeeded, so the destructor has a mount to detach. The
    // constructor is private, which rules out std::make_unique.
    return std::unique_ptr<SmallDisk>(new SmallDisk(folder));
}

SmallDisk::~SmallDisk()
{
    // Lazily: a file the test still holds open must not keep it mounted.
    ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

QString SmallDisk::fillerPath() const
{
    return QDir(m_folder).filePath(QStringLiteral(".filler"));
}

bool SmallDisk::fill()
{
    // Appending lets a second call go on from the end of an existing filler instead of overwriting
    // it.
    const int fd = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    static const char zeros[4096] = {};
    // Whole blocks first, then byte by byte into the last one.
    for (size_t chunk : {sizeof zeros, size_t(1)}) {
        // A short write counts as progress and the loop tries again. A pass ends when a write
        // fails for a reason other than an interruption; the one-byte pass then uses up what a
        // 4096-byte write could not.
        for (;;) {
            const ssize_t n = ::write(fd, zeros, chunk);
            if (n > 0)
                continue;
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
    }
    // Judged by the last one-byte write, and read before close(), which may change errno. Another
    // error, such as an I/O error, gives false.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

bool SmallDisk::makeRoom()
{
    // The space comes back at once because fill() has closed its descriptor. False when there is
    // no filler to remove.
    return QFile::remove(fillerPath());
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    // The signal is ignored before the limit drops: by default SIGXFSZ ends the process, and only
    // when it is ignored does the write return EFBIG.
    if (::sigaction(SIGXFSZ, &ignore, &before) != 0)
        return;
    m_handler = before.sa_handler;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    m_before = limit.rlim_cur;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise
    // the soft one again later.
    limit.rlim_cur = rlim_t(bytes);
    m_holds = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit limit {};
    // Undone in reverse: the limit goes back up before the old signal handler returns. `m_before`
    // is used only if the limit was really set.
    if (m_holds && ::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = rlim_t(m_before);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    struct sigaction restore {};
    restore.sa_handler = m_handler;
    ::sigaction(SIGXFSZ, &restore, nullptr);
}

const char* Filling::nameOf(Way way)
{
    return way == Way::FileSystem ? "a full file system" : "a file size limit";
}

std::unique_ptr<Filling> Filling::orSkipped(Way way, const QString& folder)
{
    QString why;
    auto filling = at(way, folder, &why);
    if (!filling)
        std::cout << "[ SKIPPED  ] " << nameOf(way) << ": " << why.toStdString() << std::endl;
    return filling;
}

std::unique_ptr<Filling> Filling::at(Way way, const QString& folder, QString* why, qint64 limit)
{
    std::unique_ptr<Filling> filling(new Filling);
    filling->m_limit = limit;
    // The size limit needs no preparation, so that way cannot fail here; `limit` is merely stored
    // until fill(). The file system way ignores `limit` and gets 1 MiB.
    if (way == Way::FileSystem) {
        // Room for what a test puts there before it fills.
        filling->m_disk = SmallDisk::mount(folder, 1024 * 1024, why);
        if (!filling->m_disk)
            return nullptr;
    }
    return filling;
}

bool Filling::fill()
{
    if (m_disk)
        return m_disk->fill();
    // The limit starts here and not in at(), so files written during set-up are not held to it.
    m_held = std::make_unique<FileSizeLimit>(m_limit);
    return m_held->holds();
}

bool Filling::makeRoom()
{
    if (m_disk)
        return m_disk->makeRoom();
    // Destroying the object restores the earlier limit. This succeeds even if nothing was held.
    m_held.reset();
    return true;
}

} // namespace FullDisk

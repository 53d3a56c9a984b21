// SPDX-License-Identifier: MIT
#include "engine/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

// The letters a write puts after the target's name.
constexpr qsizetype randomLetters = 6;

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Six random letters with both cases among them, so that the clean-up of
// leftovers tells them from a copy named by hand.
QByteArray temporarySuffix()
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QByteArray letters(randomLetters, 'a');
    for (char& c : letters)
        c = alphabet[QRandomGenerator::global()->bounded(52)];
    letters[0] = char(std::tolower(static_cast<unsigned char>(letters[0])));
    letters[1] = char(std::toupper(static_cast<unsigned char>(letters[1])));
    return '.' + letters;
}

// The temporary file's path: the target's, its name cut where a name
// would grow too long for the file system, then the random letters.
QByteArray temporaryPath(const QByteArray& target)
{
    constexpr qsizetype longestName = NAME_MAX - 1 - randomLetters;
    const qsizetype slash = target.lastIndexOf('/');
    qsizetype end = target.size();
    if (end - (slash + 1) > longestName) {
        end = slash + 1 + longestName;
        // Not inside a character: the name stays UTF-8.
        while (end > slash + 1 && (static_cast<unsigned char>(target[end]) & 0xC0) == 0x80)
            --end;
    }
    return target.left(end) + temporarySuffix();
}

// Why what lies at the target must not be replaced; a success when it may.
Outcome refusal(const struct stat& found, const Options& options)
{
    // Written through, a link would change a file outside our folders;
    // replaced, it would be gone for whoever made it.
    if (S_ISLNK(found.st_mode))
        return Outcome::failed(ELOOP, QStringLiteral("it is a symbolic link"));
    // Renaming over a device would take it away from the whole system.
    if (!S_ISREG(found.st_mode))
        return Outcome::failed(S_ISDIR(found.st_mode) ? EISDIR : EINVAL, QStringLiteral("it is not a regular file"));
    if (options.onlyNew)
        return Outcome::failed(EEXIST);
    return {};
}

// All of `bytes`, past short writes and signals; the errno of the write
// that failed, else 0.
int writeWhole(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        data += n;
        left -= n;
    }
    return 0;
}

// Gives the temporary file the target's name without replacing anything.
int placeNew(const QByteArray& temporary, const QByteArray& target)
{
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot rename without replacing: a second name,
    // which fails when the target exists, then the first one goes.
    if (::link(temporary.constData(), target.constData()) != 0)
        return errno;
    ::unlink(temporary.constData());
    return 0;
}

} // namespace

Outcome Outcome::failed(int error, const QString& reason)
{
    // A failure whose errno was lost on the way is still a failure.
    if (error == 0)
        error = EIO;
    return {error, reason.isEmpty() ? qt_error_string(error) : reason};
}

Outcome write(const QString& path, const QByteArray& bytes, const Options& options)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat found {};
    std::optional<mode_t> kept;
    if (::lstat(target.constData(), &found) == 0) {
        if (Outcome refused = refusal(found, options); !refused)
            return refused;
        kept = found.st_mode & 07777;
    } else if (errno != ENOENT) {
        return Outcome::failed(errno);
    }

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporaryPath(target);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    kept ? mode_t(0600) : mode_t(options.mode));
        if (fd < 0 && errno != EEXIST)
            return Outcome::failed(errno);
    }
    if (fd < 0)
        return Outcome::failed(EEXIST);
    const auto fail = [&](int error, const QString& reason = QString()) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        return Outcome::failed(error, reason);
    };

    if (kept && ::fchmod(fd, *kept) != 0)
        return fail(errno);
    if (const int error = writeWhole(fd, bytes))
        return fail(error);
    // On the disk before it takes the old file's place: a full disk or a
    // failing device says so here at the latest, while the old file is
    // still whole.
    if (::fsync(fd) != 0)
        return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    // A file system that writes back on close (NFS) fails here; EINTR
    // leaves the descriptor closed and the data synced.
    if (closed != 0 && errno != EINTR)
        return fail(errno);

    // Looked at again: a link or a folder put in its place meanwhile stays.
    if (::lstat(target.constData(), &found) == 0) {
        if (Outcome refused = refusal(found, options); !refused)
            return fail(refused.error, refused.reason);
    } else if (errno != ENOENT) {
        return fail(errno);
    }
    if (options.onlyNew) {
        if (const int error = placeNew(temporary, target))
            return fail(error);
    } else if (::rename(temporary.constData(), target.constData()) != 0) {
        return fail(errno);
    }
    return {};
}

Outcome move(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return Outcome::failed(errno);
    if (::link(source.constData(), target.constData()) != 0)
        return Outcome::failed(errno);
    if (::unlink(source.constData()) != 0) {
        const int error = errno;
        ::unlink(target.constData());
        return Outcome::failed(error);
    }
    return {};
}

bool isLeftover(const QString& name, const QString& target)
{
    if (target.isEmpty() || name.size() != target.size() + 1 + randomLetters || !name.startsWith(target)
        || name[target.size()] != u'.')
        return false;
    const QStringView letters = QStringView(name).last(randomLetters);
    return std::all_of(letters.begin(), letters.end(), isAsciiLetter)
           && std::any_of(letters.begin(), letters.end(), [](QChar c) { return c.isLower(); })
           && std::any_of(letters.begin(), letters.end(), [](QChar c) { return c.isUpper(); });
}

void removeLeftovers(const QString& folder, const std::function<bool(const QString& target)>& isOurs,
                     std::chrono::seconds age)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-age.count());
    // Without following links: a link is never one of ours.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isFile())
            continue;
        const QString name = entry.fileName();
        if (name.size() <= 1 + randomLetters)
            continue;
        const QString target = name.chopped(1 + randomLetters);
        if (!isLeftover(name, target) || !isOurs(target))
            continue;
        if (entry.lastModified().toUTC() < before)
            QFile::remove(entry.filePath());
    }
}

} // namespace AtomicFile

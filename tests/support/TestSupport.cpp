// SPDX-License-Identifier: MIT
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

QString fixture(const QString& name)
{
    return QDir(QStringLiteral(RECKONETTE_FIXTURES)).filePath(name);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

const char* nameOf(OddFile kind)
{
    switch (kind) {
    case OddFile::Pipe:
        return "a pipe";
    case OddFile::LinkToPipe:
        return "a link to a pipe";
    case OddFile::LinkToZero:
        return "a link to /dev/zero";
    case OddFile::LinkToRandom:
        return "a link to /dev/urandom";
    case OddFile::Oversized:
        return "a file over the limit";
    }
    return "?";
}

bool plantOddFile(const QString& path, OddFile kind, qint64 limit)
{
    QDir().mkpath(QFileInfo(path).path());
    const auto makePipe = [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; };
    switch (kind) {
    case OddFile::Pipe:
        return makePipe(path);
    case OddFile::LinkToPipe:
        return makePipe(path + QStringLiteral(".pipe")) && QFile::link(path + QStringLiteral(".pipe"), path);
    case OddFile::LinkToZero:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case OddFile::LinkToRandom:
        return QFile::link(QStringLiteral("/dev/urandom"), path);
    case OddFile::Oversized:
        return writeFile(path, "{") && ::truncate(QFile::encodeName(path).constData(), limit + 1) == 0;
    }
    return false;
}

} // namespace TestSupport

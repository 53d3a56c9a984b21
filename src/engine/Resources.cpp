// SPDX-License-Identifier: MIT
#include "engine/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace Resources {

// Asks the platform where the running executable is and derives the resource folder from that;
// each path is worked out once per process, on first use, and a failed lookup stays an empty
// string that folder() passes on.
QString executablePath()
{
    static const QString path = [] {
#ifdef __APPLE__
        char buffer[PATH_MAX];
        uint32_t size = sizeof buffer;
        if (_NSGetExecutablePath(buffer, &size) == 0)
            return QFileInfo(QFile::decodeName(buffer)).canonicalFilePath();
        return QString();
#else
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n <= 0)
            return QString();
        // readlink writes no terminating null, so the length has to come from n.
        return QFile::decodeName(QByteArray(buffer, n));
#endif
    }();
    return path;
}

QString folder()
{
    static const QString path = [] {
        const QString exe = executablePath();
        if (exe.isEmpty())
            return QString();
        // An executable at /opt/x/bin/app gives /opt/x/share/reckonette; the ".." is folded as
        // text, without checking that the folder exists.
        return QDir::cleanPath(QFileInfo(exe).dir().filePath(QStringLiteral("../share/reckonette")));
    }();
    return path;
}

} // namespace Resources

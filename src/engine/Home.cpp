// SPDX-License-Identifier: MIT
#include "engine/Home.h"

#include "engine/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace Home {

bool makePrivateFolder(const QString& path)
{
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (QFileInfo(absolute).isDir())
        return true;
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute && !QFileInfo(parent).isDir() && !makePrivateFolder(parent))
        return false;
    const QByteArray native = QFile::encodeName(absolute);
    return ::mkdir(native.constData(), 0700) == 0 || errno == EEXIST;
}

QString resolve(const std::optional<QString>& homeVariable, const QString& dataBase)
{
    QString folder;
    // Set but empty names no folder: the current one would fill with our files.
    if (homeVariable && !homeVariable->isEmpty()) {
        // Made absolute now, so a later change of directory does not move it.
        folder = QDir::cleanPath(QDir::current().absoluteFilePath(*homeVariable));
    } else {
        folder = QDir(dataBase).filePath(QStringLiteral("reckonette"));
        const QByteArray from = QFile::encodeName(QDir(dataBase).filePath(QStringLiteral("Reckonette")));
        // One look for the old name first; the data folder's listing, which
        // tells its exact case where names ignore case, only if something
        // answers to it: not a listing of the whole folder on every start.
        struct stat info {};
        if (::lstat(from.constData(), &info) == 0 &&
            QDir(dataBase)
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
                .contains(QStringLiteral("Reckonette"))) {
            const QByteArray to = QFile::encodeName(folder);
            if (std::rename(from.constData(), to.constData()) != 0) {
                const int error = errno;
                qCWarning(lcEngine, "reckonette: could not move %s to %s: %s", from.constData(), to.constData(),
                          qUtf8Printable(qt_error_string(error)));
            }
        }
    }
    if (!makePrivateFolder(folder)) {
        const int error = errno;
        qCWarning(lcEngine, "reckonette: could not make the data folder %s: %s",
                  qUtf8Printable(QDir::toNativeSeparators(folder)), qUtf8Printable(qt_error_string(error)));
    }
    return folder;
}

QString url()
{
    static const QString folder = [] {
        std::optional<QString> variable;
        if (qEnvironmentVariableIsSet("RECKONETTE_HOME"))
            variable = qEnvironmentVariable("RECKONETTE_HOME");
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.local/share");
        return resolve(variable, base);
    }();
    return folder;
}

} // namespace Home

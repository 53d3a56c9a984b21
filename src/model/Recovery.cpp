// SPDX-License-Identifier: MIT
#include "model/Recovery.h"

#include "engine/AtomicFile.h"
#include "engine/Home.h"
#include "model/Log.h"
#include "model/SheetText.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// An XDG base folder: the variable when it holds an absolute path, else
// the given folder in the home folder.
QString baseFolder(const char* variable, const QString& fallback)
{
    const QString set = qEnvironmentVariable(variable);
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return set;
    return QDir::home().filePath(fallback);
}

bool isTaken(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

QByteArray shown(const QString& path)
{
    return QDir::toNativeSeparators(path).toUtf8();
}

// A new file only, private to the user, and there only once it is whole:
// nothing there is followed or replaced, a link least of all.
bool writeNew(const QString& path, const QByteArray& bytes)
{
    const AtomicFile::Outcome written = AtomicFile::write(path, bytes, {.onlyNew = true, .mode = 0600});
    if (!written)
        qCWarning(lcModel, "reckonette: could not write the recovery file %s: %s", shown(path).constData(),
                  qUtf8Printable(written.reason));
    return bool(written);
}

// The folder of a place, made when needed; empty when it cannot be.
QString prepare(const Recovery::Place& place)
{
    if (!place.shared) {
        if (Home::makePrivateFolder(place.folder))
            return place.folder;
        const int error = errno;
        qCWarning(lcModel, "reckonette: could not make the folder %s for recovery files: %s",
                  shown(place.folder).constData(), qUtf8Printable(qt_error_string(error)));
        return QString();
    }
    // mkdtemp: a new name no one could have laid a trap at, mode 0700.
    QByteArray pattern = QFile::encodeName(QDir(place.folder).filePath(QStringLiteral("reckonette-XXXXXX")));
    if (!::mkdtemp(pattern.data())) {
        const int error = errno;
        qCWarning(lcModel, "reckonette: could not make a folder in %s for recovery files: %s",
                  shown(place.folder).constData(), qUtf8Printable(qt_error_string(error)));
        return QString();
    }
    return QFile::decodeName(pattern);
}

} // namespace

namespace Recovery {

QList<Place> places()
{
    return {
        {QDir(baseFolder("XDG_STATE_HOME", QStringLiteral(".local/state"))).filePath(QStringLiteral("reckonette")),
         false},
        {QDir(baseFolder("XDG_CACHE_HOME", QStringLiteral(".cache"))).filePath(QStringLiteral("reckonette")), false},
        {QDir::tempPath(), true},
    };
}

QList<std::optional<QString>> keep(const QList<Library::Doc>& docs, const QList<Place>& places, const QDateTime& time)
{
    QList<std::optional<QString>> kept(docs.size());
    qsizetype left = docs.size();
    for (const Place& place : places) {
        if (left == 0)
            break;
        const QString folder = prepare(place);
        if (folder.isEmpty())
            continue;
        const qsizetype before = left;
        for (qsizetype i = 0; i < docs.size(); ++i) {
            if (kept[i])
                continue;
            const QString name = SheetText::recoveryFileName(docs[i], time);
            QString path = QDir(folder).filePath(name);
            // The same sheet kept twice within a second.
            for (int n = 2; isTaken(path) && n < 100; ++n)
                path = QDir(folder).filePath(name.chopped(4) + QStringLiteral(" ") + QString::number(n)
                                             + QStringLiteral(".txt"));
            if (writeNew(path, docs[i].text.toUtf8())) {
                kept[i] = path;
                --left;
            }
        }
        // A folder made for nothing is not left behind in the shared place.
        if (place.shared && left == before)
            QDir().rmdir(folder);
    }
    return kept;
}

void say(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
    qCWarning(lcModel, "%s", bytes.constData());
}

} // namespace Recovery

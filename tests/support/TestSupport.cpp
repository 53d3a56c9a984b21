// SPDX-License-Identifier: MIT
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

// Call this before the application object exists and before threads start, since it changes the
// environment. `home` must outlive the tests, because QTemporaryDir removes its folder when
// destroyed.
bool prepareProcess(const QTemporaryDir& home)
{
    // Test discovery runs the binary without the tests' environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!home.isValid())
        return false;
    // Makes one private folder under `home` and points a variable at it: with home at /tmp/t,
    // "XDG_DATA_HOME" and "data" give /tmp/t/data. The last argument of setenv replaces a value
    // inherited from the user.
    const auto place = [&](const char* variable, const char* name) {
        const QString path = home.filePath(QString::fromLatin1(name));
        // The runtime folder must be the user's alone, as the desktop makes it.
        if (!QDir().mkpath(path)
            || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        return setenv(variable, QFile::encodeName(path).constData(), 1) == 0;
    };
    // The first failure ends the chain and leaves the later variables as they were, possibly at
    // the user's own folders. A caller must therefore not go on after false.
    if (!place("RECKONETTE_HOME", "reckonette") || !place("XDG_DATA_HOME", "data")
        || !place("XDG_CONFIG_HOME", "config") || !place("XDG_RUNTIME_DIR", "runtime")
        || !place("XDG_STATE_HOME", "state") || !place("XDG_CACHE_HOME", "cache"))
        return false;
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
    return true;
}

QStringList pointerTo(quintptr window, QPoint point)
{
    return {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
            QString::number(point.x()), QString::number(point.y())};
}

QString fixture(const QString& name)
{
    return QDir(QStringLiteral(RECKONETTE_FIXTURES)).filePath(name);
}

// The result of mkpath is not needed: without the folder, open fails and reports it. Old content
// is replaced.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

// ADD_FAILURE marks the test as failed without stopping it, so a script that logs still loads and
// the caller still gets its context.
std::unique_ptr<ScriptContext> loadScript(const QString& path)
{
    return ScriptContext::load(path, [](const QString& line) { ADD_FAILURE() << line.toStdString(); }).context;
}

std::unique_ptr<ScriptContext> loadScriptText(const QByteArray& text)
{
    // The script is read whole at load, so its folder may go after.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("script.js"));
    if (!writeFile(path, text)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return nullptr;
    }
    return loadScript(path);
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

// Pipes and links can't be made over an existing name, so the place must be free for those kinds,
// and for LinkToPipe the ".pipe" name as well. The oversized file replaces what is there.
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
        // One byte is written and truncate then stretches the file: a limit of 1024 gives 1025
        // bytes, "{" followed by zeros.
        return writeFile(path, "{") && ::truncate(QFile::encodeName(path).constData(), limit + 1) == 0;
    }
    return false;
}

} // namespace TestSupport

// SPDX-License-Identifier: MIT
#include "AppSession.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <csignal>

// Gives each test a temporary folder tree and starts the real program as child processes whose
// environment points into it. The session owns those processes and kills the ones still running
// when it ends. The static waits work on a process that start() returned and share one deadline,
// and the free functions at the end poll a condition or run a helper command under the same limit.
AppSession::AppSession()
{
    for (const char* name : {"data", "runtime", "config", "state", "cache"}) {
        const QString path = m_root.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

AppSession::~AppSession()
{
    // Runs before m_root is destroyed, so no child still writes into the folder while it is being
    // removed.
    for (const auto& process : m_processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(int(std::chrono::milliseconds(deadline).count()));
        }
    }
}

void AppSession::writeSettings(const QByteArray& members, const QByteArray& mode)
{
    QFile file(QDir(dataFolder()).filePath(QStringLiteral("settings.json")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The comma comes only with members: "onTop": true ends the file as "themes": [], "onTop":
    // true}, and empty members end it as "themes": []}.
    file.write(R"({"mode": ")" + mode + R"(", "light": "reckonette Light", "dark": "Catppuccin Mocha", "themes": [])"
               + (members.isEmpty() ? QByteArray() : ", " + members) + "}");
}

QProcess& AppSession::start(const QStringList& arguments, const QProcessEnvironment& extra, const QStringList& unset)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("RECKONETTE_HOME"), dataFolder());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), stateFolder());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_root.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("RECKONETTE_STARTUP_REPORT"), QStringLiteral("1"));
    // The order decides: `extra` overrides the folders set above, and `unset` then beats both, so
    // a name in both lists ends up unset.
    environment.insert(extra);
    for (const QString& name : unset)
        environment.remove(name);
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral(RECKONETTE_BINARY), arguments);
    process->waitForStarted(int(std::chrono::milliseconds(deadline).count()));
    m_processes.push_back(std::move(process));
    // The reference stays valid through later starts, since the vector moves only the pointers.
    return *m_processes.back();
}

bool AppSession::waitForLine(QProcess& process, const QByteArray& line)
{
    const QDeadlineTimer timer(deadline);
    while (true) {
        // What the process wrote so far stays with it for later waits.
        const QByteArray written = process.property("written").toByteArray() + process.readAllStandardError();
        process.setProperty("written", written);
        if (written.contains(line))
            return true;
        // Checked after the search, so a line written just before the process ended still counts.
        if (timer.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(50);
    }
}

bool AppSession::waitForExit(QProcess& process)
{
    // Also false for a process already seen to have ended.
    return process.waitForFinished(int(std::chrono::milliseconds(deadline).count()));
}

void AppSession::terminate(QProcess& process)
{
    ::kill(pid_t(process.processId()), SIGTERM);
}

QString AppSession::sheetText() const
{
    const QDir sheets(QDir(dataFolder()).filePath(QStringLiteral("sheets")));
    const QStringList files = sheets.entryList({QStringLiteral("*.txt")}, QDir::Files);
    // None or several give an empty text, the same as an empty sheet; subfolders are not searched.
    if (files.size() != 1)
        return QString();
    QFile file(sheets.filePath(files.constFirst()));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

bool waitUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer timer(AppSession::deadline);
    while (!timer.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(10);
    }
    // A last look, for a condition that came true during the final sleep.
    return condition();
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(int(std::chrono::milliseconds(AppSession::deadline).count()));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

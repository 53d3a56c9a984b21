// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>

// Runs the real reckonette in windowed starts, over data, configuration and
// runtime folders of its own; the processes it started end with it.
class AppSession {
public:
    // Long enough that only a hang runs out of it, on a busy machine too.
    static constexpr auto deadline = std::chrono::seconds(60);

    AppSession();
    ~AppSession();

    QString dataFolder() const { return m_root.filePath(QStringLiteral("data")); }
    QString runtimeFolder() const { return m_root.filePath(QStringLiteral("runtime")); }
    // $XDG_STATE_HOME of the processes.
    QString stateFolder() const { return m_root.filePath(QStringLiteral("state")); }
    // A settings file of the required keys, the look `mode` and `members`
    // ("\"onTop\": true").
    void writeSettings(const QByteArray& members, const QByteArray& mode = "system");

    // Starts reckonette with `extra` in its environment and the variables
    // `unset` taken out; its standard error is kept for waitFor.
    QProcess& start(const QStringList& arguments = {}, const QProcessEnvironment& extra = {},
                    const QStringList& unset = {});
    // Waits until the process wrote `line` to standard error.
    static bool waitForLine(QProcess& process, const QByteArray& line);
    // Waits for the first frame of the sheet window.
    static bool waitForWindow(QProcess& process) { return waitForLine(process, "reckonette: first frame"); }
    static bool waitForExit(QProcess& process);
    static void terminate(QProcess& process);

    // The text of the data folder's one sheet.
    QString sheetText() const;

private:
    QTemporaryDir m_root;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Waits for `condition` with the session's deadline, checking every 10 ms.
bool waitUntil(const std::function<bool()>& condition);
// Runs a command to its end and gives its standard output, trimmed.
QString run(const QString& program, const QStringList& arguments);

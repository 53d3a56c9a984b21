// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// One running application per user and data folder: a lock file and a
// user-only local socket in the runtime folder, both named from the data
// folder. A later start asks the running one to come forward and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr auto patience = std::chrono::seconds(2);

    // `runtimeFolder` empty: the user's runtime folder.
    explicit SingleInstance(const QString& dataFolder, const QString& runtimeFolder = {});
    ~SingleInstance() override;

    // "reckonette-" and 16 hexadecimal digits of the folder's SHA-256.
    static QString baseName(const QString& dataFolder);
    QString lockPath() const;
    QString socketPath() const;

    enum class Claim {
        Owner,     // this process is the one; listen() next
        Running,   // another process holds the lock
        Unguarded, // the lock cannot be made here: run, but unguarded
    };
    // Takes the lock when it is free, or left behind by a process that died.
    Claim claim();

    // For a later start: asks the running one to come forward and waits for
    // its answer, trying again until `patience` runs out while it is still
    // starting. True when it answered.
    bool askToReopen(std::chrono::milliseconds wait = patience);

    // For the owner: answers later starts, calling `reopen` for each.
    bool listen(std::function<void()> reopen);

private:
    QString m_folder;
    QString m_base;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    std::function<void()> m_reopen;
};

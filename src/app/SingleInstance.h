// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

class LineServer;

// One running application per user and data folder: a lock file and a
// user-only local socket in the runtime folder, both named from the data
// folder. A later start asks the running one to come forward and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr auto patience = std::chrono::seconds(2);

    // `runtimeFolder` empty: the user's runtime folder.
    explicit SingleInstance(const QString& dataFolder, const QString& runtimeFolder = {});
    ~SingleInstance() override;   // release()

    // "reckonette-" and 16 hexadecimal digits of the folder's SHA-256.
    static QString baseName(const QString& dataFolder);
    QString lockPath() const;
    QString socketPath() const;

    enum class Claim {
        Owner,     // this process is the one; listen() next
        Running,   // another process holds the lock
        Unguarded, // the lock cannot be made here: run, but unguarded
    };
    // Takes the lock unless a live process holds it. The lock is the
    // kernel's on the open file, so it goes with its holder however that
    // ends, whatever process later has the holder's number.
    Claim claim();

    // For a later start: asks the running one to come forward and waits for
    // its answer, trying again until `patience` runs out while it is still
    // starting. True when it answered.
    bool askToReopen(std::chrono::milliseconds wait = patience);

    // For the owner: answers later starts from now on, from a thread of its
    // own, so that they have their answer at once however long this start
    // takes. `reopen` runs on the main thread's event loop for each request:
    // requests made before the loop runs wait for it.
    bool listen(std::function<void()> reopen);

    // Stops answering; the owner removes its socket and lock files and lets
    // the lock go.
    void release();

private:
    void serve();

    QString m_folder;
    QString m_base;
    int m_lock = -1;
    std::function<void()> m_reopen;
    std::unique_ptr<LineServer> m_server;
    int m_wake = -1;   // eventfd: the serving thread ends
    std::thread m_thread;
};

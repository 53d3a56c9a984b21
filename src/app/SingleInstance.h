// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class LineServer;

// One running application per user and data folder: a lock file and a
// user-only local socket in the runtime folder, both named from the data
// folder. A later start asks the running one to come forward and ends; one
// that finds it ending waits for it to go and takes its place.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr auto patience = std::chrono::seconds(2);
    // How long a later start waits for a running one that said it is ending:
    // its sheet is being written and its window taken down.
    static constexpr auto endingPatience = std::chrono::seconds(30);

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

    // What a later start asks the running one.
    enum class Request {
        Reopen,     // come forward
        KeepRunning // only go on running (the launcher's start)
    };
    enum class Reply {
        Answered,  // the running one took the request and goes on
        Owner,     // it ended meanwhile: this process holds the lock now; listen() next
        Unguarded, // the lock became unusable meanwhile: run, but unguarded
        Silent,    // it neither answered nor ended in time
    };
    // For a later start, once claim() said Running. Asks again while the
    // running one is still starting, until `patience` runs out; takes the
    // lock as soon as it is free, and waits up to `endingPatience` for a
    // running one that said it is ending. Gives up early on an ending signal.
    Reply ask(Request request, std::chrono::milliseconds wait = patience);

    // For the owner: answers later starts from now on, from a thread of its
    // own, so that they have their answer at once however long this start
    // takes. `reopen` runs on the main thread's event loop for each request:
    // requests made before the loop runs wait for it. From an ending signal
    // on, later starts are told that this one is ending.
    bool listen(std::function<void()> reopen);

    // For the owner, when it is about to end: later starts are told so from
    // now on, and take its place once it is gone. Unless `force`, a later
    // start that was answered while the main thread has not yet run its
    // request wins: nothing changes and this is false, and the caller goes
    // on, so that the window it was promised comes.
    bool end(bool force = false);

    // Stops answering; the owner removes its socket and lock files and lets
    // the lock go.
    void release();

private:
    void serve();
    std::optional<QByteArray> answer(QByteArrayView line);

    QString m_folder;
    QString m_base;
    int m_lock = -1;
    std::function<void()> m_reopen;
    std::unique_ptr<LineServer> m_server;
    int m_wake = -1;   // eventfd: the serving thread ends
    std::thread m_thread;

    // Between the serving thread's answers and the main thread's end.
    std::mutex m_mutex;
    bool m_ending = false;
    int m_owed = 0;   // reopens answered that the main thread has not run yet
};

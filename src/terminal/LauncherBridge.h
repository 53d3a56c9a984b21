// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Http.h"
#include "engine/LineServer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <sys/types.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

class LauncherScript;
class SerialQueue;

// Answers launchers over a Unix-domain socket in the user's runtime folder:
// one request line per connection, one reply line back, made by the
// launcher script. Everything runs on a thread of the bridge's own: the
// connections are read and written side by side, the answers made one at a
// time; a watchdog takes the socket over when the process that held it is
// gone.
class LauncherBridge {
public:
    struct Setup {
        QString runtimeFolder;       // holds the socket
        QString dataFolder;          // its "alfred" folder is the launcher script's own
        QString resourceFolder;      // holds calc.js and alfred.js
        QString developmentScript;   // alfred.js when the resources lack it; empty: none
        std::chrono::milliseconds watchdogInterval{3000};
        // The whole time a client has to send its line, and again to take
        // its reply.
        std::chrono::milliseconds deadline{2000};
        // Connections held open at once; later ones wait to be accepted.
        std::size_t maxConnections = 64;
        Http::Limits fetchLimits;   // each host.fetch request's
        std::function<void(const QString&)> log;   // script exceptions; the system log by default
        // host.open: the desktop's opener on the main thread by default.
        std::function<void(const QUrl&)> open;
    };

    static constexpr const char* socketName = "reckonette.sock";
    static constexpr qsizetype maxLine = 64 * 1024;
    static constexpr int backlog = 16;
    // The reply whenever the launcher script cannot answer.
    static const QByteArray& failureReply();

    explicit LauncherBridge(Setup setup);
    // Stops serving and waits for the bridge's thread; the socket file stays.
    ~LauncherBridge();
    LauncherBridge(const LauncherBridge&) = delete;
    LauncherBridge& operator=(const LauncherBridge&) = delete;

    // Starts listening and the watchdog on the bridge's thread; returns at
    // once. Later calls do nothing.
    void start();

    // For a process that is ending: listens no more, for good, and removes
    // the socket file when it is still the one this bridge made, so that
    // none is left behind and the next bridge takes the path at once. A
    // connection already made is still answered. Any thread.
    void end();

    // True for good once a request line was read and decoded; safe to read
    // from any thread.
    bool used() const { return m_used.load(); }

    QString socketPath() const;

    // The socket address of a path; nothing when the path does not fit.
    static std::optional<sockaddr_un> address(const QString& path);

    // The application's folders: the runtime folder, the data folder and
    // the installed resources.
    static Setup applicationSetup();
    // Starts the application's one bridge, kept for the life of the process,
    // except while RECKONETTE_HOME is present (whatever its value): then
    // there is none, and this returns false. Later calls change nothing.
    static bool startShared();
    // Whether the application's bridge has served a request; any thread.
    static bool sharedUsed();
    // end() of the application's bridge, when there is one.
    static void endShared();

private:
    // All of these run on the bridge's thread.
    void run();
    std::optional<sockaddr_un> socketAddress() const;
    void listen();
    void keep();
    std::optional<QByteArray> reply(QByteArrayView line);
    QString answer(const QString& line);
    void load();
    std::optional<QString> alfredURL() const;
    void fetch(const QUrl& url, std::function<void(std::optional<QString>)> done);
    void runPosted();

    // Any thread: runs the job on the bridge's thread, unless the bridge is
    // ending.
    void post(std::function<void()> job);

    Setup m_setup;
    std::atomic<bool> m_used{false};
    std::atomic<bool> m_started{false};
    std::unique_ptr<SerialQueue> m_queue;

    std::mutex m_mutex;
    std::vector<std::function<void()>> m_jobs;
    bool m_stopping = false;
    int m_wake = -1;   // eventfd: jobs posted, or the bridge is ending

    LineServer m_server;
    std::unique_ptr<LauncherScript> m_script;
    Http::Cancel m_cancel;
    std::map<quint64, std::thread> m_fetches;
    quint64 m_lastFetch = 0;
    bool m_listenFailed = false;   // the log has said so since the socket last worked

    // Between the bridge's thread making its socket file and end().
    std::mutex m_fileMutex;
    bool m_ended = false;
    std::optional<std::pair<dev_t, ino_t>> m_file;   // the socket file this bridge made
};

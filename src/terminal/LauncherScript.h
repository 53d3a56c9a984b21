// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The launcher's script context: the calculation script with the launcher
// script on top, which answers a request line through its global `handle`.
// The scripts reach files, the network and the desktop only through the
// global `host`. Not thread-safe: made, used and released on one thread.
class LauncherScript {
public:
    // What `host` hands on. Every function is called on the script's thread.
    struct Host {
        QString folder;   // the only folder host.read and host.write reach
        std::function<void(const QString&)> log;
        // GETs an http or https address; `done` gets the body of a 200
        // reply that is UTF-8, else nothing, and must run on the script's
        // thread, later.
        std::function<void(const QUrl&, std::function<void(std::optional<QString>)> done)> fetch;
        // Runs a job on the script's thread, later.
        std::function<void(std::function<void()>)> post;
        // Opens an http, https or mailto address on the desktop.
        std::function<void(const QUrl&)> open;
    };

    // Runs both scripts in a new context; nothing when either file cannot
    // be read as UTF-8 or when no global `handle` object exists afterwards.
    // Exceptions while running them are logged and loading goes on.
    static std::unique_ptr<LauncherScript> load(const QString& calcPath, const QString& launcherPath, Host host);

    ~LauncherScript();
    LauncherScript(const LauncherScript&) = delete;
    LauncherScript& operator=(const LauncherScript&) = delete;

    // handle(line): its text when it returns a string; nothing when it
    // throws (logged) or returns anything else.
    std::optional<QString> handle(const QString& line);

    // What host.read and host.write accept as a name: a plain file name.
    static bool isPlainName(const QString& name);
    // The addresses host.fetch asks for and host.open opens.
    static bool isFetchable(const QUrl& url);
    static bool isOpenable(const QUrl& url);

    struct Impl;

private:
    explicit LauncherScript(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> d;   // fetches in flight hold it weakly
};

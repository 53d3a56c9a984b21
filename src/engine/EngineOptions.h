// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// Runs a job on the main thread, later.
using MainQueue = std::function<void(std::function<void()>)>;

// Where an engine finds what it needs. Defaults are the application's: its
// resources folder, the data folder, the build's rates addresses and the
// Qt event loop as the main queue.
struct EngineOptions {
    QString resourceFolder;   // holds calc.js; empty for Resources::folder()
    QString dataFolder;       // holds rates.json; empty for Home::url()
    std::optional<QString> ratesURL;      // absent for the build setting; empty: the public service alone
    std::optional<QString> coinbaseURL;   // absent for the build setting
    MainQueue mainQueue;
    std::function<void(const QString&)> log;   // script exceptions; the engine's log by default
    // How long an engine waiting for rates waits for its first refresh.
    std::chrono::milliseconds rateWait = std::chrono::seconds(4);
    // The process's only engine, in a process that ends with its answers:
    // the script collects garbage less often, and its heap is left for the
    // process's exit to reclaim.
    bool briefProcess = false;
    // The lines a brief process answers: a short run leaves the script
    // engine's optimizing compiler off.
    qsizetype briefLines = 0;
    // The script runs on the thread that asks, when its stack is as deep as
    // the engine's own thread's would be: for a caller that waits for every
    // answer anyway, that thread would only add its start and the hand-offs.
    // Rates that a refresh brings are then handed over on the refresh's
    // thread, between the caller's jobs.
    bool onCallingThread = false;
    // Whether answers carry their explanation; a caller that shows only the
    // answers leaves it unread in the script. Errors always carry theirs.
    bool explanations = true;
    // Whether an evaluation brings every block's total, for a footer and a
    // line menu to look up; a caller that shows only the answers leaves the
    // blocks that show no subtotal unadded.
    bool blockTotals = true;
};

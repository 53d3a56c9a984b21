// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QWidget;
class Sheet;

// How start-up reaches what is built above the application: the settings
// page, the demo, the launcher bridge and the single instance. The windowed
// entry fills in what exists; an empty hook does nothing (the page stays
// empty, the bridge reads as never used, an end is never called off).
struct AppHooks {
    // Makes the settings window's page, once, when the window is first shown.
    std::function<QWidget*()> settingsPage;
    // Starts the demo on the sheet when the environment asks for one, else
    // returns at once. Runs while the application is built, before the window.
    std::function<void(Sheet&)> startDemo;
    // Starts the launcher bridge (which stays off while RECKONETTE_HOME is set).
    std::function<void()> startBridge;
    // True once the launcher bridge has answered a request; read by the quit
    // rule on the main thread, set by the bridge on its own.
    std::function<bool()> bridgeUsed;
    // The process is about to end: later starts are told so from now on, and
    // take its place once it is gone. Unless forced, it may say no: a later
    // start was promised the window meanwhile, and the quit is called off.
    std::function<bool(bool force)> ending;
};

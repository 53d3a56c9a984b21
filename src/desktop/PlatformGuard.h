// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// Watches the making of the application object. When Qt cannot reach a
// window system it aborts with a long message about reinstalling; in its
// place the start says in one line what is missing, runs `beforeExit` and
// ends with status 1. What Qt writes meanwhile is held, and written once the
// guard goes, unless the start failed. One at a time.
class PlatformGuard {
public:
    explicit PlatformGuard(std::function<void()> beforeExit);
    ~PlatformGuard();
    PlatformGuard(const PlatformGuard&) = delete;
    PlatformGuard& operator=(const PlatformGuard&) = delete;
};

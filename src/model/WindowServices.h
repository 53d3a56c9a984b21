// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// What the settings need of the windows, which the application shell builds
// above the model. The shell installs its handlers at start; until then the
// calls do nothing. Installing a handler runs it once at once, so settings
// applied before it are not lost.

// Keep-on-top: the floating or normal level of the sheet and settings windows.
namespace OnTop {

// Queues the shell's handler on the main thread's event loop, behind the
// work queued before it.
void apply();
void setHandler(std::function<void()> handler);

} // namespace OnTop

// Marks every window for redrawing after a change of settings.
namespace WindowRedraw {

void all();
void setHandler(std::function<void()> handler);

} // namespace WindowRedraw

// SPDX-License-Identifier: MIT
#pragma once

#include <QPalette>

class Preferences;
struct Theme;

// What the settings ask of every window: the keep-on-top level, a redraw
// after a change, and the colours of the theme worn under the current
// appearance.
namespace WindowHandlers {

// Installs the keep-on-top and redraw handlers and keeps the application's
// palette on the current theme. Call once the application object exists.
void install(Preferences& preferences);

// The keep-on-top level of the sheet and settings windows that exist, set on
// their native windows in place (the window is never made again for it),
// and kept for the native windows they get when shown again after a close.
void applyOnTop(bool onTop);

// The widgets' palette in a theme's colours.
QPalette palette(const Theme& theme);

} // namespace WindowHandlers

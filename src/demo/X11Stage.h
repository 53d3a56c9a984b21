// SPDX-License-Identifier: MIT
#pragma once

#include "demo/Pointer.h"

#include <QAbstractNativeEventFilter>

#include <functional>
#include <memory>
#include <optional>

// What the stage asks of the X server the application runs on. Off X11
// (offscreen, a Wayland session) the answers are "no" and "none".
namespace X11Stage {

// True while a compositing manager blends windows on the default screen,
// so windows may be see-through.
bool compositing();

// The desktop's cursor image of a look at about `size` device pixels,
// from its cursor theme; none when the theme has no such cursor.
std::optional<Pointer::Image> cursor(Pointer::Look look, int size);

// Tells `changed` the native window whose window-manager state changed
// (its level, kept above others or not, among the rest), for as long as
// the filter it gives is alive; off X11 it tells nothing.
std::unique_ptr<QAbstractNativeEventFilter> watchStates(std::function<void(unsigned long window)> changed);

} // namespace X11Stage

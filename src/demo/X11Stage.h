// SPDX-License-Identifier: MIT
#pragma once

#include "demo/Pointer.h"

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// What the stage asks of the X server the application runs on. Off X11
// (offscreen, a Wayland session) the answers are "no" and "none".
namespace X11Stage {

// True when the application runs on an X server.
bool running();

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

// The edges of the frame the window manager keeps around the top-level
// `window`, as the X server has them now: those the manager publishes once
// it has taken the window in, none at all where no manager runs, and Qt's
// reading from a manager that publishes none. None off X11 and while the
// manager is still taking the window in: what Qt reads then can be a frame
// not sized yet, a single pixel.
std::optional<QMargins> frameEdges(const QWidget* window);

// The top-level `window`'s own rectangle on the screen as the X server has
// it now; Qt hears of a move or resize only later. None off X11.
std::optional<QRect> placeOf(const QWidget* window);

} // namespace X11Stage

// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QSize>
#include <QSizeF>

#include <functional>

class QWidget;

// The sheet window as the rest of the application reaches it: bringing it to
// the user, and the show-or-hide toggle behind the global hot key. Main
// thread only.
namespace SheetOpener {

// The smallest a sheet window gets.
inline constexpr QSize minimumSize{300, 260};

// The sheet window; null before it is built and once it is gone.
QWidget* window();
// The sheet window reports itself here whenever it is built.
void setWindow(QWidget* window);
// Builds the sheet window again when it is gone.
void setOpen(std::function<void()> open);
// True for the first sheet window of the process only, which takes the size
// from the settings; a window built again keeps the size it is given.
bool claimSizing();

// Brings back what the toggle put away, then de-minimises, shows, raises
// and activates the sheet window (built again when it is gone).
void show();
// Whether showing `window` leaves the keyboard with the program that has it.
// The window system reads it when the native window is made, so a window
// shown quietly the first time is told before it is built; an existing
// native window is told too.
void setShownQuietly(QWidget& window, bool quietly);
// Asks for the keyboard for one of the application's windows, shown and
// raised, even when the last input the application read is long past (a
// request from another process), and makes Qt know it as the active window.
void activate(QWidget& window);
// Puts the whole application away when its sheet window is in front and
// active; otherwise show().
void toggle();
bool hidesOnToggle(bool applicationActive, bool windowExists, bool windowActive, bool windowVisible);

// The size stored in the settings, made usable: whole pixels from the
// minimum size up to the available area; the default for a size that is not
// a number. The stored value itself is kept.
QSize usableSize(QSizeF stored, QSize available);

} // namespace SheetOpener

// Putting every window of the application away at once. The toggle's hide
// remembers what it hid so that SheetOpener::show() brings all of it back;
// going to the background forgets.
namespace AppHide {

// The application's windows on the screen; menus and tooltips do not count.
QList<QWidget*> visibleWindows();
void hide();
// Hides every visible window and forgets what the toggle remembered.
void hideAll();

} // namespace AppHide

// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

// One factor for every duration of the editor's animations and timed marks,
// 1 in the application. Tests make it small, or 0 to end every animation
// at once, so nothing waits through a fade.
namespace Motion {

double scale();
void setScale(double factor);
// `duration` × the factor, in whole milliseconds.
int ms(std::chrono::milliseconds duration);

} // namespace Motion

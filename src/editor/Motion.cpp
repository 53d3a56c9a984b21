// SPDX-License-Identifier: MIT
#include "editor/Motion.h"

#include <algorithm>
#include <cmath>

namespace {

// Scales durations by one shared factor that setScale() keeps from going negative.
double factor = 1;

} // namespace

namespace Motion {

double scale()
{
    return factor;
}

void setScale(double value)
{
    factor = std::max(0.0, value);
}

int ms(std::chrono::milliseconds duration)
{
    // Halves round away from zero: 5 ms at 0.5 gives 3.
    return int(std::lround(double(duration.count()) * factor));
}

} // namespace Motion

// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The application's own resources: "share/reckonette" beside the folder of
// the executable, in an install and in the build tree alike.
namespace Resources {

QString executablePath();
QString folder();

} // namespace Resources

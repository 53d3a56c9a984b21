// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

// The log lines of the engine, "reckonette.engine": script exceptions and
// the failures that nobody is shown.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)

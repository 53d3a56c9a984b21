// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

// The log lines of the app folder, "reckonette.app": failures that nobody
// is shown. The system log receives them (engine/LogSink.h).
Q_DECLARE_LOGGING_CATEGORY(lcApp)

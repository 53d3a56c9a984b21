// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

// The log lines of the settings folder, "reckonette.settings": failures that nobody
// is shown. The system log receives them (engine/LogSink.h).
Q_DECLARE_LOGGING_CATEGORY(lcSettings)

// SPDX-License-Identifier: MIT
#include "settings/Log.h"

Q_LOGGING_CATEGORY(lcSettings, "reckonette.settings")

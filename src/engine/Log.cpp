// SPDX-License-Identifier: MIT
#include "engine/Log.h"

Q_LOGGING_CATEGORY(lcEngine, "reckonette.engine")

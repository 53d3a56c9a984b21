// SPDX-License-Identifier: MIT
#include "app/Log.h"

Q_LOGGING_CATEGORY(lcApp, "reckonette.app")

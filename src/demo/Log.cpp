// SPDX-License-Identifier: MIT
#include "demo/Log.h"

Q_LOGGING_CATEGORY(lcDemo, "reckonette.demo")

// SPDX-License-Identifier: MIT
#include "terminal/Log.h"

Q_LOGGING_CATEGORY(lcTerminal, "reckonette.terminal")

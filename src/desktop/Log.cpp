// SPDX-License-Identifier: MIT
#include "Log.h"

Q_LOGGING_CATEGORY(lcDesktop, "reckonette.desktop")

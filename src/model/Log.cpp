// SPDX-License-Identifier: MIT
#include "model/Log.h"

Q_LOGGING_CATEGORY(lcModel, "reckonette.model")

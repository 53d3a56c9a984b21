// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CalcEngine.h"

namespace TestSupport {

// An engine that keeps its rates cache in `dataFolder` and never asks for
// fresh rates; `resourceFolder` empty means the staged calc.js.
inline EngineOptions offlineEngine(const QString& dataFolder, const QString& resourceFolder = {})
{
    EngineOptions options;
    options.dataFolder = dataFolder;
    options.resourceFolder = resourceFolder;
    options.ratesURL = QString();
    options.coinbaseURL = QString();
    return options;
}

} // namespace TestSupport

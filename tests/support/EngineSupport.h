// SPDX-License-Identifier: MIT
#pragma once

#include "engine/CalcEngine.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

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

// Puts the fixture script `name` in `resourceFolder` as the engine's calc.js.
inline bool stageScript(const QString& name, const QString& resourceFolder)
{
    return QFile::copy(fixture(name), QDir(resourceFolder).filePath(QStringLiteral("calc.js")));
}

} // namespace TestSupport

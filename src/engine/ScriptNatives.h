// SPDX-License-Identifier: MIT
#pragma once

#include <JavaScriptCore/JavaScript.h>

// Native functions that every context running the calculation script gets
// before the script itself runs.
namespace ScriptNatives {
void install(JSGlobalContextRef context);
}

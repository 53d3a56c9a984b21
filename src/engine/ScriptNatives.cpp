// SPDX-License-Identifier: MIT
#include "engine/ScriptNatives.h"

namespace ScriptNatives {

void install(JSGlobalContextRef)
{
}

} // namespace ScriptNatives

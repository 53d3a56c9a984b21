// SPDX-License-Identifier: MIT
#pragma once

#include "engine/JsString.h"
#include "engine/ScriptContext.h"

#include <QString>

#include <optional>

#include <JavaScriptCore/JavaScript.h>

class ScriptHost;

// How a sheet's questions are asked once it has asked a few: through the
// engine's interface, finding evaluate, checking it, calling it and reading
// each field of its reply is a dozen calls that each lock the engine and
// look their key up again, a tenth of the cost of a simple question. Here it
// is one call of a small script function, which first hands over the last
// answer when one waits. Made only after some questions: compiling it costs
// more than a few questions save.
class AskGlue {
public:
    // The function for `api`, called through `apply` (Reflect.apply as it
    // was before the script ran); nothing when it can't be made.
    static std::optional<AskGlue> make(ScriptHost& host, JSObjectRef apply, JSObjectRef api);

    // Asks the question, handing `answer` over to _ans first when there is
    // one (itself null or a value). Its reply as evaluate() reads it;
    // nothing when the call throws (logged).
    std::optional<ScriptContext::Reply> ask(ScriptHost& host, JSValueRef question, bool explaining,
                                            std::optional<std::optional<QString>> answer);

private:
    explicit AskGlue(JsProtected function) : m_function(std::move(function)) {}

    JsProtected m_function;
};

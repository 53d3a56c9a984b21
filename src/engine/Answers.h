// SPDX-License-Identifier: MIT
#pragma once

#include "engine/LineResult.h"

#include <QString>

#include <optional>

class ScriptContext;

// Asking the calculation script about one expression. On the engine's
// queue only, as every use of the script.
namespace Answers {

// One question, as the script answers it: an answer, an error, or nothing
// for a reply that is neither.
std::optional<LineResult> ask(const QString& question, ScriptContext& api);

// An expression read every way the script may answer it: "20 kg" as
// "20 kg in kg", the expression itself, a bare amount ("$1,200"), an
// amount behind a label ("Rent $1,200"). An answer when one of them gives
// one, else the script's error, else nothing.
std::optional<LineResult> answer(const QString& text, ScriptContext& api);

// The phrase that stands for "in this browser" in explanations.
QString replacementPhrase();

} // namespace Answers

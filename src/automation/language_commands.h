#pragma once

#include "automation/script_run.h"

namespace kiv {

// The words of the language itself: set, external, embed, if, goto and exit.
std::span<const ScriptCommand> LanguageCommands();

// The value of the condition `a op b`: "1" or "0". Numbers compare as numbers unless the
// left word names a "$$" variable; "^" tests whether the left value occurs in the right one.
QString EvalBool(const ScriptRun& run, const QString& a, const QString& op, const QString& b);

// Continues the run after the last line of the label; a missing label changes nothing.
void JumpTo(ScriptRun& run, const QString& label);

}  // namespace kiv

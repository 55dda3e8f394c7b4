#pragma once

#include "automation/script_run.h"

namespace kiv {

// The commands on variables, text, numbers, dates, files, the clipboard, programs, sounds
// and dialogs.
std::span<const ScriptCommand> ValueCommands();

}  // namespace kiv

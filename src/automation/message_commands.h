#pragma once

#include "automation/script_run.h"

namespace kiv {

// The commands that create, read, change, store, send and edit messages, and those on the
// settings of accounts.
std::span<const ScriptCommand> MessageCommands();

}  // namespace kiv

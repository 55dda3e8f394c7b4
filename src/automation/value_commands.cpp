#include "automation/value_commands.h"

namespace kiv {

std::span<const ScriptCommand> ValueCommands() { return {}; }

}  // namespace kiv

#include "automation/message_commands.h"

namespace kiv {

std::span<const ScriptCommand> MessageCommands() { return {}; }

}  // namespace kiv

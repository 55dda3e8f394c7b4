/*
 * Joins every value command group into one list.
 */
#include "automation/value_commands.h"
#include "automation/value_command_groups.h"

#include <vector>

namespace kiv {

std::span<const ScriptCommand> ValueCommands()
{
    // Built once on the first call and kept for the program's life, so the returned span stays
    // valid; commands keep the order of the groups listed.
    static const std::vector<ScriptCommand> commands = [] {
        std::vector<ScriptCommand> all;
        for (const auto group : {StringCommands(), LineCommands(), NumberCommands(), DateCommands(), FileCommands(),
                                 DesktopCommands()})
            all.insert(all.end(), group.begin(), group.end());
        return all;
    }();
    return commands;
}

}  // namespace kiv

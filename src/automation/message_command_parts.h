#pragma once

#include "automation/script_run.h"

namespace kiv {

// The parts of the message command table, one per file; MessageCommands() joins them.
std::span<const ScriptCommand> MessageObjectCommands();  // message_commands.cpp
std::span<const ScriptCommand> MessageFileCommands();    // message_file_commands.cpp
std::span<const ScriptCommand> HeaderCommands();         // header_commands.cpp
std::span<const ScriptCommand> BodyCommands();           // body_commands.cpp
std::span<const ScriptCommand> AccountCommands();        // account_commands.cpp
std::span<const ScriptCommand> SendCommands();           // send_message.cpp

// The message a command's only parameter names, after the checks of the usual rule:
// "<Name> needs 1 parameter", "Parameter for <Name> has to be a message variable (%var)".
TmsMessage& OnlyMessageParam(ScriptRun& run, const ScriptParams& params, const QString& name);

// "<Name> needs only 1 parameter", for the commands whose texts say so.
void CheckOnlyOne(const ScriptParams& params, const QString& name);

// A word that must name a string variable and one that must name a message, by position:
// "$v %m" commands.
TmsMessage& StringAndMessageParams(ScriptRun& run, const ScriptParams& params, const QString& name);

}  // namespace kiv

#pragma once

#include "common/tool_command.h"

class QIODevice;

namespace kiv {

// "account set" and "account list" on the accounts file of a data root. `input` is where
// --password-stdin reads the password from.
int RunAccountCommand(const QStringList& args, QIODevice& input, QTextStream& out, QTextStream& err);

// The same on the process's standard input.
int RunAccountTool(const QStringList& args, QTextStream& out, QTextStream& err);

inline constexpr ToolCommand kAccountCommand{
    "account",
    "  account set NAME KEY=VALUE... [--password-stdin]\n"
    "                            write keys of an account of accounts.ini, creating it when new;\n"
    "                            --password-stdin reads the POP password from one line of stdin\n"
    "  account list              one line per account: name, address, POP and SMTP server\n"
    "                            (both on the program's data folder, or on DIR after --home DIR)\n",
    &RunAccountTool};

}  // namespace kiv

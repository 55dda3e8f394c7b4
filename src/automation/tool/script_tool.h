#pragma once

#include "common/tool_command.h"

namespace kiv {

// "script run": runs a script of a data root on the console; input boxes read standard input.
int RunScriptTool(const QStringList& args, QTextStream& out, QTextStream& err);

inline constexpr ToolCommand kScriptCommand{
    "script",
    "  script run NAME [--message FILE]\n"
    "                            run Scripts/NAME.kiv of the data folder (or of DIR after --home DIR);\n"
    "                            with --message the script works on that message file, which is\n"
    "                            not written back. Message boxes print, input boxes read a line.\n"
    "                            Exit 0 when the script ended, 1 after a syntax error (its text\n"
    "                            on stderr), 3 when the input ended at an input box (aborted)\n",
    &RunScriptTool};

}  // namespace kiv

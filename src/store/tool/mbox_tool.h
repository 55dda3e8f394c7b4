/*
 * Registers the "mbox" tool command under that name, with RunMboxTool as its entry point and the
 * usage text RunMboxTool prints when the verb or argument count is wrong.
 */
#pragma once

#include "common/tool_command.h"

namespace kiv {

int RunMboxTool(const QStringList& args, QTextStream& out, QTextStream& err);

inline constexpr ToolCommand kMboxCommand{
    "mbox",
    "  mbox list FILE.mbx        one line per message: number, offset, length, status, from, subject\n"
    "  mbox show FILE.mbx N      the raw bytes of message N, separator line included\n"
    "  mbox append FILE.mbx      store the message read from stdin, updating index and state files\n"
    "  mbox reindex FILE.mbx     rebuild the .idx and .dat files and print the number of listed messages\n"
    "  mbox compress FILE.mbx    remove deleted messages from the file\n",
    &RunMboxTool};

}  // namespace kiv

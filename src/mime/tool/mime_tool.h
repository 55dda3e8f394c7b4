#pragma once

#include "common/tool_command.h"

namespace kiv {

// kivmail-tool mime parse FILE | mime convert FILE --attach-dir DIR [--account NAME]
int RunMimeTool(const QStringList& args, QTextStream& out, QTextStream& err);

inline constexpr ToolCommand kMimeToolCommand{
    "mime",
    "  mime parse FILE           what the decoder makes of a raw message, as JSON\n"
    "  mime convert FILE --attach-dir DIR [--account NAME]\n"
    "                            the stored form of a raw message; attachments saved into DIR\n",
    RunMimeTool,
};

}  // namespace kiv

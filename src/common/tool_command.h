#pragma once

#include <QStringList>
#include <QTextStream>

namespace kiv {

// One command group of kivmail-tool ("mbox", "mime", ...). `run` gets the arguments after
// the group name and returns the process exit code; errors go to `err`.
struct ToolCommand {
    const char* name;
    const char* usage;  // one line per sub-command, for --help
    int (*run)(const QStringList& args, QTextStream& out, QTextStream& err);
};

}  // namespace kiv

// kivmail-tool: the mail store and message library from the command line, for people who
// script their mail and for the benchmarks.
#include "common/tool_command.h"
#include "mime/tool/mime_tool.h"
#include "store/tool/mbox_tool.h"

#include <QCoreApplication>

#include <array>
#include <cstdio>

namespace {

constexpr std::array kCommands{kiv::kMboxCommand, kiv::kMimeToolCommand};

void PrintHelp(QTextStream& out)
{
    out << "Usage: kivmail-tool COMMAND ...\n\nCommands:\n";
    for (const kiv::ToolCommand& command : kCommands)
        out << command.usage;
    out << "  --help                    show this text\n";
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h")) {
        PrintHelp(out);
        return args.isEmpty() ? 2 : 0;
    }
    const QString group = args.takeFirst();
    for (const kiv::ToolCommand& command : kCommands) {
        if (group == QLatin1String(command.name))
            return command.run(args, out, err);
    }
    err << "kivmail-tool: unknown command \"" << group << "\"; try --help\n";
    return 2;
}

// kivmail-tool: the mail store and message library from the command line, for people who
// script their mail and for the benchmarks.
#include "automation/tool/script_tool.h"
#include "common/tool_command.h"
#include "mime/tool/mime_tool.h"
#include "store/tool/mbox_tool.h"
#include "transfer/tool/account_tool.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr std::array kCommands{kiv::kMboxCommand, kiv::kMimeToolCommand, kiv::kAccountCommand, kiv::kScriptCommand};

void PrintHelp(QTextStream& out)
{
    out << "Usage: kivmail-tool [--home DIR] COMMAND ...\n\nCommands:\n";
    for (const kiv::ToolCommand& command : kCommands)
        out << command.usage;
    out << "  --help                    show this text\n";
}

// "--home DIR" in front of the command belongs to the command: it moves behind its name.
QStringList LeadingHome(QStringList& args)
{
    qsizetype count = 0;
    if (args.value(0) == QLatin1String("--home"))
        count = std::min<qsizetype>(2, args.size());
    else if (args.value(0).startsWith(QLatin1String("--home=")))
        count = 1;
    const QStringList home = args.mid(0, count);
    args.remove(0, count);
    return home;
}

}  // namespace

int main(int argc, char* argv[])
{
    // The data folder is the program's own, as the desktop program names it.
    QCoreApplication::setApplicationName(QStringLiteral("KivMail"));
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    const QStringList home = LeadingHome(args);
    if (args.isEmpty() || args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h")) {
        PrintHelp(out);
        return args.isEmpty() ? 2 : 0;
    }
    const QString group = args.takeFirst();
    for (const kiv::ToolCommand& command : kCommands) {
        if (group == QLatin1String(command.name))
            return command.run(home + args, out, err);
    }
    err << "kivmail-tool: unknown command \"" << group << "\"; try --help\n";
    return 2;
}

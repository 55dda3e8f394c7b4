/*
 * Runs a named script of a data root from the console. RunScriptTool checks the arguments, then
 * Run builds a ScriptEngine over a ConsoleScriptHost with folders read from the root's
 * kivmail.ini, loads the script, reads the optional message file and runs the script on it. The
 * return value is the exit code: 0 when RunOnMessage returns true and 3 when it returns false. It
 * is 1, with the error text on err, after a ScriptSyntaxError, and 2 for bad arguments, a script
 * that cannot be read or an unreadable message file.
 */
#include "automation/tool/script_tool.h"

#include "automation/console_script_host.h"
#include "automation/script_engine.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/tool_data_root.h"

#include <QDir>
#include <QFile>

namespace kiv {
namespace {

constexpr int kSyntaxError = 1;
constexpr int kUsage = 2;
constexpr int kAborted = 3;

int Usage(QTextStream& err)
{
    err << "kivmail-tool: usage:\n" << kScriptCommand.usage;
    return kUsage;
}

// The folders of a data root as its settings file names them.
ScriptEnvironment EnvironmentOf(const QString& root)
{
    // The root is joined to file names with no separator put between, so it is expected to end in
    // one.
    const IniFile ini = IniFile::Load(root + QStringLiteral("kivmail.ini"));
    const auto folder = [&](const char* section, const char* key, const char* fallback) {
        return ExpandDir(ini.ReadString(QLatin1String(section), QLatin1String(key), QLatin1String(fallback)), root);
    };
    ScriptEnvironment environment;
    // The keys sit in different sections: AttachPath is read from Mail, the other folders from
    // Program.
    environment.mailFolder = folder("Program", "MailPath", "Mail\\");
    environment.attachFolder = folder("Mail", "AttachPath", "Attach\\");
    environment.addressFolder = folder("Program", "AddressPath", "Address\\");
    environment.scriptFolder = folder("Program", "ScriptPath", "Scripts\\");
    environment.sigFolder = folder("Program", "SigPath", "Signatures\\");
    environment.appFolder = root;
    environment.tempFolder = ExpandDir(QDir::tempPath(), QString());
    environment.settingsFile = root + QStringLiteral("kivmail.ini");
    environment.accountsFile = root + QStringLiteral("accounts.ini");
    return environment;
}

std::optional<TmsMessage> ReadMessageFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    TmsMessage message;
    message.LoadFromBytes(file.readAll());
    return message;
}

int Run(const QString& root, const QString& name, const QString& messageFile, QTextStream& err)
{
    ConsoleScriptHost host;
    ScriptEngine engine(host, EnvironmentOf(root));
    if (!engine.ReadScript(name)) {
        err << "kivmail-tool: no script " << engine.environment().scriptFolder << name << ".kiv\n";
        return kUsage;
    }
    // Without --message the script works on an empty message; only a message file that fails to
    // open leaves no message.
    std::optional<TmsMessage> message = messageFile.isEmpty() ? TmsMessage() : ReadMessageFile(messageFile);
    if (!message) {
        err << "kivmail-tool: cannot read " << messageFile << '\n';
        return kUsage;
    }
    try {
        return engine.RunOnMessage(name, *message, false) ? 0 : kAborted;
    } catch (const ScriptSyntaxError& error) {
        err << error.text() << '\n';
        return kSyntaxError;
    }
}

}  // namespace

int RunScriptTool(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const std::optional<QString> root = TakeDataRoot(args);
    if (!root || args.value(0) != u"run" || args.size() < 2 || args[1].isEmpty())
        return Usage(err);
    QString messageFile;
    // The only accepted shapes are "run NAME" and "run NAME --message FILE"; three arguments, or
    // four without --message third, are a usage error.
    if (args.size() == 4 && args[2] == u"--message")
        messageFile = args[3];
    else if (args.size() != 2)
        return Usage(err);
    (void)out;
    return Run(*root, args[1], messageFile, err);
}

}  // namespace kiv

// The commands that ask the desktop: clipboard, programs, sounds, waiting and dialogs.
#include "automation/input_box_request.h"
#include "automation/value_command_groups.h"
#include "common/ini_file.h"
#include "common/paths.h"

#include <QFileInfo>
#include <QProcess>
#include <array>

namespace kiv {

namespace {

// Raises a syntax error with the given text unless exactly one parameter was passed.
void RequireOne(const ScriptParams& params, const char* text)
{
    if (params.size() != 1)
        ScriptSyntax(QLatin1String(text));
}

void CopyToClipboard(ScriptRun& run, const ScriptParams& params)
{
    RequireOne(params, "CopyToClipboard only needs one string parameter ($var)");
    // Any parameter kind is accepted; its value is copied as text.
    run.host().CopyToClipboard(run.GetValue(params[0]));
}

void PasteFromClipboard(ScriptRun& run, const ScriptParams& params)
{
    RequireOne(params, "PasteFromClipboard only needs one string parameter ($var)");
    CheckKind(params, 0, VarKind::String, QStringLiteral("PasteFromClipboard"));
    run.DirectSet(params[0], run.host().ClipboardText());
}

// The program and its parameters: the parameters are split like a command line into
// separate arguments, and no shell ever sees them.
void Execute(ScriptRun& run, const ScriptParams& params)
{
    CheckRange(params, 1, 2, QStringLiteral("Execute needs one or two string parameters ($var)"));
    const QString program = run.GetValue(params[0]);
    // Example: parameters "\"my notes.txt\" -r" become the two arguments my notes.txt and -r.
    const QStringList arguments = params.size() > 1 ? QProcess::splitCommand(run.GetValue(params[1])) : QStringList();
    // An empty program name does nothing and sets no error; programs start in the mail folder.
    if (!program.isEmpty())
        run.host().Open(program, arguments, run.environment().mailFolder);
}

// The program's value is a command line, its parameters (when given) follow it.
void ExecuteAndWait(ScriptRun& run, const ScriptParams& params)
{
    CheckRange(params, 1, 2, QStringLiteral("ExecuteAndWait needs one or two string parameters ($var)"));
    QString command = run.GetValue(params[0]);
    if (params.size() > 1)
        command += QLatin1Char(' ') + run.GetValue(params[1]);
    // Example: program "tool --x" with parameters "a b" gives "tool --x a b", run as tool with the
    // arguments --x, a and b.
    const QStringList words = QProcess::splitCommand(command);
    if (!words.isEmpty())
        run.host().RunAndWait(words.first(), words.mid(1), run.environment().mailFolder);
}

void MessageBox(ScriptRun& run, const ScriptParams& params)
{
    RequireOne(params, "MessageBox needs only one string parameter ($var)");
    const QString text = run.GetValue(params[0]);
    // The beep sounds before the box appears.
    run.host().Beep();
    run.host().MessageBox(text, false);
}

void Beep(ScriptRun& run, const ScriptParams&) { run.host().Beep(); }

// "system" is the program's own sound, "user" the sound file of the settings, anything
// else a file name.
void PlaySound(ScriptRun& run, const ScriptParams& params)
{
    RequireOne(params, "PlaySound needs only one string parameter ($var)");
    const QString value = run.GetValue(params[0]);
    const QString choice = value.toLower();
    // An empty path asks the host for the program's own sound; "System" matches too, since the
    // choice is lower-cased.
    if (choice == u"system")
        return run.host().PlaySound(QString());
    QString named = value;
    QString path = run.ConvertPath(value);
    if (choice == u"user") {
        const QString settings = run.environment().settingsFile;
        named = IniFile::Load(settings).ReadString(QStringLiteral("Program"), QStringLiteral("SoundFile"), QString());
        // The sound file from the settings is expanded against the settings file's folder; a blank
        // setting leaves path empty and leads to the error below.
        path = named.trimmed().isEmpty() ? QString() : ExpandPath(named, QFileInfo(settings).path());
    }
    if (!path.isEmpty() && QFileInfo(path).isFile())
        run.host().PlaySound(path);
    else
        run.SetError(1025, QStringLiteral("Sound file not found: ") + QuotedPath(named));
}

void Wait(ScriptRun& run, const ScriptParams& params)
{
    RequireOne(params, "Wait only needs one integer parameter (#var)");
    const std::optional<qint32> seconds = ParseScriptInteger(run.GetValue(params[0]));
    // Zero, negative or unreadable values set no wait; the product is taken in 64 bits, since a
    // large second count times 1000 would overflow 32 bits.
    if (seconds && *seconds > 0)
        run.waitUntil = QDeadlineTimer(qint64(*seconds) * 1000);
}

void InputBox(ScriptRun& run, const ScriptParams& params)
{
    CheckRange(params, 2, 3, QStringLiteral("InputBox needs at least 2, and at most 3 parameters."));
    CheckFirstKind(params, VarKind::String, QStringLiteral("InputBox"));
    // The variable is created before the dialog, so it exists even when the answer is cancelled.
    run.CreateVar(params[0]);
    const QString prompt = run.GetValue(params[1]);
    const QString defaultText = params.size() > 2 ? run.GetValue(params[2]) : QString();
    const InputBoxRequest request = PrepareInputBox(prompt, defaultText, run.environment());
    const std::optional<QString> answer = run.host().InputBox(request.prompt, request.entries, request.text, request.selected);
    if (answer)
        run.DirectSet(params[0], *answer);
    else
        run.abort = true;
}

// Each lower-case name maps to its handler; DesktopCommands exposes this table as a span.
constexpr std::array kCommands{
    ScriptCommand{"copytoclipboard", CopyToClipboard},
    ScriptCommand{"pastefromclipboard", PasteFromClipboard},
    ScriptCommand{"execute", Execute},
    ScriptCommand{"executeandwait", ExecuteAndWait},
    ScriptCommand{"messagebox", MessageBox},
    ScriptCommand{"beep", Beep},
    ScriptCommand{"playsound", PlaySound},
    ScriptCommand{"wait", Wait},
    ScriptCommand{"inputbox", InputBox},
};

}  // namespace

std::span<const ScriptCommand> DesktopCommands() { return kCommands; }

}  // namespace kiv

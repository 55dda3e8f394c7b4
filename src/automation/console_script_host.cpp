/*
 * Stands in for the desktop when a script runs on the console: dialogs become text on standard
 * output, answers are read from standard input, and failures or refused features go to standard
 * error, each message flushed so it shows at once. Programs start as separate processes, and the
 * clipboard text lasts only as long as this object.
 */
#include "automation/console_script_host.h"

#include <QProcess>

namespace kiv {

ConsoleScriptHost::ConsoleScriptHost() : in_(stdin), out_(stdout), err_(stderr) {}

// Nothing waits for window events here; a run on the console stops with the process.
bool ConsoleScriptHost::ProcessEvents() { return false; }

void ConsoleScriptHost::Progress(int line, int total)
{
    (void)line;
    (void)total;
}

void ConsoleScriptHost::MessageBox(const QString& text, bool error)
{
    // Error boxes go to standard error, so they stay apart from ordinary output.
    QTextStream& stream = error ? err_ : out_;
    stream << text << '\n';
    stream.flush();
}

std::optional<QString> ConsoleScriptHost::InputBox(const QString& prompt, const QStringList& entries,
                                                   const QString& text, int selected)
{
    out_ << prompt << '\n';
    // Lists the choices, marking the selected index with "* "; with no entries only the prompt is
    // printed.
    for (qsizetype i = 0; i < entries.size(); ++i)
        out_ << (i == selected ? "* " : "  ") << entries[i] << '\n';
    if (!text.isEmpty())
        out_ << '[' << text << "] ";
    out_.flush();
    QString line;
    // readLineInto fails only at the end of input, and the empty optional tells the caller to
    // cancel; an empty line returns an empty string, not the shown text.
    if (!in_.readLineInto(&line))
        return std::nullopt;
    return line;
}

void ConsoleScriptHost::CopyToClipboard(const QString& text) { clipboard_ = text; }

QString ConsoleScriptHost::ClipboardText() { return clipboard_; }

void ConsoleScriptHost::Open(const QString& program, const QStringList& arguments, const QString& folder)
{
    if (!QProcess::startDetached(program, arguments, folder))
        err_ << "kivmail-tool: could not start " << program << '\n';
}

void ConsoleScriptHost::RunAndWait(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // Forwarded channels put the program's own output on this console; -1 waits with no time
    // limit.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1))
        err_ << "kivmail-tool: could not run " << program << '\n';
}

void ConsoleScriptHost::Beep() {}

void ConsoleScriptHost::PlaySound(const QString& path) { (void)path; }

void ConsoleScriptHost::RefreshMailboxes() {}

void ConsoleScriptHost::PrintMessage(const TmsMessage& message)
{
    (void)message;
    Unsupported("printing");
}

void ConsoleScriptHost::EditMessage(const TmsMessage& message)
{
    (void)message;
    Unsupported("editing a message");
}

void ConsoleScriptHost::SetEncryptionPassword(const QString& password)
{
    (void)password;
    Unsupported("the encryption password");
}

void ConsoleScriptHost::Log(int level, const QString& html)
{
    (void)level;
    // The level is ignored and the HTML is printed as it is.
    err_ << html << '\n';
    err_.flush();
}

void ConsoleScriptHost::DialUp() {}

void ConsoleScriptHost::HangUp() {}

void ConsoleScriptHost::Unsupported(const char* what)
{
    err_ << "kivmail-tool: " << what << " is not available on the console\n";
    err_.flush();
}

}  // namespace kiv

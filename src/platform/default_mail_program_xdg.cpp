/*
 * Makes this program the desktop's mailto handler. DesktopEntry builds an entry whose Exec line
 * runs the program path and the extra arguments. RegisterDefaultMailer writes that entry
 * atomically into the applications folder and then asks xdg-mime to make it the default.
 * CurrentHandler asks xdg-mime which entry handles mailto now, and IsThisProgram recognises this
 * program's entry by name. The prompt setting is read from and written to the native settings
 * store on every call, with nothing cached.
 */
#include "platform/default_mail_program_xdg.h"

#include "common/text_file.h"

#include <QDir>
#include <QProcess>
#include <QSettings>

#include <algorithm>

namespace kiv {
namespace {

// A run of xdg-mime that takes longer than this counts as failed and is killed.
constexpr int kToolTimeoutMs = 10000;
const char kMailtoScheme[] = "x-scheme-handler/mailto";

QSettings NativeSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KivMail"), QStringLiteral("KivMail"));
}

// One argument of an Exec line: quoted when it holds a reserved character, with the
// characters that stay special inside quotes escaped, and "%" doubled.
QString ExecArgument(const QString& argument)
{
    // Any of these characters makes the argument quoted: "/opt/my app" becomes "\"/opt/my app\"",
    // and a$b becomes "a\$b" in quotes.
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`=");
    QString text = argument;
    // Doubling comes first, so a literal percent sign is never read as a field code such as %u.
    text.replace(u'%', QLatin1String("%%"));
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return reserved.contains(c); }))
        return text;
    QString quoted = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

// Runs xdg-mime with an argument list (never through a shell) and gives its output; nothing
// when it cannot run or, unless `anyExitCode`, when it reports a failure.
std::optional<QString> RunXdgMime(const QStringList& arguments, bool anyExitCode, QString* error = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("xdg-mime"), arguments);
    // A crash or a time-out counts as not finished, whatever the exit code is.
    const bool finished = process.waitForFinished(kToolTimeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!finished || (!anyExitCode && process.exitCode() != 0)) {
        // A failure to start leaves no standard error to report, so a fixed text is given in its
        // place.
        if (error)
            *error = process.error() == QProcess::FailedToStart
                         ? QStringLiteral("xdg-mime could not be started")
                         : QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        // Stops a process that is still running after the time-out.
        process.kill();
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

}  // namespace

QString DesktopEntryName()
{
    return QStringLiteral("kivmail.desktop");
}

QString DesktopEntry(const QString& programPath, const QStringList& extraArguments)
{
    QStringList exec{ExecArgument(programPath)};
    for (const QString& argument : extraArguments)
        exec.append(ExecArgument(argument));
    // %u is appended after the escaping, so it stays the field code that the desktop fills with
    // the mailto link being opened.
    exec << QStringLiteral("/m") << QStringLiteral("%u");
    QString line = exec.join(u' ');
    // A line break would end the Exec key early, so such a command line is refused and the
    // function returns empty text.
    if (line.contains(u'\n') || line.contains(u'\r'))
        return QString();
    // The entry's own string escaping comes on top of the Exec quoting.
    line.replace(u'\\', QLatin1String("\\\\"));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=KivMail\n"
                          "Comment=Read and write e-mail\n"
                          "Exec=%1\n"
                          "MimeType=x-scheme-handler/mailto;\n"
                          "Categories=Network;Email;\n"
                          "Terminal=false\n")
        .arg(line);
}

XdgDefaultMailProgram::XdgDefaultMailProgram(const QString& programPath, const QStringList& extraArguments,
                                             const QString& applicationsFolder)
    : programPath_(programPath), extraArguments_(extraArguments), applicationsFolder_(applicationsFolder)
{
}

bool XdgDefaultMailProgram::PromptEnabled() const
{
    // When nothing has been stored yet, the prompt is offered.
    return NativeSettings().value(QStringLiteral("Mail/Prompt"), true).toBool();
}

void XdgDefaultMailProgram::SetPromptEnabled(bool on)
{
    NativeSettings().setValue(QStringLiteral("Mail/Prompt"), on);
}

std::optional<QString> XdgDefaultMailProgram::CurrentHandler() const
{
    // The output is kept whatever the exit code, so an empty output gives an empty string rather
    // than nothing.
    return RunXdgMime({QStringLiteral("query"), QStringLiteral("default"), QLatin1String(kMailtoScheme)}, true);
}

bool XdgDefaultMailProgram::IsThisProgram(const QString& handler) const
{
    // Any handler name that holds "kivmail" in any letter case matches, so the entry named by
    // DesktopEntryName is recognised.
    return handler.contains(QLatin1String("kivmail"), Qt::CaseInsensitive);
}

bool XdgDefaultMailProgram::RegisterDefaultMailer(QString* error)
{
    const QString entry = DesktopEntry(programPath_, extraArguments_);
    // Empty only when the command line held a line break.
    if (entry.isEmpty()) {
        *error = QStringLiteral("The program's path cannot be used in a desktop entry.");
        return false;
    }
    if (!QDir().mkpath(applicationsFolder_)) {
        *error = QStringLiteral("%1 could not be created.").arg(applicationsFolder_);
        return false;
    }
    // The entry has to be on disk before xdg-mime is told to use it.
    if (!WriteFileAtomically(QDir(applicationsFolder_).filePath(DesktopEntryName()), entry.toUtf8(), error))
        return false;
    // Succeeds only if xdg-mime exits normally with code 0; otherwise its error text goes into
    // *error.
    return RunXdgMime({QStringLiteral("default"), DesktopEntryName(), QLatin1String(kMailtoScheme)}, false, error)
        .has_value();
}

}  // namespace kiv

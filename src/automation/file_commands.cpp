// The commands on files and folders.
#include "automation/attachment_paths.h"
#include "automation/folder_listing.h"
#include "automation/value_command_groups.h"
#include "common/atomic_file.h"
#include "common/file_writes.h"
#include "common/text_file.h"

#include <QFile>
#include <QFileInfo>
#include <array>

namespace kiv {

namespace {

// The word is first turned into its value, then passed through the run's path conversion, so every
// command here resolves paths the same way.
QString FilePath(ScriptRun& run, const QString& word) { return run.ConvertPath(run.GetValue(word)); }

void OpenBody(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 2, VarKind::String, QStringLiteral("OpenBody"));
    run.CreateVar(params[0]);
    const QString path = FilePath(run, params[1]);
    QFile file(path);
    // The target is emptied before any check, so when the file is missing or cannot be read the
    // variable exists and is empty.
    run.DirectSet(params[0], QString());
    if (!file.exists())
        return FileNotFound(run, path);
    // A folder exists but cannot be read as a body, so it gets error 1020 rather than "not found".
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return run.SetError(1020, QStringLiteral("Could not open file: ") + QuotedPath(path));
    // The bytes are decoded as legacy text and their line endings are normalised before they are
    // stored.
    run.DirectSet(params[0], LineNormalised(DecodeLegacyText(file.readAll())));
}

bool AppendBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool written = WriteAllBytes(file.handle(), bytes.constData(), bytes.size());
    file.close();
    // The error is read after close, so a failure while closing also counts as a failed write.
    return written && file.error() == QFileDevice::NoError;
}

void SaveBody(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 2, VarKind::String, QStringLiteral("SaveBody"));
    // Unlike OpenBody, the source variable must already exist; SaveBody never creates it.
    if (!run.HasVar(params[0]))
        ScriptSyntax(QStringLiteral("Destination variable not previously declared"));
    const QString text = run.VarValue(params[0]);
    const QString path = FilePath(run, params[1]);
    // Splitting the text into script lines and joining them again sets the line endings in the
    // file.
    const QByteArray bytes = JoinScriptLines(ScriptLines(text)).toUtf8();
    const QString failed = QStringLiteral("Could not save to file: ") + QuotedPath(path);
    if (run.appendMode) {
        // An empty text in append mode writes nothing and is not an error, even when the file
        // could not be opened.
        if (!bytes.isEmpty() && !AppendBytes(path, bytes))
            run.SetError(1012, failed);
    } else if (!WriteFileAtomically(path, bytes)) {
        run.SetError(1014, failed);
    }
}

void AppendToFile(ScriptRun& run, const ScriptParams& params)
{
    if (params.size() != 1)
        ScriptSyntax(QStringLiteral("AppendToFile only needs one boolean parameter (AppendToFile &var/true/false)"));
    // The mode stays on the run and applies to every later SaveBody until it is set again.
    run.appendMode = StrToBool(run.GetValue(params[0]));
}

// A path taken from a message's attachment lines may only name a file in the attachment
// folder; anything else is treated as missing.
void DeleteFile(ScriptRun& run, const ScriptParams& params)
{
    if (params.size() != 1)
        ScriptSyntax(QStringLiteral("DeleteFile only needs one string parameter ($var)"));
    const QString path = FilePath(run, params[0]);
    const QFileInfo entry(path);
    // A broken symbolic link reports exists() as false, so isSymLink lets such a link be deleted
    // too.
    const bool present = entry.exists() || entry.isSymLink();
    // A path that the attachment lines hold must lie inside the attachment folder; any other path
    // is allowed.
    const bool allowed = !run.attachmentPaths.Contains(path) || InsideFolder(path, run.environment().attachFolder);
    if (!present || !allowed)
        return FileNotFound(run, path);
    QFile::remove(path);
}

void FileExists(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 2, VarKind::Boolean, QStringLiteral("FileExists"));
    run.CreateVar(params[0]);
    const QFileInfo entry(FilePath(run, params[1]));
    // A folder gives false, even though it exists.
    run.DirectSet(params[0], BoolToStr(entry.exists() && !entry.isDir()));
}

void FileSize(ScriptRun& run, const ScriptParams& params)
{
    CheckTarget(params, 2, VarKind::Integer, QStringLiteral("FileSize"));
    // The size is set to 0 first, so a missing file leaves 0 along with the not-found error.
    run.DirectSet(params[0], QStringLiteral("0"));
    const QString path = FilePath(run, params[1]);
    const QFileInfo named(path);
    const QFileInfoList found = MatchingEntries(named.path(), named.fileName(), kEveryFile, 1);
    if (found.isEmpty())
        return FileNotFound(run, path);
    run.DirectSet(params[0], QString::number(found.first().size()));
}

void DirList(ScriptRun& run, const ScriptParams& params)
{
    CheckRange(params, 2, 4, QStringLiteral("DirList needs at least 2 parameters"));
    CheckFirstKind(params, VarKind::String, QStringLiteral("DirList"));
    run.DirectSet(params[0], QString());
    const QString folder = FilePath(run, params[1]);
    // The default "*.*" takes every name.
    const QString mask = params.size() > 2 ? run.GetValue(params[2]) : QStringLiteral("*.*");
    // An attribute value that does not parse as an integer falls back to every file except
    // folders.
    const int attributes = params.size() > 3 ? ParseScriptInteger(run.GetValue(params[3])).value_or(kEveryFile)
                                             : kEveryFile;
    QStringList names;
    for (const QFileInfo& entry : MatchingEntries(folder, mask, attributes))
        names.append(entry.fileName());
    run.DirectSet(params[0], JoinScriptLines(names));
}

void RefreshMailboxes(ScriptRun& run, const ScriptParams&) { run.host().RefreshMailboxes(); }

// Lowercase command words mapped to their handlers; FileCommands hands this table out as a span.
constexpr std::array kCommands{
    ScriptCommand{"openbody", OpenBody},     ScriptCommand{"savebody", SaveBody},
    ScriptCommand{"appendtofile", AppendToFile}, ScriptCommand{"deletefile", DeleteFile},
    ScriptCommand{"fileexists", FileExists}, ScriptCommand{"filesize", FileSize},
    ScriptCommand{"dirlist", DirList},       ScriptCommand{"refreshmailboxes", RefreshMailboxes},
};

}  // namespace

std::span<const ScriptCommand> FileCommands() { return kCommands; }

}  // namespace kiv

/*
 * Records a subject or sender in a junk list file, makes sure the script reading that list exists,
 * and registers the script among those run on incoming mail. The steps run in this order and stop
 * at the first one that fails, leaving its reason in MadeScript::error.
 */
#include "automation/make_script.h"

#include "automation/builtin_scripts.h"
#include "automation/script_buttons.h"
#include "automation/script_lists.h"
#include "common/ini_file.h"
#include "common/text_file.h"
#include "store/mailbox_text.h"

#include <QFileInfo>

namespace kiv {
namespace {

const QString kIncoming = QStringLiteral("Incoming");

struct JunkList {
    QString file;
    QString script;
};

// Any kind but Subject selects the sender list.
JunkList ListOf(JunkKind kind)
{
    if (kind == JunkKind::Subject)
        return {QStringLiteral("junksubject.txt"), QStringLiteral("Junk Messages with Subject")};
    return {QStringLiteral("junksender.txt"), QStringLiteral("Junk Messages from Sender")};
}

// The whole file is read, the line is added at the end and the file is written again.
bool AppendLine(const QString& path, const QString& line, QString* error)
{
    QStringList lines = SplitLines(ReadTextFile(path).text);
    lines.append(line);
    return WriteTextFile(path, lines, error);
}

// The built-in script without its header line; its last line is the label its jumps end at.
bool CreateScript(const QString& path, const QString& name, QString* error)
{
    // mid(1) drops the built-in script's first line.
    return WriteTextFile(path, BuiltInScript(name).mid(1), error);
}

void AddIncoming(const QString& settingsFile, const QString& name, QString* error)
{
    // A name already listed leaves the settings untouched, so repeated calls add no duplicates.
    QStringList names = ReadScriptList(settingsFile, kIncoming);
    if (names.contains(name))
        return;
    names.append(name);
    IniFile settings = IniFile::Load(settingsFile);
    WriteScriptList(settings, kIncoming, names);
    // The settings file is saved with kOwnerOnly; a failure is only reported through `error`.
    settings.Save(settingsFile, error, kOwnerOnly);
}

}  // namespace

MadeScript MakeScript(JunkKind kind, const QString& text, const JunkFolders& folders)
{
    MadeScript made;
    const QString line = SingleLineText(text).trimmed();
    made.empty = line.isEmpty();
    const JunkList list = ListOf(kind);
    // The || stops at an empty line, so nothing is written then, and a failed append also ends the
    // run.
    if (made.empty || !AppendLine(folders.mail + list.file, line, &made.error))
        return made;
    const QString script = folders.scripts + list.script + QStringLiteral(".kiv");
    // An existing script is kept as it is, and scriptCreated stays false.
    if (!QFileInfo::exists(script)) {
        made.scriptCreated = CreateScript(script, list.script, &made.error);
        if (!made.scriptCreated)
            return made;
    }
    AddIncoming(folders.settingsFile, list.script, &made.error);
    return made;
}

}  // namespace kiv

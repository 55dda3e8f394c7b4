/*
 * Lists, locates and checks script files: each is a ".kiv" file in the script folder, and its name
 * without the extension is the script name.
 */
#include "automation/script_names.h"

#include <QDir>
#include <QFileInfo>

namespace kiv {

QStringList ScriptNames(const QString& scriptFolder)
{
    // Hidden files count as scripts too.
    QStringList names = QDir(scriptFolder).entryList({QStringLiteral("*.kiv")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    // Drops the last four characters, the extension.
    for (QString& name : names)
        name.chop(4);
    return names;
}

QString ScriptFile(const QString& scriptFolder, const QString& name)
{
    return scriptFolder + name + QStringLiteral(".kiv");
}

QStringList ExistingScripts(const QString& scriptFolder, const QStringList& names)
{
    QStringList existing;
    for (const QString& name : names)
        if (QFileInfo::exists(ScriptFile(scriptFolder, name)))
            existing.append(name);
    return existing;
}

bool IsValidScriptName(const QString& name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    // Each character is checked against the forbidden set; a name made only of blanks still
    // passes.
    return !name.isEmpty() && std::none_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); });
}

}  // namespace kiv

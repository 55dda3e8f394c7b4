#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

// The script names: every "*.kiv" entry of the script folder without its extension, in the
// order the folder listing gives them (not sorted).
QStringList ScriptNames(const QString& scriptFolder);

// The file of a script: scriptFolder + name + ".kiv" (the folder ends in a separator).
QString ScriptFile(const QString& scriptFolder, const QString& name);

// The names of a list whose script file exists, in their order.
QStringList ExistingScripts(const QString& scriptFolder, const QStringList& names);

// A script name a user may save under: not empty and without \ / : * ? " < > |.
bool IsValidScriptName(const QString& name);

}  // namespace kiv

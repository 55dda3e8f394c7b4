/*
 * Reads a script list from the settings file and runs each named script on one message, holding
 * back syntax errors until every script has run.
 */
#include "automation/script_lists.h"

#include "automation/script_engine.h"
#include "common/comma_text.h"
#include "common/ini_file.h"

namespace kiv {

QStringList ReadScriptList(const QString& settingsFile, const QString& key)
{
    return FromCommaText(IniFile::Load(settingsFile).ReadString(QStringLiteral("Scripts"), key, QString()));
}

void RunScriptList(ScriptEngine& engine, const QStringList& names, TmsMessage& message, bool incoming)
{
    // Only the first syntax error is kept; a false return from a script (refused, aborted,
    // missing) goes unreported.
    std::optional<ScriptSyntaxError> first;
    for (const QString& name : names) {
        try {
            engine.RunOnMessage(name, message, incoming);
        } catch (const ScriptSyntaxError& error) {
            if (!first)
                first = error;
        }
    }
    if (first)
        throw *first;
}

}  // namespace kiv

#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

class ScriptEngine;
class TmsMessage;

// The script names of a list of the settings file's [Scripts] section ("Incoming",
// "Outgoing"): comma text inside one more pair of double quotes. Read at the moment of use.
QStringList ReadScriptList(const QString& settingsFile, const QString& key);

// Runs each script on the message in list order. A syntax error in one script does not keep
// the others from running; the first one is raised again once all have run, so that the
// caller can log it.
void RunScriptList(ScriptEngine& engine, const QStringList& names, TmsMessage& message, bool incoming);

}  // namespace kiv

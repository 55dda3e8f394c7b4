#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

// The scripts the program brings along: one list of lines holding seven scripts, each
// beginning with its header line "{### " + name and running up to the next header line.
const QStringList& BuiltInScripts();

// The lines of one built-in script, its header line first; empty when there is none of
// that name (names compared exactly).
QStringList BuiltInScript(const QString& name);

// Writes every built-in script to scriptFolder + name + ".kiv" (the folder ends in a
// separator), each file beginning with its header line. False when a file could not be
// written; the others are still written.
bool SaveBuiltIn(const QString& scriptFolder);

}  // namespace kiv

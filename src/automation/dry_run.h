#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kiv {

class ScriptEngine;

// The "Debug" listing after a dry run, as two columns of equal length: each variable's name
// stands beside the first line of its value, with empty lines below it for the value's other
// lines; then each message variable with the value "<mail message>".
struct DebugListing {
    QStringList names;
    QStringList values;
};

struct DryRunResult {
    bool completed = false;              // false: refused or aborted
    std::optional<QString> syntaxError;  // the text of the syntax error that ended the run
    DebugListing listing;                // made also after a syntax error
};

// Runs the editor's lines as a real run without a message of its own: a script that names
// "%message" gets a new empty one. Nothing happens when a run is going on.
DryRunResult DryRun(ScriptEngine& engine, const QString& name, const QStringList& lines);

}  // namespace kiv

#pragma once

#include "automation/script_run.h"

#include <optional>

namespace kiv {

// The groups of commands that ValueCommands() joins, one file each.
std::span<const ScriptCommand> StringCommands();
std::span<const ScriptCommand> LineCommands();
std::span<const ScriptCommand> NumberCommands();
std::span<const ScriptCommand> DateCommands();
std::span<const ScriptCommand> FileCommands();
std::span<const ScriptCommand> DesktopCommands();

// Checks shared by these commands.

// Exactly `count` parameters, the first a variable of `kind`.
void CheckTarget(const ScriptParams& params, int count, VarKind kind, const QString& name);
// The first parameter a variable of `kind`, worded as for a command of several parameters.
void CheckFirstKind(const ScriptParams& params, VarKind kind, const QString& name);
// From `least` to `most` parameters, else a syntax error with `text`.
void CheckRange(const ScriptParams& params, int least, int most, const QString& text);

// The value of the variable a command writes, created empty when new.
QString TargetValue(ScriptRun& run, const QString& name);

// An integer parameter that gives a position, a count or a bound; when its value is not an
// integer, error 1210 is set and there is none.
std::optional<qint32> PositionValue(ScriptRun& run, const QString& word);

// The run-time error texts that several groups give.
QString QuotedPath(const QString& path);
void FileNotFound(ScriptRun& run, const QString& path);

}  // namespace kiv

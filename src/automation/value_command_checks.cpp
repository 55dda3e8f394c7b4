/*
 * Shared parameter checks, which raise script syntax errors, and run-time error helpers, which set
 * a numbered error on the run, for the value command groups.
 */
#include "automation/value_command_groups.h"

namespace kiv {

void CheckTarget(const ScriptParams& params, int count, VarKind kind, const QString& name)
{
    CheckCount(params, count, name);
    CheckKind(params, 0, kind, name);
}

void CheckFirstKind(const ScriptParams& params, VarKind kind, const QString& name)
{
    // CheckKind words its text after the number of parameters given; pad a lone one.
    CheckKind(params.size() > 1 ? params : ScriptParams{params.value(0), QString()}, 0, kind, name);
}

void CheckRange(const ScriptParams& params, int least, int most, const QString& text)
{
    // Both bounds are inclusive: with least 1 and most 3, one to three parameters pass.
    if (params.size() < least || params.size() > most)
        ScriptSyntax(text);
}

QString TargetValue(ScriptRun& run, const QString& name) { return run.VariableValue(run.CreateVar(name)); }

std::optional<qint32> PositionValue(ScriptRun& run, const QString& word)
{
    // On nullopt error 1210 is already set on the run, so a caller needs no error text of its own.
    const std::optional<qint32> value = ParseScriptInteger(run.GetValue(word));
    if (!value)
        run.SetError(1210, QStringLiteral("Non-integer parameter in integer variable"));
    return value;
}

QString QuotedPath(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

void FileNotFound(ScriptRun& run, const QString& path)
{
    run.SetError(1025, QStringLiteral("File not found: ") + QuotedPath(path));
}

}  // namespace kiv

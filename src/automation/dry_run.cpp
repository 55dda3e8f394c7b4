/*
 * Runs a script once in a fresh ScriptRun and returns whether it completed, any syntax error text,
 * and a listing of the variables and messages it left behind, with a status line shown during the
 * run and cleared afterwards.
 */
#include "automation/dry_run.h"

#include "automation/script_engine.h"

#include <QScopeGuard>

namespace kiv {

namespace {

void AddEntry(DebugListing& listing, const QString& name, const QString& value)
{
    QStringList lines = ScriptLines(value);
    if (lines.isEmpty())
        lines.append(QString());
    listing.names.append(name);
    // A value of several lines gets its name on the first row and empty names after it, keeping
    // names and values row for row; an empty value still takes one row.
    for (qsizetype i = 1; i < lines.size(); ++i)
        listing.names.append(QString());
    listing.values.append(lines);
}

DebugListing Listing(const ScriptRun& run)
{
    DebugListing listing;
    for (int i = 0; i < run.VariableCount(); ++i)
        AddEntry(listing, run.VariableName(i), run.VariableValue(i));
    for (const QString& name : run.MessageNames())
        AddEntry(listing, name, QStringLiteral("<mail message>"));
    return listing;
}

}  // namespace

DryRunResult DryRun(ScriptEngine& engine, const QString& name, const QStringList& lines)
{
    DryRunResult result;
    if (engine.running())
        return result;
    engine.host().ShowStatus(QStringLiteral("Press ESC to abort script ") + name + QStringLiteral("..."));
    const auto clearStatus = qScopeGuard([&] { engine.host().ShowStatus(QString()); });
    ScriptRun run(engine.host(), engine.environment());
    try {
        result.completed = engine.ParseScript(run, lines);
    } catch (const ScriptSyntaxError& error) {
        result.syntaxError = error.text();
    }
    // Built after a syntax error too, showing the variables set up to that point.
    result.listing = Listing(run);
    return result;
}

}  // namespace kiv

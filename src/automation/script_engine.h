#pragma once

#include "automation/script_run.h"

#include <QElapsedTimer>
#include <QHash>
#include <chrono>

namespace kiv {

class ScriptProgram;

// Runs scripts: one run at a time, on the UI thread. The entry points make a fresh run state
// for every run, so no variable outlives its run. Syntax errors (ScriptSyntaxError) end the
// run and reach the caller of the entry point; the run's own state is put back first.
class ScriptEngine {
public:
    ScriptEngine(ScriptHost& host, ScriptEnvironment environment);

    ScriptHost& host() { return host_; }
    const ScriptEnvironment& environment() const { return environment_; }
    // Folders and files for the runs that start from now on.
    void SetEnvironment(ScriptEnvironment environment) { environment_ = std::move(environment); }
    // A run is going on; any other run asked for meanwhile is refused.
    bool running() const { return running_; }

    // The run lets waiting events in (and notices Escape) at most this often, and at once
    // whenever a `wait` is pending or the run was aborted. Zero: after every line.
    void SetEventInterval(std::chrono::milliseconds interval) { eventInterval_ = interval; }

    // Words added to the language's own and the two command tables (a later word of the same
    // name replaces the earlier one).
    void AddCommands(std::span<const ScriptCommand> commands);

    // The lines of the script `name` (name + ".kiv" in the script folder); nothing when the
    // file does not exist.
    std::optional<QStringList> ReadScript(const QString& name) const;

    // Runs lines on a prepared run state. False when refused (a run is going on) or aborted.
    bool ParseScript(ScriptRun& run, const QStringList& lines);

    // Runs the script on a message; the message takes the changes the script made to
    // "%message". False when refused, aborted or when the script does not exist.
    bool RunOnMessage(const QString& name, TmsMessage& message, bool incoming);

private:
    void AddBuiltInVariables(ScriptRun& run) const;
    QString DefaultAccount() const;
    void Execute(ScriptRun& run, const ScriptProgram& program);
    bool EventsDue();
    bool LetEventsIn(ScriptRun& run);

    ScriptHost& host_;
    ScriptEnvironment environment_;
    QHash<QString, ScriptCommandRun> commands_;
    bool running_ = false;
    std::chrono::milliseconds eventInterval_{20};
    QElapsedTimer sinceEvents_;
    int linesSinceClock_ = 0;
};

}  // namespace kiv

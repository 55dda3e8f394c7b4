#pragma once

#include "automation/program_assistant_actions.h"
#include "automation/program_assistants.h"
#include "automation/script_engine.h"
#include "transfer/prepare_queued.h"

#include <QObject>
#include <memory>

namespace kiv {

class StartUp;
class TFrmMain;

// The program's one script engine and its assistants, and where they join the program: the
// command line's "/r", the incoming assistants and scripts of the mail checks and the outgoing
// ones of the sends. Folders and script lists are taken from the settings when a run starts.
// While a script runs, the checks and sends wait with their next message until it ends.
class ProgramScripts : public QObject {
    Q_OBJECT
public:
    // `log` takes the lines (HTML) that report an assistant's failure.
    ProgramScripts(TFrmMain& window, StartUp& startUp, std::unique_ptr<ScriptHost> host,
                   std::function<void(const QString& html)> log);
    ~ProgramScripts() override;

    ScriptEngine& engine() { return *engine_; }
    // The engine with the folders of the settings in force, unless a run is going on.
    ScriptEngine& Ready();
    ProgramAssistants& assistants() { return *assistants_; }
    bool ScriptRunning() const { return engine_->running(); }

    // [Scripts] Incoming, for the checks' settings.
    QStringList IncomingScripts() const;
    // The incoming (or outgoing) assistants on a message, in the folders of the settings in force.
    bool FilterMessage(TmsMessage& message, bool incoming, const QString& account);
    // What the check runner calls for each incoming script.
    void RunIncoming(const QString& name, TmsMessage& message, bool incoming);
    // The outgoing assistants and the scripts of [Scripts] Outgoing, for the queued send and
    // every immediate send.
    OutgoingHooks Hooks();
    // "/r NAME": the script runs on a new empty message; a syntax error is shown.
    void RunFromCommandLine(const QString& name);
    // The script runs on each of the rows of the open mailbox; a syntax error is shown.
    void RunOnSelected(const QString& name, const QList<int>& rows);

private:
    void ShowingSyntaxErrors(const std::function<void()>& run);
    ScriptEnvironment Environment() const;

    TFrmMain& window_;
    StartUp& startUp_;
    std::unique_ptr<ScriptHost> host_;
    std::unique_ptr<ScriptEngine> engine_;
    std::unique_ptr<ProgramAssistantActions> actions_;
    std::unique_ptr<ProgramAssistants> assistants_;
};

}  // namespace kiv

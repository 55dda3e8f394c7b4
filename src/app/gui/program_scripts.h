#pragma once

#include "automation/script_engine.h"
#include "transfer/prepare_queued.h"

#include <QObject>
#include <memory>

namespace kiv {

class StartUp;
class TFrmMain;

// The program's one script engine and where it joins the program: the command line's "/r",
// the incoming scripts of the mail checks and the outgoing scripts of the sends. Folders and
// script lists are taken from the settings when a run starts.
class ProgramScripts : public QObject {
    Q_OBJECT
public:
    ProgramScripts(TFrmMain& window, StartUp& startUp, std::unique_ptr<ScriptHost> host);
    ~ProgramScripts() override;

    ScriptEngine& engine() { return *engine_; }

    // [Scripts] Incoming, for the checks' settings.
    QStringList IncomingScripts() const;
    // What the check runner calls for each incoming script.
    void RunIncoming(const QString& name, TmsMessage& message, bool incoming);
    // The scripts of [Scripts] Outgoing, for the queued send and every immediate send.
    OutgoingHooks Hooks();
    // "/r NAME": the script runs on a new empty message; a syntax error is shown.
    void RunFromCommandLine(const QString& name);

private:
    ScriptEnvironment Environment() const;
    // The engine with the folders of the settings in force, unless a run is going on.
    ScriptEngine& Ready();

    TFrmMain& window_;
    StartUp& startUp_;
    std::unique_ptr<ScriptHost> host_;
    std::unique_ptr<ScriptEngine> engine_;
};

}  // namespace kiv

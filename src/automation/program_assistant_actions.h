#pragma once

#include "automation/assistant_run.h"

#include <functional>

namespace kiv {

class MailStore;
class ScriptEngine;

// The program's answers to assistants: copies go to the program's mail store, scripts run on
// its engine, failures go to `log`, and the engine's host lets window events in.
class ProgramAssistantActions : public AssistantActions {
public:
    ProgramAssistantActions(MailStore& store, ScriptEngine& engine, std::function<void(const QString&)> log);

    StoreResult Store(TmsMessage& message, const QString& mailbox, const StoreOptions& options) override;
    void RunScript(const QString& name, TmsMessage& message, bool incoming) override;
    void Log(const QString& text) override;
    void LetEventsIn() override;

private:
    MailStore& store_;
    ScriptEngine& engine_;
    std::function<void(const QString&)> log_;
};

}  // namespace kiv

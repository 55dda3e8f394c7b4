/*
 * Carries out what assistants ask of the program by passing each request on: storing goes to the
 * mail store, scripts to the engine, log text to the callback, and event handling to the engine's
 * host.
 */
#include "automation/program_assistant_actions.h"

#include "automation/script_engine.h"
#include "store/store_message_object.h"

namespace kiv {

ProgramAssistantActions::ProgramAssistantActions(MailStore& store, ScriptEngine& engine,
                                                 std::function<void(const QString&)> log)
    : store_(store), engine_(engine), log_(std::move(log))
{
}

StoreResult ProgramAssistantActions::Store(TmsMessage& message, const QString& mailbox, const StoreOptions& options)
{
    return StoreMessage(store_, message, mailbox, options);
}

void ProgramAssistantActions::RunScript(const QString& name, TmsMessage& message, bool incoming)
{
    engine_.RunOnMessage(name, message, incoming);
}

void ProgramAssistantActions::Log(const QString& text)
{
    // An empty callback is allowed; log text is then dropped.
    if (log_)
        log_(text);
}

// The answer to Escape is the scripts' affair; assistants only let the window breathe.
void ProgramAssistantActions::LetEventsIn()
{
    engine_.host().ProcessEvents();
}

}  // namespace kiv

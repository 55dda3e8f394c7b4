/*
 * Keeps one run per direction, built when first needed, and drops both whenever the lists change,
 * so the next message builds a fresh run.
 */
#include "automation/program_assistants.h"

namespace kiv {

ProgramAssistants::ProgramAssistants(QString filtersPath, QString mailerName, AssistantActions& actions)
    : lists_(std::move(filtersPath), std::move(mailerName)), actions_(actions)
{
    QObject::connect(&lists_, &AssistantLists::Changed, &lists_, [this] {
        incoming_.reset();
        outgoing_.reset();
    });
}

std::shared_ptr<AssistantRun> ProgramAssistants::RunOf(bool incoming)
{
    std::shared_ptr<AssistantRun>& run = incoming ? incoming_ : outgoing_;
    if (!run)
        run = std::make_shared<AssistantRun>(lists_.list(incoming), incoming, actions_);
    return run;
}

bool ProgramAssistants::FilterMessage(TmsMessage& message, bool incoming, const QString& account)
{
    // Held by value for the whole filter, so a reset of the member during the call leaves this run
    // alive.
    const std::shared_ptr<AssistantRun> run = RunOf(incoming);
    return run->FilterMessage(message, account);
}

}  // namespace kiv

#pragma once

#include "automation/assistant_lists.h"
#include "automation/assistant_run.h"

#include <memory>

namespace kiv {

class TmsMessage;

// The program's assistants: the two lists with their file, and a compiled run of each list
// made once after every change. A message is filtered by the run in force when it arrives,
// and the run is held until the message is done: a change meanwhile (by a script, or in the
// window while events are let in) counts from the next message on and never frees a rule in
// use.
class ProgramAssistants {
public:
    ProgramAssistants(QString filtersPath, QString mailerName, AssistantActions& actions);

    AssistantLists& lists() { return lists_; }

    // The incoming (or outgoing) assistants in list order; false when one stopped the run.
    bool FilterMessage(TmsMessage& message, bool incoming, const QString& account);

private:
    std::shared_ptr<AssistantRun> RunOf(bool incoming);

    AssistantLists lists_;
    AssistantActions& actions_;
    std::shared_ptr<AssistantRun> incoming_;
    std::shared_ptr<AssistantRun> outgoing_;
};

}  // namespace kiv

#pragma once

#include "automation/filters_file.h"
#include "store/mail_store.h"

#include <QString>
#include <QStringMatcher>

#include <vector>

namespace kiv {

class TmsMessage;

// What assistants do outside the message: store copies, run scripts, report failures and let
// waiting events in between two assistants.
class AssistantActions {
public:
    virtual ~AssistantActions() = default;
    virtual StoreResult Store(TmsMessage& message, const QString& mailbox, const StoreOptions& options) = 0;
    virtual void RunScript(const QString& name, TmsMessage& message, bool incoming) = 0;
    virtual void Log(const QString& text) = 0;
    virtual void LetEventsIn() {}
};

// One assistant made ready to run: the part to search, the search text folded when the
// search ignores case, and the action as a word of its own.
struct CompiledFilter {
    enum class Field { Subject, To, Cc, From, Body, Headers, Other };
    enum class Action { Copy, Move, Mark, Account, Script, Stop, None };

    Field field = Field::Other;
    QString headerName;
    int fieldSlot = 0;  // the same for the assistants of a run that search the same part
    QString searchText;
    QStringMatcher matcher;  // finds searchText
    Action action = Action::None;
    QString target;
    QString account;  // folded; empty (after trimming) for all accounts
    bool notFound = false;
    bool caseSensitive = false;
};

CompiledFilter CompileFilter(const TFilter& filter);

// Applies one assistant; false stops the run.
bool ProcessFilter(TmsMessage& message, const CompiledFilter& filter, const QString& account,
                   bool incoming, AssistantActions& actions);

// The action of an assistant that fired; false stops the run.
bool Perform(TmsMessage& message, const CompiledFilter& filter, bool incoming, AssistantActions& actions);

// A run of one assistant list over messages. The list is copied and compiled when the run
// is made, so changes to the lists while messages are processed (a script, the window
// during waiting events) cannot reach a rule in use; they take effect with the next run.
class AssistantRun {
public:
    AssistantRun(const std::vector<TFilter>& filters, bool incoming, AssistantActions& actions);

    // The assistants in list order; false when one stopped the run.
    bool FilterMessage(TmsMessage& message, const QString& account);

private:
    std::vector<CompiledFilter> filters_;
    int fieldSlots_ = 0;
    bool incoming_;
    AssistantActions& actions_;
};

}  // namespace kiv

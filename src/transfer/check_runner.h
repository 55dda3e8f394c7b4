#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include "transfer/check_stop.h"
#include "transfer/check_ui_host.h"

namespace kiv {

class CheckBridge;

// The UI-thread side of the mail checks: starts one worker per account and answers its
// calls through a CheckUiHost. It never waits for a worker: a worker still running when the
// runner goes is stopped and cut off from it, and ends on its own.
class CheckRunner : public QObject {
public:
    CheckRunner(MailStore& store, TaskRows& rows, CheckUiContext::AccountSource accounts,
                CheckRunnerSettings settings, QObject* parent = nullptr);
    ~CheckRunner() override;

    // Settings are taken by each run when it starts.
    void SetSettings(const CheckRunnerSettings& settings);
    void SetUnattended(bool unattended) { context_.unattended = unattended; }
    void SetPasswordPrompt(CheckUiContext::PasswordPrompt prompt) { context_.prompt = std::move(prompt); }
    void SetFilter(CheckUiContext::FilterSeam filter) { context_.filter = std::move(filter); }
    void SetScripts(CheckUiContext::ScriptSeam scripts) { context_.scripts = std::move(scripts); }
    void SetScriptRunning(CheckUiContext::ScriptRunningSeam running) { context_.scriptRunning = std::move(running); }

    // The task list's starter: a worker for the account, bound to its row, that connects
    // after `delaySeconds`. Stopping the row stops the worker; the row is finished when the
    // worker has ended.
    void Start(const QString& account, int row, int delaySeconds);
    int Running() const;

private:
    struct Worker {
        QPointer<CheckBridge> bridge;  // null once the worker has ended
        std::shared_ptr<CheckStop> stop;
    };

    CheckUiContext context_;
    QList<Worker> workers_;
    // The attachment names used by this runner's checks, for settings that bring none.
    std::shared_ptr<AttachmentNameMemory> usedNames_ = std::make_shared<AttachmentNameMemory>();
};

}  // namespace kiv

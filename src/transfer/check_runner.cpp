/*
 * Starts one worker thread per account check and tracks them. Each worker talks to the UI through
 * a CheckBridge wrapping a CheckUiHost over the shared context. Each entry in workers_ pairs the
 * bridge with the worker's stop handle. When a thread finishes, its task row is closed and its
 * bridge and thread are deleted later; entries whose bridge is gone count as finished.
 */
#include "transfer/check_runner.h"

#include "store/mail_store.h"
#include "transfer/check_mail.h"
#include "transfer/forwarding_check_host.h"
#include "transfer/task_rows.h"

namespace kiv {

CheckRunner::CheckRunner(MailStore& store, TaskRows& rows, CheckUiContext::AccountSource accounts,
                         CheckRunnerSettings settings, QObject* parent)
    : QObject(parent), context_{store, rows, std::move(accounts), {}, false, {}, {}, {}, {}} {
    SetSettings(settings);
}

void CheckRunner::SetSettings(const CheckRunnerSettings& settings) {
    context_.settings = settings;
    // When no usedNames is given, the runner's own usedNames_ is put in, so the runs started from
    // these settings share it.
    if (!context_.settings.attachments.usedNames) {
        context_.settings.attachments.usedNames = usedNames_;
    }
}

CheckRunner::~CheckRunner() {
    // Each worker whose bridge still exists is stopped and detached from its bridge, since the
    // runner does not wait for its thread.
    for (const Worker& worker : workers_) {
        if (worker.bridge) {
            worker.stop->Stop();
            worker.bridge->Detach();
        }
    }
    context_.store.ReleaseHeldCounts();  // of runs that will not finish
}

void CheckRunner::Start(const QString& account, int row, int delaySeconds) {
    auto* bridge = new CheckBridge(std::make_unique<CheckUiHost>(context_, account, row));
    auto* worker = new TCheckMail(std::make_unique<ForwardingCheckHost>(bridge), context_.settings.run, delaySeconds);
    const std::shared_ptr<CheckStop> stop = worker->StopHandle();
    // Drops entries whose bridge was already deleted, that is, of finished runs.
    workers_.removeIf([](const Worker& w) { return w.bridge.isNull(); });
    workers_.append({bridge, stop});
    // Stopping the task row sets this worker's stop.
    context_.rows.SetOwner(row, [stop] { stop->Stop(); });
    context_.rows.UpdateTask(row, QStringLiteral("Checking ") + account, 0,
                             delaySeconds > 0 ? QStringLiteral("Waiting to start...") : QStringLiteral("Starting..."));
    connect(worker, &QThread::finished, this, [this, row] { context_.rows.FinishTask(row); });
    connect(worker, &QThread::finished, bridge, &QObject::deleteLater);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

int CheckRunner::Running() const {
    int running = 0;
    for (const Worker& worker : workers_) {
        running += worker.bridge ? 1 : 0;
    }
    return running;
}

}  // namespace kiv

#pragma once

#include "transfer/dialogue_runner.h"
#include "transfer/out_queue.h"
#include "transfer/prepare_queued.h"
#include "transfer/send_dialogue.h"
#include "transfer/send_settings.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace kiv {

class MailStore;
class RunWindow;
class TaskRows;

// Sending the queued mail of the Out mailbox, the UI-thread side. Start reads Out, groups
// its messages by the session they need (server, port, security and account, in the order
// each first appears) and starts the SMTP dialogue on a worker. For each message the
// dialogue asks for, this side prepares it (assistants, scripts, attachments, private
// headers stripped), and files the copy of each sent message in Sent. At the end the
// sent messages leave Out. Every call here runs on the UI thread, which never waits for
// the worker.
class QueuedSendRun : public QObject, private SendHost {
    Q_OBJECT

public:
    QueuedSendRun(MailStore& store, TaskRows& rows, RunWindow& window, AccountLookup accounts,
                  std::function<SendSettings()> settings, QObject* parent = nullptr);
    ~QueuedSendRun() override;

    void SetHooks(OutgoingHooks hooks) { hooks_ = std::move(hooks); }
    // Direct runs the dialogue on the calling thread (tests, the command-line tool).
    void SetDialogueMode(DialogueRunner::Mode mode) { runner_.SetMode(mode); }

    // False when nothing was started: a run is going, or there is no Out mailbox file.
    // An automatic run shows no hints.
    bool Start(bool automatic);
    // The activity window's Stop and "Cancel Operation": ends the run after the current step.
    void Stop();
    bool running() const { return running_; }

Q_SIGNALS:
    void ended();

private:
    struct Planned {
        QueuedEntry entry;
        std::optional<SmtpRoute> route;  // from the headers as queued
    };
    struct Current {
        int id = 0;
        QueuedEntry entry;
        TmsMessage copy;
        bool deleted = false;
        bool hasAttachments = false;
        SmtpRoute route;
        QString subject;
    };

    std::optional<OutgoingItem> Next() override;
    bool ScriptRunning() override { return hooks_.ScriptRunning(); }
    bool Progress(int id, int percent, qint64 bytes) override;
    void Report(const DialogueEvent& event) override;
    void LoginFailed(const QString& error, bool canceled);
    void SendFailed(const QString& error, bool canceled);

    void Begin();
    bool LoadQueue();
    void PlanInGroups(const std::vector<QueuedEntry>& entries);
    std::optional<OutgoingItem> Prepare(int id, const Planned& planned);
    std::optional<Account> AccountNamed(const QString& name);
    bool RouteFailed(const SmtpRoute& route) const;
    void NoteCancelled();
    void FileCopy(Current& current);
    void RemoveSentFromOut();
    void Finish();
    void Hint(const QString& text);
    void SetRow(int percent, const QString& status);
    int OverallPercent(int part) const;

    MailStore& store_;
    TaskRows& rows_;
    RunWindow& window_;
    AccountLookup accounts_;
    std::function<SendSettings()> readSettings_;
    OutgoingHooks hooks_;

    // The state of one run.
    SendSettings settings_;
    bool running_ = false;
    bool silent_ = false;
    bool errors_ = false;
    bool stopRequested_ = false;
    bool canceled_ = false;  // noted in the log
    int row_ = -1;
    OutQueue out_;
    std::vector<Planned> plan_;
    size_t next_ = 0;
    int sentCount_ = 0;
    int failedCount_ = 0;
    std::optional<Current> current_;
    std::vector<QueuedEntry> leaving_;  // sent and filed (or deleted by the assistants)
    QSet<QString> failedSessions_;  // session keys of routes whose login failed
    QHash<QString, std::optional<Account>> accountCache_;
    QStringList log_;
    std::shared_ptr<SmtpDialogue> dialogue_;
    UiThreadSendHost forwarder_{this, *this};
    DialogueRunner runner_{this, DialogueRunner::Mode::Thread};  // last: it goes first
};

}  // namespace kiv

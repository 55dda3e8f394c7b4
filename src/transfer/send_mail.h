#pragma once

#include "transfer/dialogue_runner.h"
#include "transfer/prepare_queued.h"
#include "transfer/send_dialogue.h"
#include "transfer/send_settings.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace kiv {

class MailStore;
class TaskRows;

// What an immediate send needs of the program.
struct SendMailServices {
    MailStore& store;
    TaskRows& rows;
    AccountLookup accounts;
    OutgoingHooks hooks;
    SendSettings settings;
};

// Sends one message from the composer at once, the SMTP dialogue on a worker thread and
// everything else on the UI thread: the outgoing assistants and scripts, reading the
// account, filing the message in Sent, or in Out when the server could not be reached or
// the send was stopped before logging in (so that it joins the queue). A message that fails
// after the login stays only with the composer. Several may run at once.
class TSendMail : public QObject, private SendHost {
    Q_OBJECT

public:
    // Called at the end with whether the send failed (the composer's send-failed flag).
    using FinishSending = std::function<void(bool failed)>;

    // `row` is the activity row the composer added for this send.
    TSendMail(const TmsMessage& message, int row, FinishSending finish, SendMailServices services,
              QObject* parent = nullptr);
    ~TSendMail() override;

    void SetDialogueMode(DialogueRunner::Mode mode) { runner_.SetMode(mode); }
    void Start();
    // The row's Stop: ends the dialogue; never waits.
    void Stop();

Q_SIGNALS:
    void ended(bool failed);

private:
    std::optional<OutgoingItem> Next() override;
    bool ScriptRunning() override { return services_.hooks.ScriptRunning(); }
    bool Progress(int id, int percent, qint64 bytes) override;
    void Report(const DialogueEvent& event) override;

    void Status(const QString& text, int percent = 0);
    void NoteFailure(const QString& error, bool canceled);
    void File(const QString& mailbox);
    void Finish();

    TmsMessage message_;
    int row_;
    FinishSending finish_;
    SendMailServices services_;
    bool handedOver_ = false;
    bool deleted_ = false;
    bool hasAttachments_ = false;  // "X-Attachments:" was present
    bool failed_ = false;
    QString account_;  // "X-Account:", or the default account
    SmtpRoute route_;
    QStringList log_;
    std::shared_ptr<SmtpDialogue> dialogue_;
    UiThreadSendHost forwarder_{this, *this};
    DialogueRunner runner_{this, DialogueRunner::Mode::Thread};  // last: it goes first
};

}  // namespace kiv

#pragma once

#include "mime/message.h"
#include "net/smtp_client.h"
#include "transfer/smtp_route.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <optional>

namespace kiv {

// One message handed to the SMTP dialogue, prepared on the UI thread.
struct OutgoingItem {
    int id = 0;  // the UI side's own key for the message
    SmtpRoute route;
    TmsMessage message;  // as it goes on the wire
};

// What happened in the dialogue, for the UI side's log, row and filing.
struct DialogueEvent {
    enum class Kind {
        LoggingIn,     // route: the session about to start
        LoginFailed,   // id: the message that needed it; error, canceled
        Sending,       // id
        Sent,          // id
        SendFailed,    // id; error, canceled
        LoggingOff,    // route: the session ending
        LogoffFailed,  // error
    };
    Kind kind;
    int id = 0;
    SmtpRoute route;
    QString error;
    bool canceled = false;
};

// What the SMTP dialogue of a send run asks of the UI thread. Everything but the dialogue
// itself happens there: preparing each message, filing it, the task row, the log.
class SendHost {
public:
    virtual ~SendHost() = default;

    // The next message to send, or nothing when the run is over (also after a stop).
    virtual std::optional<OutgoingItem> Next() = 0;
    // True while a script runs on the UI thread: Next would meet it, so the message waits.
    virtual bool ScriptRunning() { return false; }
    // Progress of the message's data; false when the run's task was stopped.
    virtual bool Progress(int id, int percent, qint64 bytes) = 0;
    virtual void Report(const DialogueEvent& event) = 0;
};

// Sends every call of the dialogue to the UI thread that owns `context` (see CallOnThreadOf):
// a blocking queued call from a worker, a direct call on the UI thread itself. While a script
// runs there, Next waits on the worker and asks again until the script has ended.
class UiThreadSendHost : public SendHost {
public:
    UiThreadSendHost(QObject* context, SendHost& inner) : context_(context), inner_(inner) {}

    std::optional<OutgoingItem> Next() override;
    bool Progress(int id, int percent, qint64 bytes) override;
    void Report(const DialogueEvent& event) override;

private:
    QObject* context_;
    SendHost& inner_;
};

// The SMTP dialogue of a send run: asks for each message in turn, logs in when the message
// needs another session than the open one (once per server, port, security and account as
// long as the messages come grouped), sends it, and logs off at the end. Run belongs to one
// thread; Stop may be called from any thread and never waits.
class SmtpDialogue {
public:
    explicit SmtpDialogue(int timeOut = 0);

    void Run(SendHost& host);
    void Stop();
    bool Stopped() const { return stopped_.load(); }

private:
    bool EnsureSession(SendHost& host, const OutgoingItem& item);
    void SendItem(SendHost& host, OutgoingItem& item);
    void EndSession(SendHost& host);

    TmsASMTPClient client_;
    std::optional<SmtpRoute> session_;
    std::atomic<bool> stopped_{false};
};

}  // namespace kiv

/*
 * Runs the SMTP side of a send on a worker thread and relays its questions to the UI thread.
 * SmtpDialogue::Run asks the host for one item at a time, logs in only when the item needs a
 * session other than the open one, sends, and logs off at the end. Every host call reports an
 * event, asks for progress, or takes the next item. UiThreadSendHost makes each of these calls on
 * the thread of its context object through CallOnThreadOf. Stop may come from another thread: it
 * sets stopped_ and cancels the client, which the loop and the send both check.
 */
#include "transfer/send_dialogue.h"

#include "common/ui_thread_call.h"
#include "net/errors.h"
#include "net/smtp_message.h"

#include <QThread>

namespace kiv {
namespace {

constexpr unsigned long kScriptWaitMs = 50;  // between two tries while a script runs

}  // namespace

std::optional<OutgoingItem> UiThreadSendHost::Next()
{
    // The check and the taking happen in one call, so that no script can start in between.
    using Answer = std::optional<std::optional<OutgoingItem>>;  // nothing: a script runs
    for (;;) {
        // The outer optional is empty while a script runs, and the worker tries again after
        // kScriptWaitMs. An empty inner optional means there are no more messages.
        Answer answer = CallOnThreadOf(context_, [this]() -> Answer {
            if (inner_.ScriptRunning())
                return std::nullopt;
            return inner_.Next();
        });
        if (answer)
            return std::move(*answer);
        QThread::msleep(kScriptWaitMs);
    }
}

bool UiThreadSendHost::Progress(int id, int percent, qint64 bytes)
{
    return CallOnThreadOf(context_, [&] { return inner_.Progress(id, percent, bytes); });
}

void UiThreadSendHost::Report(const DialogueEvent& event)
{
    CallOnThreadOf(context_, [&] { inner_.Report(event); });
}

SmtpDialogue::SmtpDialogue(int timeOut)
{
    // A time-out of zero or less keeps the client's own setting.
    if (timeOut > 0)
        client_.SetTimeOut(timeOut);
}

void SmtpDialogue::Stop()
{
    stopped_ = true;
    client_.Cancel();
}

void SmtpDialogue::Run(SendHost& host)
{
    // A message whose login or send failed does not end the loop; only a stop or the host's lack
    // of a further item does. The session is always ended and the client closed afterwards.
    while (!stopped_) {
        std::optional<OutgoingItem> item = host.Next();
        if (!item)
            break;
        if (EnsureSession(host, *item))
            SendItem(host, *item);
    }
    EndSession(host);
    client_.Close();
}

// Logs in unless the open session is the one the message needs; false when that failed.
bool SmtpDialogue::EnsureSession(SendHost& host, const OutgoingItem& item)
{
    // The session is reused only when it is the same one and the connection is still open.
    if (session_ && session_->SameSession(item.route) && client_.IsOpen())
        return true;
    EndSession(host);
    // After a stop, no new connection is made; the message is reported as a cancelled login
    // failure.
    if (stopped_) {
        host.Report({DialogueEvent::Kind::LoginFailed, item.id, item.route, EmsCanceledError().Message(), true});
        return false;
    }
    host.Report({DialogueEvent::Kind::LoggingIn, item.id, item.route, {}, false});
    item.route.ApplyTo(client_);
    try {
        client_.Login();
    } catch (const EmsException& error) {
        client_.Close();
        host.Report({DialogueEvent::Kind::LoginFailed, item.id, item.route, error.Message(),
                     stopped_ || dynamic_cast<const EmsCanceledError*>(&error)});
        return false;
    }
    // session_ is set only after a successful login, so a failed login leaves no session to reuse.
    session_ = item.route;
    return true;
}

void SmtpDialogue::SendItem(SendHost& host, OutgoingItem& item)
{
    host.Report({DialogueEvent::Kind::Sending, item.id, item.route, {}, false});
    int lastPercent = -1;
    // The host hears only of changes in percent. When it answers false, Stop cancels the client,
    // so the sending fails as cancelled.
    client_.OnTransferProgress = [&](int percent, qint64 bytes, qint64) {
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        if (!host.Progress(item.id, percent, bytes))
            Stop();
    };
    const auto fail = [&](const QString& text, bool canceled, bool sessionGoesOn) {
        // The progress handler is cleared before the report, so it cannot run again after this
        // item's locals are gone.
        client_.OnTransferProgress = nullptr;
        if (!sessionGoesOn) {
            client_.Close();  // the session is broken; the next message logs in again
            session_.reset();
        }
        host.Report({DialogueEvent::Kind::SendFailed, item.id, item.route, text, canceled});
    };
    try {
        if (stopped_)
            throw EmsCanceledError();
        SendMessage(client_, item.message);
        client_.OnTransferProgress = nullptr;
        host.Report({DialogueEvent::Kind::Sent, item.id, item.route, {}, false});
    } catch (const EmsServerError& error) {
        // A server's refusal of one message leaves the connection usable, so the session stays
        // open for the next message.
        fail(error.Message(), stopped_, true);
    } catch (const EmsException& error) {
        fail(error.Message(), stopped_ || dynamic_cast<const EmsCanceledError*>(&error), false);
    } catch (const std::exception& error) {
        fail(QString::fromUtf8(error.what()), stopped_, false);
    }
}

void SmtpDialogue::EndSession(SendHost& host)
{
    if (!session_)
        return;
    const SmtpRoute route = *session_;
    // session_ is cleared first, so a second call returns at once. A closed connection is not
    // reported as logging off.
    session_.reset();
    if (!client_.IsOpen())
        return;
    host.Report({DialogueEvent::Kind::LoggingOff, 0, route, {}, false});
    try {
        client_.Quit();
    } catch (const EmsException& error) {
        client_.Close();
        // The host is told, but the messages of this session have already been sent.
        host.Report({DialogueEvent::Kind::LogoffFailed, 0, route, error.Message(), false});
    }
}

}  // namespace kiv

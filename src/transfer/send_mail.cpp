/*
 * Runs one immediate send: Start builds the log heading, makes the row's Stop end this send,
 * creates an SmtpDialogue and hands runner_ both its Run, reached through forwarder_, and Finish.
 * The dialogue calls back through forwarder_ into Next, Progress and Report. Next gives out the
 * message once, after the hooks and the route choice, and Report turns each dialogue event into
 * row status, log lines and filing in Sent or Out. Finish writes the log, finishes the row, calls
 * finish_ with failed_ and emits ended on a queued call.
 */
#include "transfer/send_mail.h"

#include "store/mail_store.h"
#include "store/store_message_object.h"
#include "transfer/message_identity.h"
#include "transfer/send_texts.h"
#include "transfer/task_rows.h"

namespace kiv {
namespace {

const QString kCaption = QStringLiteral("Sending message");
const QString kNoServer = QStringLiteral("SMTP server not entered - press F7 to enter it (e64)");

QString Bold(const QString& text)
{
    // The text is HTML-escaped and made a bold list item; the <li> is left open, as in the other
    // log lines.
    return QStringLiteral("<li><b>") + text.toHtmlEscaped() + QStringLiteral("</b>");
}

// The full path of a file attached from disk (its name is cut to 255 characters).
QString AttachedPath(const TmsAttItem& item)
{
    // An empty SourcePath falls back to FileName.
    return item.SourcePath.isEmpty() ? item.FileName : item.SourcePath;
}

// The files attached to a message become its attachment lines again, as a queued message
// keeps them; the text's type follows what is left.
void AttachmentsToLines(TmsMessage& message)
{
    TmsAttList kept;
    for (const TmsAttItem& item : message.Attachments) {
        // Only files whose name part starts with "_alt." (any case) stay attachments; every other
        // file becomes a body line such as Attachment Converted: "C:\dir\a.pdf".
        if (FileNamePart(item.FileName).startsWith(QStringLiteral("_alt."), Qt::CaseInsensitive))
            kept.Add(item);
        else
            message.Body.append(QStringLiteral("Attachment Converted: \"") + AttachedPath(item) + u'"');
    }
    message.Attachments = kept;
    // While any attachment is kept, the content type is left as it was; it is reset only when none
    // are left.
    if (kept.Count() > 0)
        return;
    // Only the first two body lines are searched; value() yields an empty string past the end, so
    // an empty or one-line body gives text/plain.
    const bool html = message.Body.value(0).contains(QStringLiteral("<html>"), Qt::CaseInsensitive) ||
                      message.Body.value(1).contains(QStringLiteral("<html>"), Qt::CaseInsensitive);
    message.SetContentType(html ? QStringLiteral("text/html") : QStringLiteral("text/plain"));
}

}  // namespace

TSendMail::TSendMail(const TmsMessage& message, int row, FinishSending finish, SendMailServices services,
                     QObject* parent)
    : QObject(parent), message_(message), row_(row), finish_(std::move(finish)), services_(std::move(services))
{
}

TSendMail::~TSendMail()
{
    // Stop does not wait; the dialogue object stays alive for as long as the worker's task holds
    // its own shared pointer.
    Stop();
}

void TSendMail::Start()
{
    // The heading opens a <ul> that Finish closes.
    log_ = {RunHeading(QStringLiteral("Sending mail"), services_.settings.dateFormat)};
    services_.rows.SetOwner(row_, [this] { Stop(); });
    Status(QStringLiteral("Starting..."));
    dialogue_ = std::make_shared<SmtpDialogue>(services_.settings.timeOut);
    // The task captures a copy of dialogue_, so the dialogue lives on even after Finish resets
    // dialogue_.
    runner_.Start([dialogue = dialogue_, host = &forwarder_] { dialogue->Run(*host); }, [this] { Finish(); });
}

void TSendMail::Stop()
{
    // dialogue_ is null before Start and after Finish, and Stop does nothing then.
    if (dialogue_)
        dialogue_->Stop();
}

// The one message: assistants and scripts, the account's route, private headers stripped.
std::optional<OutgoingItem> TSendMail::Next()
{
    // One message per run: the second call returns nothing, and that ends the run.
    if (handedOver_)
        return std::nullopt;
    handedOver_ = true;
    const QString account = GetHeader(message_.Headers, QStringLiteral("X-Account")).trimmed();
    QStringList errors;
    // A hook may delete the message, and deleted_ then keeps it out of Sent. The errors come in
    // pairs of action and text.
    deleted_ = RunOutgoingHooks(message_, account, services_.hooks, &errors);
    // Only whole pairs are logged; with 3 entries one pair is logged and the last entry is
    // dropped.
    for (qsizetype i = 0; i + 1 < errors.size(); i += 2)
        log_ << QStringLiteral("<li>Encountered error while ") + errors[i] + u':' << Bold(errors[i + 1]);
    account_ = account.isEmpty() ? services_.settings.defaultAccount : account;
    const std::optional<Account> record =
        account_.isEmpty() || !services_.accounts ? std::nullopt : services_.accounts(account_);
    const RouteChoice choice =
        ChooseRoute(GetHeader(message_.Headers, QStringLiteral("X-SMTP")), record, services_.settings.defaultServer);
    // The X-Account, X-SMTP and X-Attachments values are all read before the private headers are
    // removed.
    hasAttachments_ = !GetRawHeader(message_.Headers, QStringLiteral("X-Attachments")).isEmpty();
    RemovePrivateHeaders(message_);
    EnsureDateAndMessageId(message_);
    if (const QString refused = RefusedServerLine(choice); !refused.isEmpty())
        log_ << refused;
    // Without any server the failure is logged, the message is filed in Out, and the run ends
    // without a login.
    if (!choice.route) {
        NoteFailure(kNoServer, false);
        File(QStringLiteral("Out"));
        return std::nullopt;
    }
    route_ = *choice.route;
    // The id is 0 because the run has one message; Report and Progress do not read it.
    return OutgoingItem{0, route_, message_};
}

void TSendMail::Report(const DialogueEvent& event)
{
    using Kind = DialogueEvent::Kind;
    // The row status shows the subject as it is; the log line at 212 escapes it.
    const QString sending = QStringLiteral("Sending mail \"") + message_.Subject + u'"';
    switch (event.kind) {
    case Kind::LoggingIn:
        Status(QStringLiteral("Logging in..."));
        log_ << QStringLiteral("<li>Logging into <b>") + event.route.HostText().toHtmlEscaped() + QStringLiteral("</b> server...");
        return;
    case Kind::LoginFailed:  // not sent: the message joins the queue
        NoteFailure(event.error, event.canceled);
        File(QStringLiteral("Out"));
        return;
    case Kind::Sending:
        Status(sending);
        log_ << QStringLiteral("<li>Sending mail \"") + message_.Subject.toHtmlEscaped() + u'"';
        return;
    case Kind::Sent:
        // A sent message goes to Sent unless a hook deleted it.
        if (!deleted_)
            File(QStringLiteral("Sent"));
        return;
    // A failure after the login files nothing, but it still marks the send failed.
    case Kind::SendFailed:
        NoteFailure(event.error, event.canceled);
        return;
    case Kind::LoggingOff:
        // Logging off shows the row at 100 percent.
        Status(QStringLiteral("Logging off..."), 100);
        log_ << QStringLiteral("<li>Logging off...");
        return;
    case Kind::LogoffFailed:
        log_ << Bold(event.error);  // the message went out and is filed: the send did not fail
        return;
    }
}

bool TSendMail::Progress(int, int percent, qint64)
{
    // StopSlot clears running before it calls the owner's stop, so the next progress call returns
    // false and the dialogue stops.
    if (!services_.rows.IsRunning(row_))
        return false;
    Status(QStringLiteral("Sending mail \"") + message_.Subject + u'"', percent);
    return true;
}

void TSendMail::Status(const QString& text, int percent)
{
    // The caption is always kCaption; only the status text and percent change.
    services_.rows.UpdateTask(row_, kCaption, percent, text);
}

void TSendMail::NoteFailure(const QString& error, bool canceled)
{
    // failed_ is never cleared, so any failure during the run makes finish_ and ended report true.
    failed_ = true;
    log_ << (canceled ? QStringLiteral("<li>Operation cancelled.<br>") : Bold(error));
}

// The message as sent, with its attachments as lines and the server and account it went
// through, into Sent, or into Out to wait for the next queued run.
void TSendMail::File(const QString& mailbox)
{
    // Only a copy is converted and given headers; message_ keeps its attachments.
    TmsMessage filed = message_;
    AttachmentsToLines(filed);
    // route_ still has an empty host when no route was found (the Out case in Next), and X-SMTP is
    // then left untouched.
    if (!route_.host.isEmpty())
        ReplaceHeader(filed, QStringLiteral("X-SMTP"), route_.HostText());
    if (!account_.isEmpty())
        ReplaceHeader(filed, QStringLiteral("X-Account"), account_);
    StoreOptions options;
    options.hasAttachments = hasAttachments_;
    const StoreResult stored = StoreMessage(services_.store, filed, mailbox, options);
    // A store failure is logged in bold; a store that fell back to In logs its note as a plain
    // line.
    if (!stored.ok)
        log_ << Bold(stored.error);
    else if (stored.fellBackToIn)
        log_ << QStringLiteral("<li>") + stored.error.toHtmlEscaped();
}

void TSendMail::Finish()
{
    // This closes the <ul> that RunHeading opened.
    log_ << QStringLiteral("</ul><br>");
    services_.rows.AppendRunLog(log_);
    services_.rows.FinishTask(row_);
    // After the reset, Stop, including the one in the destructor, does nothing.
    dialogue_.reset();
    if (finish_)
        finish_(failed_);
    // The signal is queued, so its receivers run only after Finish has returned; failed_ is
    // captured by value.
    QMetaObject::invokeMethod(this, [this, failed = failed_] { Q_EMIT ended(failed); }, Qt::QueuedConnection);
}

}  // namespace kiv

#include "moc_send_mail.cpp"

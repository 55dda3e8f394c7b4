/*
 * Sends the messages of the Out mailbox through an SMTP dialogue on a worker, answering it on the
 * UI thread. Start compresses and scans Out, then orders its messages so that those needing the
 * same session follow each other. The dialogue then asks Next for each message in turn; Prepare
 * reads its current bytes and builds the send version and the Sent copy, and Report files the copy
 * once the send succeeded. A login refusal marks its session as failed, and later messages of that
 * session are skipped and stay in Out. Finish removes the sent messages from Out by their numbers
 * at that time and writes the run's log.
 */
#include "transfer/queued_send_run.h"

#include "store/mail_store.h"
#include "store/store_message_object.h"
#include "transfer/run_window.h"
#include "transfer/send_texts.h"
#include "transfer/task_rows.h"

#include <QFileInfo>

namespace kiv {
namespace {

const QString kOutName = QStringLiteral("Out");
const QString kSentName = QStringLiteral("Sent");
const QString kCaption = QStringLiteral("Sending queued messages");
const QString kNoOutFile = QStringLiteral("Out mailbox is empty -\nnothing to send (e61)");
const QString kOutEmpty = QStringLiteral("Out mailbox is empty -\nnothing to send (e63)");
const QString kNoServer = QStringLiteral("SMTP server not entered -\npress F7 to enter it (e64)");
const QString kCancelled = QStringLiteral("Cancelled!");

// The hint's text as a log line: its line break becomes a blank.
QString AsLogLine(QString hint)
{
    return QStringLiteral("<li>") + hint.replace(QStringLiteral("-\n"), QStringLiteral("- "));
}

}  // namespace

// Nothing runs until Start, which calls the settings function again for each run.
QueuedSendRun::QueuedSendRun(MailStore& store, TaskRows& rows, RunWindow& window, AccountLookup accounts,
                             std::function<SendSettings()> settings, QObject* parent)
    : QObject(parent),
      store_(store),
      rows_(rows),
      window_(window),
      accounts_(std::move(accounts)),
      readSettings_(std::move(settings))
{
}

QueuedSendRun::~QueuedSendRun()
{
    // Stop only asks the dialogue to end. runner_, the last member declared, is destroyed before
    // the others.
    Stop();
}

bool QueuedSendRun::Start(bool automatic)
{
    if (running_)
        return false;
    // An automatic run shows no hints, and it does not count an empty Out as an error.
    silent_ = automatic;
    settings_ = readSettings_ ? readSettings_() : SendSettings();
    const std::optional<MailboxLocation> out = store_.Locate(kOutName);
    if (!out || !QFileInfo::exists(out->mbx())) {
        Hint(kNoOutFile);
        return false;
    }
    // out_ is bound to the file's path again on every run.
    out_ = OutQueue(out->mbx());
    Begin();
    // Begin runs first so that the log has its heading even when nothing is sent. With nothing to
    // send, Finish runs at once, and Start still returns true: a run began and ended.
    if (!LoadQueue()) {
        Finish();
        return true;
    }
    window_.SetRunProgress(0, true);
    window_.SetStatusText(QStringLiteral("Sending queued messages..."));
    // The task row exists only once there is something to send; otherwise row_ stays -1 and Finish
    // adds no FinishTask call.
    row_ = rows_.AddTask(kCaption);
    rows_.SetOwner(row_, [this] { Stop(); });
    dialogue_ = std::make_shared<SmtpDialogue>(settings_.timeOut);
    // The worker's callable holds its own shared_ptr to the dialogue, so the dialogue stays alive
    // after Finish resets dialogue_. Finish is passed as the runner's second callable.
    runner_.Start([dialogue = dialogue_, host = &forwarder_] { dialogue->Run(*host); }, [this] { Finish(); });
    return true;
}

void QueuedSendRun::Begin()
{
    // The same object serves run after run, so every piece of run state is reset here.
    running_ = true;
    errors_ = stopRequested_ = canceled_ = false;
    sentCount_ = failedCount_ = 0;
    row_ = -1;
    plan_.clear();
    next_ = 0;
    current_.reset();
    leaving_.clear();
    failedSessions_.clear();
    accountCache_.clear();
    window_.SetBusyLook(true);
    log_ = {RunHeading(QStringLiteral("Sending queued messages"), settings_.dateFormat)};
}

// Compresses Out and plans its messages; false when there is nothing to send.
bool QueuedSendRun::LoadQueue()
{
    // Out is compressed before the scan; when compression fails, the scan is skipped and
    // compression's error text is logged instead.
    const CompressResult compressed = store_.CompressMailboxNamed(kOutName);
    QString error = compressed.error;
    const std::optional<std::vector<QueuedEntry>> entries =
        compressed.ok ? out_.Scan(&error) : std::nullopt;
    if (!entries) {
        // Messages marked deleted may still be in the file: sending them is not safe.
        log_ << QStringLiteral("<li><b>") + error.toHtmlEscaped() + QStringLiteral("</b>");
        errors_ = true;
        return false;
    }
    if (entries->empty()) {
        // An empty Out only writes a log line on an automatic run. A manual run shows the hint and
        // sets errors_, so Finish brings up the log page.
        if (silent_) {
            log_ << QStringLiteral("<li>Out mailbox is empty, no messages sent.");
        } else {
            Hint(kOutEmpty);
            log_ << AsLogLine(kOutEmpty);
            errors_ = true;
        }
        return false;
    }
    PlanInGroups(*entries);
    return true;
}

// One session per server, port, security and account: the messages are ordered by the
// session their headers ask for, sessions in the order they first appear.
void QueuedSendRun::PlanInGroups(const std::vector<QueuedEntry>& entries)
{
    // Example: entries A (session s1), B (s2), C (s1) are planned as A, C, B. All entries with no
    // route share the empty key and form one group. Within a group, the order in the file is kept.
    QHash<QString, size_t> groupOfSession;
    std::vector<std::vector<Planned>> groups;
    for (const QueuedEntry& entry : entries) {
        const QString name = entry.account.isEmpty() ? settings_.defaultAccount : entry.account;
        const std::optional<SmtpRoute> route = ChooseRoute(entry.smtp, AccountNamed(name), settings_.defaultServer).route;
        const QString key = route ? route->SessionKey() : QString();
        const auto found = groupOfSession.constFind(key);
        const size_t group = found != groupOfSession.constEnd() ? *found : groups.size();
        if (group == groups.size()) {
            groupOfSession.insert(key, group);
            groups.emplace_back();
        }
        groups[group].push_back({entry, route});
    }
    for (std::vector<Planned>& group : groups)
        plan_.insert(plan_.end(), group.begin(), group.end());
}

std::optional<Account> QueuedSendRun::AccountNamed(const QString& name)
{
    // The cache is keyed by the lower-case name, so "Work" and "work" give the first lookup's
    // result. An empty name, or no lookup function, gives nothing, and that is cached as well.
    const QString key = name.toLower();
    const auto cached = accountCache_.constFind(key);
    if (cached != accountCache_.constEnd())
        return *cached;
    const std::optional<Account> account = name.isEmpty() || !accounts_ ? std::nullopt : accounts_(name);
    accountCache_.insert(key, account);
    return account;
}

bool QueuedSendRun::RouteFailed(const SmtpRoute& route) const
{
    return failedSessions_.contains(route.SessionKey());
}

std::optional<OutgoingItem> QueuedSendRun::Next()
{
    // Called once per message the dialogue asks for. Each call moves next_ on, skipping failed
    // sessions and messages Prepare refused, until one item is ready or the plan ends. Returning
    // nothing ends the dialogue's loop.
    while (next_ < plan_.size()) {
        // The row stops running when it is cancelled from its own control, and that is treated
        // like Stop.
        if (stopRequested_ || !rows_.IsRunning(row_)) {
            NoteCancelled();
            return std::nullopt;
        }
        // The item's id is its index in plan_, which OverallPercent uses.
        const int id = static_cast<int>(next_);
        const Planned& planned = plan_[next_++];
        SetRow(OverallPercent(0), QStringLiteral("Preparing message..."));
        if (planned.route && RouteFailed(*planned.route))
            continue;  // its server refused the login: the message waits in Out
        if (std::optional<OutgoingItem> item = Prepare(id, planned))
            return item;
    }
    return std::nullopt;
}

std::optional<OutgoingItem> QueuedSendRun::Prepare(int id, const Planned& planned)
{
    // The bytes are read now, not at planning time, because Out may have changed while the earlier
    // messages were sent.
    const std::optional<QByteArray> stored = out_.Read(planned.entry);
    if (!stored) {
        log_ << QStringLiteral("<li><b>A queued message is no longer in the Out box.</b>");
        return std::nullopt;
    }
    PreparedMessage prepared = PrepareQueued(*stored, hooks_, settings_.attachments);
    log_ << prepared.notes;
    const QString name = prepared.account.isEmpty() ? settings_.defaultAccount : prepared.account;
    // The route is chosen again from the prepared headers, since the hooks may have changed
    // "X-SMTP:" or "X-Account:"; the planned route only set the order.
    const RouteChoice choice = ChooseRoute(prepared.smtpServer, AccountNamed(name), settings_.defaultServer);
    // Without a route the message is skipped and stays in Out, because it never reaches leaving_.
    if (!choice.route) {
        Hint(kNoServer);
        log_ << AsLogLine(kNoServer);
        return std::nullopt;
    }
    if (const QString refused = RefusedServerLine(choice); !refused.isEmpty())
        log_ << refused;
    // The route chosen after the hooks may belong to a session that already failed its login.
    if (RouteFailed(*choice.route))
        return std::nullopt;
    window_.SetStatusText(prepared.statusText);
    // current_ must be set before the item goes to the dialogue: LoginFailed, SendFailed, Progress
    // and the Sent report all read it.
    current_ = Current{id, planned.entry, std::move(prepared.copy), prepared.deleted, !prepared.attachments.isEmpty(),
                       *choice.route, prepared.send.Subject};
    return OutgoingItem{id, *choice.route, std::move(prepared.send)};
}

void QueuedSendRun::Report(const DialogueEvent& event)
{
    switch (event.kind) {
    case DialogueEvent::Kind::LoggingIn: {
        const QString text = QStringLiteral("Logging into ") + event.route.HostText().toHtmlEscaped() +
                             QStringLiteral(" SMTP server...");
        log_ << QStringLiteral("<li>") + text;
        SetRow(OverallPercent(0), text);
        return;
    }
    case DialogueEvent::Kind::LoginFailed:
        LoginFailed(event.error, event.canceled);
        return;
    case DialogueEvent::Kind::Sending:
        Progress(event.id, 0, 0);
        return;
    case DialogueEvent::Kind::Sent:
        // The copy is filed before current_ is cleared, because FileCopy takes it from current_.
        ++sentCount_;
        FileCopy(*current_);
        current_.reset();
        return;
    case DialogueEvent::Kind::SendFailed:
        SendFailed(event.error, event.canceled);
        return;
    case DialogueEvent::Kind::LoggingOff:
        log_ << QStringLiteral("<li>Logging off...");
        // Logging off happens after the last message, so the row shows 100.
        SetRow(100, QStringLiteral("Logging off..."));
        return;
    case DialogueEvent::Kind::LogoffFailed:
        return;  // the messages are sent; a refused QUIT changes nothing
    }
}

void QueuedSendRun::LoginFailed(const QString& error, bool canceled)
{
    window_.SetStatusText(QStringLiteral("Error sending mail"));
    if (canceled) {
        NoteCancelled();
    } else {
        // The route comes from current_, which Prepare set for the message that needed this login.
        log_ << QStringLiteral("<li>Could not connect to ") + current_->route.HostText().toHtmlEscaped() +
                    QStringLiteral(" SMTP server<br><b>") + error.toHtmlEscaped() + QStringLiteral("</b><br>");
        errors_ = true;
        // Only a real refusal marks the session key; a cancelled login marks nothing. Later
        // messages with this key are skipped by Next and Prepare.
        failedSessions_.insert(current_->route.SessionKey());
    }
    current_.reset();
}

bool QueuedSendRun::Progress(int, int percent, qint64 bytes)
{
    // Returning false makes the dialogue call Stop, which cancels the transfer.
    if (!rows_.IsRunning(row_))
        return false;
    // Bytes are shown in whole kilobytes: 5000 bytes show as "4k".
    SetRow(OverallPercent(percent), QStringLiteral("Sending message \"") + current_->subject + QStringLiteral("\", ") +
                                        QString::number(bytes / 1024) + QStringLiteral("k"));
    return true;
}

// The copy goes into Sent with the server and account it went through; when it cannot be
// filed anywhere, the message stays in Out, so that it is not lost.
void QueuedSendRun::FileCopy(Current& current)
{
    // A message the hooks marked deleted was sent, but it leaves Out without being filed.
    if (current.deleted) {
        leaving_.push_back(current.entry);
        return;
    }
    TmsMessage& copy = current.copy;
    // A copy with no status letters is filed as read ("R").
    if (StatusLetters(copy).isEmpty())
        ReplaceHeader(copy, QStringLiteral("Status"), QStringLiteral("R"));
    // The copy records the host and account the message actually went through, which may differ
    // from the headers it was queued with.
    ReplaceHeader(copy, QStringLiteral("X-SMTP"), current.route.HostText());
    if (!current.route.account.isEmpty())
        ReplaceHeader(copy, QStringLiteral("X-Account"), current.route.account);
    StoreOptions options;
    options.hasAttachments = current.hasAttachments;
    const StoreResult stored = StoreMessage(store_, copy, kSentName, options);
    // When the store filed the copy in In instead of Sent, the message still leaves Out, and the
    // store's text is logged.
    if (stored.ok) {
        leaving_.push_back(current.entry);
        if (stored.fellBackToIn)
            log_ << QStringLiteral("<li>") + stored.error.toHtmlEscaped();
        return;
    }
    errors_ = true;
    log_ << QStringLiteral("<li>The message \"") + current.subject.left(60).toHtmlEscaped() +
                QStringLiteral("\" was sent, but could not be filed in Sent:")
         << QStringLiteral("<li><b>") + stored.error.toHtmlEscaped() + QStringLiteral("</b>")
         << QStringLiteral("<li>Message left in Out box.");
}

void QueuedSendRun::SendFailed(const QString& error, bool canceled)
{
    window_.SetStatusText(QStringLiteral("Error sending message"));
    // A cancelled send counts neither as failed nor as an error.
    if (canceled) {
        NoteCancelled();
    } else {
        ++failedCount_;
        errors_ = true;
        log_ << QStringLiteral("<li>Error while sending message \"") + current_->subject.left(60).toHtmlEscaped() +
                    QStringLiteral("\":")
             << QStringLiteral("<li><b>") + error.toHtmlEscaped() + QStringLiteral("</b>")
             << QStringLiteral("<li>Message left in Out box.");
    }
    current_.reset();
}

void QueuedSendRun::NoteCancelled()
{
    // canceled_ keeps the cancel line to one per run, however many steps notice the stop.
    if (canceled_)
        return;
    canceled_ = true;
    window_.SetStatusText(kCancelled);
    log_ << QStringLiteral("<li>Operation cancelled.");
}

void QueuedSendRun::Stop()
{
    if (!running_)
        return;
    // Next sees the flag before it takes the next message. The dialogue's Stop cancels the client,
    // so a transfer under way ends too.
    stopRequested_ = true;
    if (dialogue_)
        dialogue_->Stop();
}

void QueuedSendRun::RemoveSentFromOut()
{
    if (leaving_.empty())
        return;
    // NumbersNow gives the numbers the sent messages have in Out now, since Out may have changed
    // during the run. Entries no longer in it are left out.
    const CompressResult removed = store_.CompressMailboxNamed(kOutName, out_.NumbersNow(leaving_));
    // A removal the user cancelled is not counted as an error.
    if (!removed.ok && !removed.cancelled) {
        errors_ = true;
        log_ << QStringLiteral("<li><b>") + removed.error.toHtmlEscaped() + QStringLiteral("</b>");
    }
}

void QueuedSendRun::Finish()
{
    log_ << SendSummary(sentCount_, failedCount_);
    // The removal may add error lines, so it runs before the list is closed and the log is
    // appended.
    RemoveSentFromOut();
    log_ << QStringLiteral("</ul><br>");
    rows_.AppendRunLog(log_);
    if (errors_) {
        window_.ShowLogPage();
        window_.SetStatusText(QStringLiteral("Error occurred, check the error log."));
        if (settings_.errorsToFront)
            window_.ShowActivityWindow(true);
    } else {
        window_.SetStatusText(QString());
    }
    window_.SetRunProgress(0, false);
    if (row_ >= 0)
        rows_.FinishTask(row_);
    window_.SetBusyLook(false);
    dialogue_.reset();
    running_ = false;
    // The signal is queued, so its receivers run after Finish has returned; running_ is already
    // false by then, so a receiver may call Start again.
    QMetaObject::invokeMethod(this, &QueuedSendRun::ended, Qt::QueuedConnection);
}

void QueuedSendRun::Hint(const QString& text)
{
    if (!silent_)
        window_.ShowHint(text);
}

void QueuedSendRun::SetRow(int percent, const QString& status)
{
    rows_.UpdateTask(row_, kCaption, percent, status);
    window_.SetRunProgress(percent, true);
}

// The run's overall percentage while the current message has done `part` per cent.
int QueuedSendRun::OverallPercent(int part) const
{
    const int count = static_cast<int>(plan_.size());
    const int index = current_ ? current_->id : static_cast<int>(next_ > 0 ? next_ - 1 : 0);
    // Example: with 4 planned messages, id 2 and part 50 give 2*100/4 + 50/4 = 50 + 12 = 62.
    return count == 0 ? 0 : index * 100 / count + part / count;
}

}  // namespace kiv

#include "moc_queued_send_run.cpp"

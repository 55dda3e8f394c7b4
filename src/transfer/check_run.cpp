/*
 * Runs one account's POP3 check from start to end and builds its HTML run log. Execute reads the
 * account, logs in, then walks the server's messages in order. For each one, leave-on-server
 * records, size limits and address filters set a download/remove decision. Downloaded messages go
 * to the host for processing and are batched in StoredBatch; they are deleted and recorded only
 * after their files are flushed. The flags stillActive_, canceled_ and errorSeen_ carry the run's
 * state through every step: once stillActive_ turns false, no further message is examined. End
 * detaches the client, writes the records back and hands the log to the host.
 */
#include "transfer/check_run.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QThread>
#include <cmath>

#include "mime/header_routines.h"
#include "mime/mime_errors.h"
#include "net/errors.h"
#include "net/spilling_buffer.h"
#include "net/temp_file_stream.h"
#include "store/mailbox_text.h"
#include "transfer/los_file.h"

namespace kiv {

namespace {

constexpr int kSleepTime = 10;  // milliseconds on every tenth pass, with TimeSlice on
constexpr unsigned long kScriptWaitMs = 50;  // between two tries while a script runs
constexpr qint64 kKilobyte = 1024;
constexpr double kSecondsPerDay = 86400.0;

const QString kDamagedNote = QStringLiteral(
    "KivMail encountered a problem while downloading/decoding this message, \r\n"
    "portions of this message may be missing. \r\n"
    "Message has not been deleted from the server.");

QString Esc(const QString& text) {
    return text.toHtmlEscaped();
}

// `many` carries its own leading space, so 3 gives "3 messages waiting on server;" and 0 gives the
// `none` text.
QString Plural(qint64 count, const QString& none, const QString& one, const QString& many) {
    if (count == 0) {
        return none;
    }
    return count == 1 ? one : QString::number(count) + many;
}

// Builds the record key for an empty user name and drops its first character.
QString ServerHost(const QString& server) {
    return LosKey(QString(), server).mid(1);
}

// The lower-cased text of a download list, or empty when its letter is not in the filter.
QString FilterText(const Account& account, QChar letter, const QString& text) {
    return account.filterDownload.contains(letter, Qt::CaseInsensitive) ? text.toLower().trimmed() : QString();
}

// Matching is plain substring search in the lower-cased list text. Empty addresses are skipped,
// because an empty string is contained in every text and would match any list.
bool AnyAddressIn(const TmsMessage& message, const QString& text) {
    for (const TmsAddressList* list : {&message.Recipients, &message.CC}) {
        for (const TmsMailAddress& address : *list) {
            const QString lower = address.Address.toLower();
            if (!lower.isEmpty() && text.contains(lower)) {
                return true;
            }
        }
    }
    return false;
}

// An identity for servers without UIDL: a digest of the header block, which the server
// keeps as it is for as long as it keeps the message.
QString HeaderIdentity(const QByteArray& top) {
    // The header block ends at the first blank line; a reply with no blank line is hashed whole.
    // The identity is "hdr-" followed by the first 32 hex digits of the SHA-256 digest, so it is
    // 36 characters long.
    qsizetype end = top.indexOf("\r\n\r\n");
    end = end < 0 ? top.size() : end;
    return QStringLiteral("hdr-") +
           QString::fromLatin1(QCryptographicHash::hash(top.left(end), QCryptographicHash::Sha256).toHex().left(32));
}

double AgeInDays(const QString& date) {
    const QDateTime when = ToZonedDateTime(ParseDate(date));
    // An unparsable date counts as age 0, so AgedOut never fires for it.
    if (!when.isValid()) {
        return 0;
    }
    // Fractional days: a date 907200 seconds old gives 10.5.
    return when.secsTo(QDateTime::currentDateTimeUtc()) / kSecondsPerDay;
}

}  // namespace

CheckRun::CheckRun(CheckHost& host, std::shared_ptr<CheckStop> stop, CheckRunSettings settings)
    : host_(host), stop_(std::move(stop)), settings_(settings) {}

// `text` is HTML and goes in as it is; callers escape outside text first.
void CheckRun::Item(const QString& text) {
    log_.append(QStringLiteral("<li>") + text + QStringLiteral("<br>"));
}

// Latches the first stop it sees, so "Operation cancelled." is logged at most once however often
// this is called.
bool CheckRun::Canceled() {
    if (!canceled_ && stop_->Stopped()) {
        canceled_ = true;
        Item(QStringLiteral("Operation cancelled."));
    }
    return canceled_;
}

// stillActive_ only ever goes from true to false here; a cancelled run stays inactive.
bool CheckRun::Go() {
    stillActive_ = stillActive_ && !Canceled();
    return stillActive_;
}

// Also called when the task row itself was stopped. In that case the shared stop is set so the
// attached client is cancelled too, and the run ends.
bool CheckRun::Progress() {
    const bool running = !stop_->Stopped() && host_.UpdateProgress(caption_, percent_, status_);
    if (!running) {
        stop_->Stop();
        Canceled();
        stillActive_ = false;
        return false;
    }
    // pending_ is logged only after the row accepted the update, so a run stopped before it begins
    // never logs its login line.
    if (!pending_.isEmpty()) {
        Item(pending_);
        pending_.clear();
    }
    return stillActive_;
}

void CheckRun::Fail(const QString& doing, int number, const QString& error) {
    // Errors that come after a stop are taken as caused by it and are not logged; the run still
    // ends.
    if (Canceled()) {
        stillActive_ = false;
        return;
    }
    log_.append(QStringLiteral("<li>Encountered error while %1 message %2:").arg(doing).arg(number));
    log_.append(QStringLiteral("<li><b>") + Esc(error) + QStringLiteral("</b>"));
    errorSeen_ = true;
    stillActive_ = false;
}

// Unlike Fail, this neither marks an error nor ends the run: a failed conversion, filter or script
// only keeps that message on the server, and the run goes on with the next.
void CheckRun::FailedStep(const QString& doing, int number, const QString& error) {
    log_.append(QStringLiteral("<li>Encountered error while %1 message %2:").arg(doing).arg(number));
    log_.append(QStringLiteral("<li><b>") + Esc(error) + QStringLiteral("</b>"));
    log_.append(QStringLiteral("<li>Message %1 left on server.").arg(number));
}

void CheckRun::Execute() {
    // Reached when the account cannot be read or the password question was cancelled. No heading
    // was opened, and End is skipped, so the records are not written back.
    if (!PrepareAccount()) {
        log_.append(QStringLiteral("</ul><br>"));
        host_.Finish(log_, errorSeen_, false);
        return;
    }
    log_.append(QStringLiteral("<br><font size=\"+1\">Checking mail for ") + Esc(account_.name) + QStringLiteral(" (") +
                DateTimeText(settings_.dateOrder).Format(QDateTime::currentDateTime()) +
                QStringLiteral(")...</font><br><ul>"));
    // Only an unattended run gets here with an empty password, since AskMissingPassword refuses an
    // empty answer otherwise.
    if (account_.popPass.isEmpty()) {
        Item(QStringLiteral("<b>No password is stored for this account, and nobody is there to type it in.</b>"));
        errorSeen_ = true;
        End();
        return;
    }
    // Any parsable record means identities are needed even with leaveMail off. Messages left on
    // the server by earlier runs are then recognised, not downloaded again, and removed.
    los_ = host_.GetLos(losKey_);
    for (const QString& line : los_) {
        haveRecords_ = haveRecords_ || ParseLosRecord(line).has_value();
    }
    Login();
    if (stillActive_) {
        LogCount();
        // The count is read on every pass, and the loop ends as soon as a step makes the run
        // inactive.
        for (int i = 0; i < client_->MessageCount() && stillActive_; ++i) {
            Examine(i);
        }
        // The last batch is flushed before LogOff, so its deletions are sent before the dialogue
        // ends.
        FlushStored();
        LogOff();
    }
    End();
}

bool CheckRun::PrepareAccount() {
    std::optional<Account> account = host_.ReadAccount();
    if (!account) {
        return false;
    }
    account_ = *account;
    caption_ = QStringLiteral("Checking ") + account_.name;
    losKey_ = LosKey(account_.popUser, account_.popServer);
    return !account_.popPass.isEmpty() || AskMissingPassword();
}

// False when the run should end without a word: the question was cancelled. An unattended
// run goes on, to log why the account fails.
bool CheckRun::AskMissingPassword() {
    // Returns true so the run carries on and logs that the account has no password.
    if (host_.Unattended()) {
        return true;
    }
    const std::optional<QString> typed = host_.AskPassword(account_.name + QStringLiteral(", ") + losKey_);
    account_.popPass = typed.value_or(QString());
    return !account_.popPass.isEmpty();
}

void CheckRun::SetUpClient() {
    client_ = std::make_unique<TmsPOPClient>();
    client_->SetHost(account_.popServer.trimmed());
    client_->SetSecurity(account_.popSecurity);
    client_->SetTls(account_.Tls());
    client_->SetUserName(account_.popUser);
    client_->SetPassword(account_.popPass);
    // -1 is passed when TimeSlice is off; 10 ms pauses otherwise.
    client_->SetSleepTime(settings_.timeSlice ? kSleepTime : -1);
    if (settings_.timeOutSeconds > 0) {
        client_->SetTimeOut(settings_.timeOutSeconds);
    }
    // Connecting clears the client's own cancel; a stop that came meanwhile is applied again.
    client_->OnConnected = [this] {
        if (stop_->Stopped()) {
            client_->Cancel();
        }
    };
    client_->OnTransferProgress = [this](int, qint64 byteCount, qint64) { OnTransfer(byteCount); };
    // Attaching the client lets a stop from another thread reach the connection; End detaches it
    // before the client is destroyed.
    stop_->Attach(client_.get());
}

void CheckRun::OnTransfer(qint64 byteCount) {
    const qint64 size = client_->MailboxSize();
    // Progress is over the whole mailbox: octetsSeen_ holds the sizes of earlier messages. With a
    // 200000-byte mailbox, 50000 bytes already seen and 30000 bytes of this message received, the
    // result is lround(80000 * 100 / 200000) = 40.
    const int percent = size > 0 ? static_cast<int>(std::lround((byteCount + octetsSeen_) * 100.0 / size)) : 0;
    // The host is called only when the rounded percentage changes, not on every transfer callback.
    if (percent != percent_) {
        percent_ = percent;
        Progress();
    }
}

void CheckRun::Login() {
    status_ = QStringLiteral("Logging in...");
    pending_ = QStringLiteral("Logging into <b>") + Esc(ServerHost(account_.popServer)) +
               QStringLiteral("</b> server as user <b>") + Esc(account_.popUser) + QStringLiteral("</b>...");
    if (!Progress() || !Go()) {
        return;
    }
    SetUpClient();
    try {
        client_->Login();
    } catch (const EmsException& e) {
        // A failure caused by a stop is not logged as an error.
        if (!Canceled()) {
            Item(QStringLiteral("<b>") + Esc(e.Message()) + QStringLiteral("</b>"));
            errorSeen_ = true;
        }
        stillActive_ = false;
        return;
    }
    status_ = QStringLiteral("Logged in.");
    Progress();
    Go();
}

void CheckRun::LogCount() {
    const int count = client_->MessageCount();
    Item(Plural(count, QStringLiteral("No messages found on server;"), QStringLiteral("1 message waiting on server;"),
                QStringLiteral(" messages waiting on server;")));
}

void CheckRun::Examine(int index) {
    const int number = index + 1;
    client_->SetCurrentMessage(index);
    haveHeaders_ = false;
    Decision decision;
    QString id;
    try {
        // Identities are needed for leave-on-server rules, or to match existing records.
        const bool identityNeeded = account_.leaveMail || haveRecords_;
        id = identityNeeded ? LosValue(client_->GetUniqueId()) : QString();
        const bool addressRules = !FilterText(account_, QLatin1Char('i'), account_.includeDownload).isEmpty() ||
                                  !FilterText(account_, QLatin1Char('e'), account_.excludeDownload).isEmpty();
        // Headers are fetched only when an address filter is active, or when the server gave no
        // UIDL and the header digest must stand in. A failed fetch has already ended the run.
        if ((addressRules || (identityNeeded && id.isEmpty())) && !FetchHeaders(number)) {
            return;
        }
        if (identityNeeded) {
            id = id.isEmpty() ? HeaderIdentity(rawHeaders_) : id;
            ApplyLeaveRules(id, decision);
        }
        // skipBigSize is in kilobytes: "500" skips messages over 512000 bytes. Such messages are
        // neither downloaded nor deleted, whatever the leave rules decided.
        if (account_.skipBig && client_->GetMessageSize() > account_.skipBigSize.toLongLong() * kKilobyte) {
            decision = {false, false};
        }
        ApplyAddressRules(decision);
        status_ = MessageStatus(number);
        if (decision.download) {
            Download(number, id, decision);
        } else {
            // A skipped message still moves the percentage past its own size.
            const qint64 size = client_->GetMessageSize();
            const qint64 total = client_->MailboxSize();
            percent_ = total > 0 ? static_cast<int>(std::lround((size + octetsSeen_) * 100.0 / total)) : 0;
            status_ = QStringLiteral("Skipping ") + status_;
            Progress();
        }
        // Counted for downloaded and skipped messages alike, as the base for later percentages.
        octetsSeen_ += client_->GetMessageSize();
    } catch (const EmsException& e) {
        Fail(QStringLiteral("examining"), number, e.Message());
        return;
    }
    // Immediate deletion is left for messages that were not downloaded but are due for removal,
    // and for messages an assistant deleted. Stored messages have had remove cleared by Store and
    // are deleted at flush time.
    if (decision.remove && Go()) {
        Delete(number, id);
    }
    // A full batch is flushed now, so its deletions and records do not wait until the end of the
    // dialogue.
    if (stored_.Full(settings_.flushEveryMessages, settings_.flushEveryBytes)) {
        FlushStored();
    }
}

// Fills rawHeaders_ (for the header digest) and headers_ (for rules and status). haveHeaders_ is
// set only when both succeeded.
bool CheckRun::FetchHeaders(int number) {
    if (!Go()) {
        return false;
    }
    TmsTempFileStream top;
    try {
        client_->RetrieveHeaders(top);
    } catch (const EmsException& e) {
        Fail(QStringLiteral("fetching headers for"), number, e.Message());
        return false;
    }
    top.seek(0);
    rawHeaders_ = top.readAll();
    // Cleared first so a parse failure cannot leave the previous message's headers in place.
    headers_.Clear();
    try {
        headers_.LoadFromBytes(rawHeaders_);
    } catch (const MimeError& e) {
        Fail(QStringLiteral("fetching headers for"), number, e.text());
        return false;
    }
    haveHeaders_ = true;
    return true;
}

// With leaveMail on, nothing is removed unless it aged out. A message with a record was downloaded
// before and is not fetched again. It is removed if leaveMail is now off, or if it aged out.
// Example: leaveMail on, 7 days, record dated 10 days ago gives download false, remove true.
void CheckRun::ApplyLeaveRules(const QString& id, Decision& decision) {
    if (account_.leaveMail) {
        decision.remove = false;
    }
    const std::optional<LosRecord> record = FindLosRecord(los_, id);
    const QString date = record ? record->date : (haveHeaders_ ? GetHeader(headers_.Headers, QStringLiteral("Date")) : QString());
    decision.remove = decision.remove || AgedOut(date);
    if (record) {
        decision.download = false;
        decision.remove = decision.remove || !account_.leaveMail;
    }
}

// Whether a message of this date has stayed on the server long enough (LeaveMailDays).
bool CheckRun::AgedOut(const QString& date) const {
    const int days = account_.leaveMailDays.toInt();
    // Half a day of margin: with 7 days, the message must be older than 7.5 days. A non-numeric
    // leaveMailDays reads as 0 and never ages anything out.
    return account_.leaveMail && days > 0 && !date.trimmed().isEmpty() && days + 0.5 < AgeInDays(date);
}

// A failed include or a matched exclude both set {false, false}: the message is neither downloaded
// nor deleted.
void CheckRun::ApplyAddressRules(Decision& decision) {
    const QString include = FilterText(account_, QLatin1Char('i'), account_.includeDownload);
    if (!include.isEmpty() && !AnyAddressIn(headers_, include)) {
        decision = {false, false};
    }
    const QString exclude = FilterText(account_, QLatin1Char('e'), account_.excludeDownload);
    if (exclude.isEmpty()) {
        return;
    }
    // The exclude list is also checked against the address taken from the raw To header, beside
    // the parsed recipient and CC lists.
    const QString to = ExtractAddress(GetRawHeader(headers_.Headers, QStringLiteral("To")).toLower());
    if (AnyAddressIn(headers_, exclude) || (!to.isEmpty() && exclude.contains(to))) {
        decision = {false, false};
    }
}

// Gives e.g. "3 of 12 (from Name, Subject)", or just "3 of 12" when no headers were fetched. The
// sender address is used when the name is blank.
QString CheckRun::MessageStatus(int number) const {
    QString status = QStringLiteral("%1 of %2").arg(number).arg(client_->MessageCount());
    if (!haveHeaders_) {
        return status;
    }
    const QString from = headers_.Sender.Name.trimmed().isEmpty() ? headers_.Sender.Address : headers_.Sender.Name;
    status += QStringLiteral(" (from ") + from;
    if (!headers_.Subject.trimmed().isEmpty()) {
        status += QStringLiteral(", ") + headers_.Subject;
    }
    return status + QLatin1Char(')');
}

void CheckRun::Download(int number, const QString& id, Decision& decision) {
    status_ = QStringLiteral("Downloading ") + status_;
    // A stop before downloading keeps the message on the server.
    if (!Progress() || !Go()) {
        decision.remove = false;
        return;
    }
    SpillingBuffer raw;
    const bool complete = Retrieve(number, raw, decision);
    if (!complete && canceled_) {
        return;  // a stopped download is neither stored nor deleted
    }
    TmsMessage message;
    // A download that failed without a stop still goes on: what arrived is decoded and stored as
    // partial. Fail has already ended the run, so no later message is examined.
    const bool whole = Decode(number, raw, message, decision) && complete;
    const LosRecord record{id, GetHeader(message.Headers, QStringLiteral("Message-ID")),
                           GetHeader(message.Headers, QStringLiteral("Date"))};
    // A message fetched for the first time may be old enough to go at once.
    decision.remove = decision.remove || (whole && AgedOut(record.date));
    // `!whole` marks the message as partial, which adds the damage note and forbids deletion.
    Store(number, message, record, !whole, decision);
}

// False when the message did not arrive whole; the error is logged unless it was a stop.
bool CheckRun::Retrieve(int number, QIODevice& target, Decision& decision) {
    try {
        client_->RetrieveMessage(target);
        return true;
    } catch (const EmsException& e) {
        decision.remove = false;
        Fail(QStringLiteral("downloading"), number, e.Message());
        return false;
    }
}

// False when the message could not be read whole; what was read is kept in `message`.
bool CheckRun::Decode(int number, QIODevice& raw, TmsMessage& message, Decision& decision) {
    raw.seek(0);
    try {
        message.LoadFromBytes(raw.readAll());
        return true;
    } catch (const MimeError& e) {
        decision.remove = false;
        Fail(QStringLiteral("downloading"), number, e.text());
        return false;
    }
}

// The return paths of Download and the flags of ProcessOutcome meet here to settle whether the
// message may leave the server.
void CheckRun::Store(int number, TmsMessage& message, const LosRecord& record, bool partial, Decision& decision) {
    if (partial) {
        for (const QString& line : kDamagedNote.split(QStringLiteral("\r\n"))) {
            message.Body.append(line);
        }
    }
    // nullopt only when the run was stopped while a script kept the UI busy.
    std::optional<ProcessOutcome> processed = ProcessWhenFree(message);
    if (!processed) {
        decision.remove = false;  // stopped while waiting: the message stays on the server
        return;
    }
    const ProcessOutcome& outcome = *processed;
    risky_ = risky_ || outcome.risky;
    // Indexed by ProcessOutcome::Step, so the order must follow its enum: Converting, Filtering,
    // RunningScript.
    static const QString kSteps[] = {QStringLiteral("processing"), QStringLiteral("filtering"),
                                     QStringLiteral("running script on")};
    for (const ProcessOutcome::Failure& failure : outcome.failures) {
        FailedStep(kSteps[static_cast<int>(failure.step)], number, failure.error);
    }
    // downloaded_ is counted here and taken back in FlushStored if the flush later fails.
    if (outcome.storeFailed) {
        NotSaved(number);
    } else {
        ++downloaded_;
    }
    const bool kept = outcome.stored || outcome.deletedByAssistant;
    // Removal also needs the message kept somewhere (stored, or deleted by an assistant), whole,
    // and processed without failures.
    decision.remove = decision.remove && kept && !partial && outcome.failures.isEmpty();
    if (!outcome.stored) {
        return;
    }
    // Deleted and recorded once it is on the device.
    StoredBatch::Message waiting{number - 1, record.id, client_->GetMessageSize(), decision.remove, std::nullopt};
    // A record is kept only for mail left on the server, not removed now, whole, and with an
    // identity.
    if (account_.leaveMail && !decision.remove && !partial && !record.id.isEmpty()) {
        waiting.record = record;
    }
    stored_.Add(std::move(waiting), outcome.storedFiles);
    // Cleared so Examine does not delete the message before its files are flushed; the batch
    // carries the removal instead.
    decision.remove = false;
}

void CheckRun::NotSaved(int number) {
    Item(QStringLiteral("Could not save message %1 to ").arg(number) + Esc(account_.mailbox.trimmed()));
    Item(QStringLiteral("Message %1 left on server.").arg(number));
    errorSeen_ = true;
}

// Hands the message over, again and again while a script is running on the UI thread;
// nothing when the run was stopped meanwhile.
std::optional<ProcessOutcome> CheckRun::ProcessWhenFree(TmsMessage& message) {
    ProcessOutcome outcome = host_.ProcessMessage(message, account_);
    if (!outcome.waitForScript) {
        return outcome;
    }
    const QString status = status_;
    status_ = QStringLiteral("Waiting for a script to end...");
    // Retries every 50 ms until the host processes the message or the run is stopped. The earlier
    // status is restored afterwards.
    while (outcome.waitForScript && Progress()) {
        QThread::msleep(kScriptWaitMs);
        outcome = host_.ProcessMessage(message, account_);
    }
    status_ = status;
    if (outcome.waitForScript) {
        return std::nullopt;
    }
    return outcome;
}

// Stored messages count as saved once they are on the device: only then does the server
// delete them, and are their records kept. Why they are not is logged.
void CheckRun::FlushStored() {
    if (stored_.Empty()) {
        return;
    }
    QString error;
    // A failed flush logs its error once. Every message in the batch is then reported as not saved
    // and left on the server, and none of their records are kept.
    const bool flushed = stored_.FlushFiles(settings_.flush, &error);
    if (!flushed) {
        Item(QStringLiteral("<b>") + Esc(error) + QStringLiteral("</b>"));
    }
    for (const StoredBatch::Message& message : stored_.Take()) {
        if (!flushed) {
            NotSaved(message.index + 1);
            // Undoes the count Store made for this message.
            --downloaded_;
            continue;
        }
        if (message.record) {
            los_.append(LosRecordLine(*message.record));
            haveRecords_ = true;
        }
        if (message.remove && Go()) {
            // The current message has moved on since it was stored, so it is selected again by its
            // zero-based index.
            client_->SetCurrentMessage(message.index);
            Delete(message.index + 1, message.id);
        }
    }
}

void CheckRun::Delete(int number, const QString& id) {
    try {
        const qint64 size = client_->GetMessageSize();
        client_->DeleteMessage();
        ++deleted_;
        // The size is read before deletion; a negative size adds nothing to the deleted total.
        deletedOctets_ += std::max<qint64>(size, 0);
        // The deleted message's record is dropped, so the saved records keep only messages still
        // on the server.
        RemoveLosRecords(los_, id);
    } catch (const EmsException& e) {
        Fail(QStringLiteral("deleting"), number, e.Message());
    }
}

void CheckRun::LogOff() {
    const int count = client_->MessageCount();
    // Example: 12 on the server and 5 deleted gives "7 messages left on server;".
    const int left = count - deleted_;
    Item(Plural(downloaded_, QStringLiteral("No messages downloaded, "), QStringLiteral("1 message downloaded, "),
                QStringLiteral(" messages downloaded, ")) +
         Plural(left, QStringLiteral("no messages left on server;"), QStringLiteral("1 message left on server;"),
                QStringLiteral(" messages left on server;")));
    Item(QStringLiteral("Logging off..."));
    if (stillActive_ && account_.leaveMail) {
        // The summary is written only for runs that stayed active and leave mail: remaining bytes,
        // messages left and today's date.
        WriteLosSummary(los_, {client_->MailboxSize() - deletedOctets_, left, LosDay(QDateTime::currentDateTime())});
    }
    // After a stop no QUIT is sent; only this method, not the run, ends here.
    if (Canceled() || client_->Canceled()) {
        return;  // no more commands after a stop
    }
    try {
        client_->Quit();
    } catch (const EmsException& e) {
        if (!Canceled()) {
            log_.append(QStringLiteral("<li><b>") + Esc(e.Message()) + QStringLiteral("</b><br>"));
            errorSeen_ = true;
        }
    }
}

void CheckRun::End() {
    if (client_) {
        // The stop is detached before the client is destroyed, so a late stop from another thread
        // never reaches a freed client.
        stop_->Detach();
        client_->OnConnected = nullptr;
        client_->OnTransferProgress = nullptr;
        client_.reset();
    }
    // Records are written back only when the account had a key and a password, so a run that never
    // logged in for lack of a password leaves them as they were.
    if (!losKey_.isEmpty() && !account_.popPass.isEmpty()) {
        host_.WriteLos(losKey_, los_);
    }
    log_.append(QStringLiteral("</ul><br>"));
    host_.Finish(log_, errorSeen_, risky_);
}

}  // namespace kiv

/*
 * Answers one account's check calls on the UI thread from the runner's shared context.
 * ProcessMessage runs a message through conversion, the assistants, the scripts and the store, and
 * collects every failure in the outcome rather than throwing. Stored counts are held for each
 * message and released once, in Finish, which also writes the run's log to the task rows.
 */
#include "transfer/check_ui_host.h"

#include "mime/convert_incoming.h"
#include "mime/header_routines.h"
#include "mime/mime_errors.h"
#include "store/mail_store.h"
#include "store/store_message_object.h"
#include "transfer/los_file.h"
#include "transfer/task_rows.h"

namespace kiv {

namespace {

// An assistant or script marks a message deleted by putting a 'd', in either case, into its Status
// header.
bool MarkedDeleted(const TmsMessage& message) {
    return GetHeader(message.Headers, QStringLiteral("Status")).contains(QLatin1Char('d'), Qt::CaseInsensitive);
}

// A MimeError carries its own text; any other exception falls back to what().
QString ErrorText(const std::exception& e) {
    if (const auto* mime = dynamic_cast<const MimeError*>(&e)) {
        return mime->text();
    }
    return QString::fromUtf8(e.what());
}

}  // namespace

CheckUiHost::CheckUiHost(const CheckUiContext& context, QString account, int row)
    : context_(context), account_(std::move(account)), row_(row) {}

std::optional<Account> CheckUiHost::ReadAccount() {
    // No account source gives no account, the same answer as an unknown name.
    return context_.accounts ? context_.accounts(account_) : std::nullopt;
}

bool CheckUiHost::Unattended() {
    return context_.unattended;
}

// No prompt set gives no password, as if the user had cancelled.
std::optional<QString> CheckUiHost::AskPassword(const QString& title) {
    return context_.prompt ? context_.prompt(title) : std::nullopt;
}

QStringList CheckUiHost::GetLos(const QString& key) {
    return ReadLosSection(context_.settings.losPath, key);
}

void CheckUiHost::WriteLos(const QString& key, const QStringList& lines) {
    QString error;
    // A failed write does not reach the worker: it only shows in the run log as a bold item and
    // marks the run as having errors.
    if (!WriteLosSection(context_.settings.losPath, key, lines, &error)) {
        context_.rows.AppendRunLog({QStringLiteral("<li><b>") + error.toHtmlEscaped() + QStringLiteral("</b><br>")});
        context_.rows.NoteErrors();
    }
}

bool CheckUiHost::UpdateProgress(const QString& caption, int percent, const QString& status) {
    // Once the row is no longer running, the row is left untouched and the worker gets false.
    if (!context_.rows.IsRunning(row_)) {
        return false;
    }
    context_.rows.UpdateTask(row_, caption, percent, status);
    return true;
}

// Conversion, assistants, scripts and storage, in that order. A step that fails is
// reported and the next one still runs, so the message is kept all the same. A script that
// is running (one the user started, which let this call in) has the engine: the message
// waits, untouched, and the worker asks again.
ProcessOutcome CheckUiHost::ProcessMessage(TmsMessage& message, const Account& account) {
    ProcessOutcome outcome;
    if (context_.scriptRunning && context_.scriptRunning()) {
        outcome.waitForScript = true;
        return outcome;
    }
    Convert(message, account, outcome);
    // The assistants' result only decides whether the scripts run; the message is still checked
    // for deletion and may still be stored.
    const bool goOn = Filter(message, account, outcome);
    // Read before the scripts so that a message the assistants deleted never reaches them, and
    // read again afterwards because a script may delete it too.
    outcome.deletedByAssistant = MarkedDeleted(message);
    if (goOn && !outcome.deletedByAssistant) {
        RunScripts(message, outcome);
        outcome.deletedByAssistant = MarkedDeleted(message);
    }
    // Sounded for every processed message, also for one that ends up deleted.
    context_.rows.NoteNewMail(account.sound, account.msgAlert);
    if (!outcome.deletedByAssistant) {
        // Conversion's `converted` flag is passed as the attachments flag of the stored message.
        Store(message, account, outcome.converted, outcome);
    }
    return outcome;
}

void CheckUiHost::Convert(TmsMessage& message, const Account& account, ProcessOutcome& outcome) {
    try {
        const ConvertOutcome converted =
            ConvertIncoming(message, account.name, context_.settings.virusExt, context_.settings.attachments);
        outcome.risky = converted.risky;
        outcome.converted = converted.converted;
        outcome.storedFiles = converted.files;
    } catch (const std::exception& e) {
        // After a failed conversion, risky, converted and the file list keep their default values.
        outcome.failures.append({ProcessOutcome::Step::Converting, ErrorText(e)});
    }
}

bool CheckUiHost::Filter(TmsMessage& message, const Account& account, ProcessOutcome& outcome) {
    if (!context_.filter) {
        return true;
    }
    try {
        return context_.filter(message, true, account.name);
    } catch (const std::exception& e) {
        outcome.failures.append({ProcessOutcome::Step::Filtering, ErrorText(e)});
        // A throwing assistant counts as going on, so the scripts still run.
        return true;
    }
}

void CheckUiHost::RunScripts(TmsMessage& message, ProcessOutcome& outcome) {
    if (!context_.scripts) {
        return;
    }
    // Scripts run in list order; one that throws is noted and the rest still run.
    for (const QString& script : context_.settings.incomingScripts) {
        try {
            context_.scripts(script, message, true);
        } catch (const std::exception& e) {
            outcome.failures.append({ProcessOutcome::Step::RunningScript, ErrorText(e)});
        }
    }
}

void CheckUiHost::Store(TmsMessage& message, const Account& account, bool hasAttachments, ProcessOutcome& outcome) {
    StoreOptions options;
    options.tag = true;
    options.useAccountPassword = account.encryptIn;
    options.hasAttachments = hasAttachments;
    // The held counts are released by Finish, once for the whole run.
    options.holdCounts = true;  // written by Finish
    const StoreResult result = StoreMessage(context_.store, message, account.TargetMailbox(), options);
    outcome.stored = result.ok;
    if (result.ok)
        outcome.storedFiles.prepend(result.file);
    outcome.storeFailed = !result.ok;
}

void CheckUiHost::Finish(const QStringList& log, bool errorSeen, bool risky) {
    context_.store.ReleaseHeldCounts();
    context_.rows.AppendRunLog(log);
    if (errorSeen) {
        context_.rows.NoteErrors();
    }
    context_.rows.NoteRisky(risky);
}

}  // namespace kiv
